// A real X display for the benchmarks, so the live panes paint as a user sees them: the one in
// DISPLAY, else an Xvfb of the benchmarks' own for their life, else none (offscreen).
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
    // CPU seconds the X server has used so far when it is ours; negative otherwise.
    static double ServerCpuSeconds();

private:
    bool available_ = false;
    pid_t server_ = -1;
};

}  // namespace bench
