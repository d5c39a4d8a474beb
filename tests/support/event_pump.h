// Keeps the test thread's Qt event loop turning while a test waits for something that happens
// on it (timers, queued calls, sockets) or on another thread.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// Turns the event loop until condition holds or the time is up; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Turns the event loop for this long.
void PumpFor(std::chrono::milliseconds time);

// Seconds of the steady clock since start.
inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace testing_support
