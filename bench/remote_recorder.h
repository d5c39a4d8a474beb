// The real main window (offscreen, synthetic cameras) with its remote servers on free loopback
// ports, for the benchmarks that put the servers under abuse, and a turn of its event loop.
#pragma once

#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "dvr/remote/remote_timings.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"

namespace bench {

// Turns the event loop of this thread for that long.
void Pump(double seconds);

struct RemoteRecorder {
    TempFolder program;
    std::unique_ptr<platform::ScopedMessageBoxAnswerer> quiet;
    std::unique_ptr<dvr::CDvrMainDlg> dialog;
    std::string oldHome;

    bool Start(const dvr::RemoteTimings& timings);
    ~RemoteRecorder();
    // Every day log written so far, one after the other.
    std::string Log() const;
};

}  // namespace bench
