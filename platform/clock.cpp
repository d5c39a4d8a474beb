/*
 * Gives the real clock its readings (wall time from time(), spans from the steady clock) and turns
 * calendar fields, local or UTC, into epoch seconds.
 */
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
    // localtime_r writes into this function's own tm, not a shared static one, so threads reading
    // local time at once do not overwrite each other.
    localtime_r(&when, &local);
    return local;
}

Clock& SystemClock() {
    static Clock clock;
    return clock;
}

namespace {
std::tm DateAndTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    // tm counts years from 1900 and months from 0, so month 12 is stored as 11.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
}  // namespace

std::time_t LocalTimeToEpoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm local = DateAndTime(year, month, day, hour, minute, second);
    // -1 lets mktime work out from TZ whether daylight saving is in force at that moment.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

std::time_t UtcTimeToEpoch(int year, int month, int day, int hour, int minute, int second) {
    std::tm utc = DateAndTime(year, month, day, hour, minute, second);
    return timegm(&utc);
}

}  // namespace platform
