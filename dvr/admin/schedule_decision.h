// What the weekly schedule does to one channel at one evaluation: the clock calls it at every
// full hour with that hour and at 23:59:50 with hour 24, for each channel whose camera is on.
// A reservation starts at its start hour when the schedule runs nothing on the channel, and the
// function it started ends at its end hour: the same day's, or, before today's start, the end
// past midnight of a range that began yesterday.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "dvr/admin/reservation_store.h"

namespace dvr {

// The function the schedule runs on each channel, kNotReserved when none. Not stored: after a
// program start a reservation whose start has passed begins at its next start hour.
struct ScheduleState {
    PerChannel<int> running{kNotReserved, kNotReserved, kNotReserved, kNotReserved, kNotReserved};
};

enum class ScheduleAction { None, Start, End };

struct ScheduleDecision {
    ScheduleAction action = ScheduleAction::None;
    int function = kNotReserved;  // what starts or ends
};

// hour 0..24, weekday 1 (Sunday) .. 7 (Saturday), running: the channel's scheduled function.
ScheduleDecision DecideSchedule(const ReservationWeek& week, int hour, int weekday, int running,
                                bool cameraOn);

// One evaluation: hour 0..24, weekday 1 (Sunday) .. 7 (Saturday).
struct ScheduleHour {
    int hour = 0;
    int weekday = 0;
};

// What the evaluations of one clock tick come to on one channel, in order: at most the end of
// the function running and then one start. A tick evaluates several hours when the clock jumped
// over them (a stalled loop, a suspended machine, the spring change, a clock set ahead); a
// reservation that starts and ends among them is left out: its hours are gone, and starting it
// only to end it in the same second would leave a recording without frames.
std::vector<ScheduleDecision> DecideScheduleRun(const ReservationWeek& week,
                                                std::span<const ScheduleHour> hours, int running,
                                                bool cameraOn);

// The end hour in force on weekday d before and after its start; kNotReserved when none.
int ScheduledEndHour(const ReservationWeek& week, int hour, int weekday);

// The texts the clock hands over ("0".."24", "1".."7"); -1 when a text is not a number.
int ScheduleNumber(const std::string& text);

}  // namespace dvr
