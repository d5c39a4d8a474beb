// Stands in for time() / GetLocalTime: the one place the programs read the time, so tests can
// set it. Local time follows the TZ of the process, as localtime does.
#pragma once

#include <ctime>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::time_t Now() const;
    // Seconds on a clock that never jumps (wall-clock changes, camera restarts), for spans.
    virtual double MonotonicSeconds() const;
    // Local time of a reading.
    static std::tm LocalTime(std::time_t when);
    std::tm LocalNow() const { return LocalTime(Now()); }
};

// The real clock.
Clock& SystemClock();

// A clock that shows what the test sets.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::time_t start = 0) : now_(start) {}
    std::time_t Now() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    void Set(std::time_t when) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = when;
    }
    void Advance(std::time_t seconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ += seconds;
        monotonic_ += static_cast<double>(seconds);
    }
    double MonotonicSeconds() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return monotonic_;
    }
    void AdvanceMonotonic(double seconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        monotonic_ += seconds;
    }

private:
    mutable std::mutex mutex_;
    std::time_t now_;
    double monotonic_ = 1000.0;
};

// Seconds since the epoch of a local date and time (mktime), for tests and schedules.
std::time_t LocalTimeToEpoch(int year, int month, int day, int hour, int minute, int second);
// The same for a UTC date and time: one moment where the autumn change shows a local time twice.
std::time_t UtcTimeToEpoch(int year, int month, int day, int hour, int minute, int second);

}  // namespace platform
