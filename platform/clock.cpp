#include "platform/clock.h"

#include <chrono>

namespace platform {

std::time_t Clock::Now() const {
    return std::time(nullptr);
}

double Clock::MonotonicSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::tm Clock::LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

Clock& SystemClock() {
    static Clock clock;
    return clock;
}

std::time_t LocalTimeToEpoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace platform
