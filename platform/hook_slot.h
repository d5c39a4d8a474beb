// A process-wide slot through which tests replace one platform call (the message box, program
// starts, power-off): a ScopedHook installs a stand-in for its lifetime and puts the previous
// one back, so no test leaves its fake behind.
#pragma once

#include <mutex>
#include <utility>

namespace platform {

template <typename Fn>
class HookSlot {
public:
    Fn Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fn_;
    }
    Fn Exchange(Fn fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(fn, fn_);
        return fn;
    }

private:
    mutable std::mutex mutex_;
    Fn fn_;
};

template <typename Fn>
class ScopedHook {
public:
    ScopedHook(HookSlot<Fn>& slot, Fn fn) : slot_(slot), previous_(slot.Exchange(std::move(fn))) {}
    ~ScopedHook() { slot_.Exchange(std::move(previous_)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    HookSlot<Fn>& slot_;
    Fn previous_;
};

}  // namespace platform
