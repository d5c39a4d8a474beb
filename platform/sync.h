// Stands in for the Win32 synchronisation objects:
//  - CRITICAL_SECTION -> CriticalSection (std::recursive_mutex: a thread may enter again);
//  - auto-reset event (CreateEvent(NULL, FALSE, FALSE, NULL)) -> AutoResetEvent: Set wakes one
//    waiter, or the next one to wait, and resets itself;
//  - one-byte flags read across threads without a lock -> Flag (std::atomic<uint8_t>).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

using CriticalSection = std::recursive_mutex;
using Flag = std::atomic<uint8_t>;

class AutoResetEvent {
public:
    void Set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        condition_.notify_one();
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
    }
    // Waits until set or the timeout passes; true when it was set (and is reset again).
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!condition_.wait_for(lock, timeout, [this] { return signalled_; })) {
            return false;
        }
        signalled_ = false;
        return true;
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool signalled_ = false;
};

}  // namespace platform
