/*
 * Both helpers turn the calling thread's Qt event loop in 1 ms steps against the steady clock, so
 * timers and queued events run while a test waits.
 */
#include "tests/support/event_pump.h"

#include <QCoreApplication>
#include <thread>

namespace testing_support {

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            // Checks the condition once more at the deadline, so a change during the last step
            // still counts.
            return condition();
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace testing_support
