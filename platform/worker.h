// Stands in for AfxBeginThread / CreateThread: a joinable thread with a run flag and a wake
// event. Stop clears the flag, sets the event and joins, so a loop written as
//     while (worker.Running()) { worker.WaitForWake(timeout); ... }
// ends promptly, and shut-down never leaves a thread behind the objects it uses.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/sync.h"

namespace platform {

// Names the calling thread as the system's tools show it (top -H, /proc); the first 15
// characters are kept.
void NameThisThread(const std::string& name);

class Worker {
public:
    Worker() = default;
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts body on a new thread; false when one is already running.
    bool Start(std::function<void(Worker&)> body);
    // Clears the run flag, wakes the thread and waits for it to end.
    void Stop();

    bool Running() const { return running_.load() != 0; }
    bool Joinable() const { return thread_.joinable(); }
    void Wake() { wake_.Set(); }
    bool WaitForWake(std::chrono::milliseconds timeout) { return wake_.Wait(timeout); }

private:
    std::thread thread_;
    Flag running_{0};
    AutoResetEvent wake_;
};

}  // namespace platform
