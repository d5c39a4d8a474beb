// A single deadline on the user-interface thread: Start(ms, work) runs work once after ms
// (replacing a deadline already set), Stop cancels it, and destroying the timer cancels it too,
// so work never runs after its owner has gone. Use it from the thread that created it.
#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace platform {

class OneShotTimer {
public:
    OneShotTimer();
    ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    void Start(int milliseconds, std::function<void()> work);
    void Stop();
    bool Active() const;

private:
    std::unique_ptr<QTimer> timer_;
    std::function<void()> work_;
    std::shared_ptr<bool> alive_;
    bool firing_ = false;  // inside the work
};

}  // namespace platform
