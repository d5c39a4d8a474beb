// A real X display for the benchmarks, so the live panes paint as a user sees them: the one in
// DISPLAY, else an Xvfb of the benchmarks' own for their life, else none (offscreen). Putting
// the panes on the screen is work the X server does for the program, so its CPU is counted
// with the program's: our own Xvfb's, or the server of the display given (found by the lock
// file a local server keeps, /tmp/.X<n>-lock, or by the process listening on its socket; on a
// shared server other clients' work counts too).
#pragma once

#include <sys/types.h>

#include <string>

namespace bench {

class XDisplay {
public:
    // Starts Xvfb when DISPLAY is empty and sets DISPLAY for this process.
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Available() const { return available_; }
    // CPU seconds the X server has used so far; negative when its process is not known (no
    // display, or one on another machine).
    static double ServerCpuSeconds();
    // The X server's process for DISPLAY: our own, or the local one found; -1
    // when none is found.
    static pid_t ServerProcess();

private:
    bool available_ = false;
    pid_t server_ = -1;
};

}  // namespace bench
