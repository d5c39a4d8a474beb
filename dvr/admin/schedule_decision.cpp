/*
 * Decides for one channel whether a weekly reservation starts or ends at an evaluated hour, and
 * folds the hours of one clock tick into a short list of starts and ends. ScheduleNumber turns the
 * clock's texts into numbers and gives -1 for anything else. DecideSchedule checks the ranges,
 * then either starts today's reservation at its start hour when nothing runs, or ends the running
 * function at the hour ScheduledEndHour picks. DecideScheduleRun calls DecideSchedule once per
 * hour, in the order given, and carries the running function from each decision into the next.
 */
#include "dvr/admin/schedule_decision.h"

#include <charconv>

namespace dvr {

int ScheduleNumber(const std::string& text) {
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12a" stops at the 'a' and gives -1. "-3" parses but is
    // refused as negative, and a value too large for int sets an error.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return -1;
    }
    return value;
}

int ScheduledEndHour(const ReservationWeek& week, int hour, int weekday) {
    // Example: yesterday's end past midnight is 3, today's start is 22 and there is no same-day
    // end. At hour 3 this returns 3, since 3 < 22. At hour 23 it returns today's end,
    // kNotReserved.
    const int endFromYesterday = week[PreviousWeekday(weekday)].endOverMidnight;
    const int endToday = week[weekday].endSameDay;
    const int startToday = week[weekday].start;
    // A run that began yesterday ends today, before today's own start.
    if (endFromYesterday != kNotReserved &&
        (endToday == kNotReserved || endFromYesterday <= startToday) && hour < startToday) {
        return endFromYesterday;
    }
    // Outside that case the same-day end is in force; it may be kNotReserved.
    return endToday;
}

ScheduleDecision DecideSchedule(const ReservationWeek& week, int hour, int weekday, int running,
                                bool cameraOn) {
    // An hour or weekday out of range decides nothing rather than indexing the week.
    if (hour < 0 || hour > kLastHour || weekday < 1 || weekday > kWeekdays) {
        return {};
    }
    if (running == kNotReserved) {
        const ReservationEntry& today = week[weekday];
        // A start needs the camera on, a reserved function and the exact start hour; a start hour
        // already past does not start it later.
        if (cameraOn && IsReservedFunction(today.function) && hour == today.start) {
            return {ScheduleAction::Start, today.function};
        }
        return {};
    }
    const int end = ScheduledEndHour(week, hour, weekday);
    if (end != kNotReserved && hour == end) {
        // The function ended is the one running, not the one the reservation names.
        return {ScheduleAction::End, running};
    }
    return {};
}

std::vector<ScheduleDecision> DecideScheduleRun(const ReservationWeek& week,
                                                std::span<const ScheduleHour> hours, int running,
                                                bool cameraOn) {
    std::vector<ScheduleDecision> decisions;
    for (const ScheduleHour& at : hours) {
        const ScheduleDecision decision =
            DecideSchedule(week, at.hour, at.weekday, running, cameraOn);
        if (decision.action == ScheduleAction::Start) {
            decisions.push_back(decision);
            // The running function follows each decision, so a later hour in the same run can end
            // what an earlier one started.
            running = decision.function;
        } else if (decision.action == ScheduleAction::End) {
            // A start and its end in one tick cancel out.
            if (!decisions.empty() && decisions.back().action == ScheduleAction::Start) {
                // Example: hours 22 and 23 with start 22 and end 23 give Start, then End; the pop
                // leaves the list empty.
                decisions.pop_back();
            } else {
                decisions.push_back(decision);
            }
            // Cleared even when the pair cancelled out, so a later hour in the run can start
            // again.
            running = kNotReserved;
        }
    }
    return decisions;
}

}  // namespace dvr
