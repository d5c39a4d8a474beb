// The weekly reservations: per channel and weekday one range of whole hours and what runs in
// it, kept in the settings file (section "CH1".."CH4") and in the main window's loaded options.
// The reservation dialog edits them through this store; the schedule reads the loaded copy.
//
// Keys of one cell (weekday d, 1 = Sunday .. 7 = Saturday), each decimal text, "100" = none:
//   FUNCTION<d>    0 motion detection, 1 recording, 2 motion detection while recording
//   STARTTIME-<d>  start hour 0..24
//   ENDTIME1-<d>   end hour when the range runs past midnight (it ends on the next day)
//   ENDTIME2-<d>   end hour when the range ends on the same day
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "platform/profile_file.h"

namespace dvr {

constexpr int kNotReserved = 100;  // a key with no value
constexpr int kWeekdays = 7;
constexpr int kLastHour = 24;

enum ReservedFunction : int {
    kReservedMotion = 0,
    kReservedRecording = 1,
    kReservedMotionRecording = 2,
};

using ReservationWeek = std::array<ReservationEntry, kWeekdays + 1>;  // slot 0 stays empty

// The weekday before and after d, round the week (Saturday is before Sunday).
int PreviousWeekday(int weekday);
int NextWeekday(int weekday);

bool IsReserved(const ReservationEntry& entry);
bool IsReservedFunction(int function);

// The cell's text in the overview list: "%02d~%02d %s" of start, end and the function's word;
// empty without a reservation.
std::string ReservationCellText(const ReservationEntry& entry);

// What the dialog chose: channels and weekdays to set, and the hours and function (-1 where
// nothing is selected).
struct ReservationChoice {
    std::vector<int> channels;
    std::vector<int> weekdays;
    int start = -1;
    int end = -1;
    int function = -1;
};

enum class ReservationVerdict {
    Written,
    NoHours,     // start or end not selected: nothing happens
    SameHours,   // start equal to end
    NoFunction,  // no function selected
    Overlap,     // the range meets a neighbouring day's range
};

class ReservationStore {
public:
    using LogLine = std::function<void(int channel, const std::string& text)>;

    // options: the main window's loaded copy, kept in step with the file. log gets one line
    // per channel whose reservations were set.
    ReservationStore(platform::ProfileFile& file, OperatingOptions& options, LogLine log);

    const ReservationEntry& Entry(int channel, int weekday) const;
    // True when any channel holds a reservation on any day.
    bool AnyReserved() const;

    // Checks the choice against the schedule as it will be once written, then writes every
    // chosen cell; nothing is written unless the verdict is Written.
    ReservationVerdict Apply(const ReservationChoice& choice);
    // Clears the chosen cells (all four keys "100").
    void Cancel(const std::vector<int>& channels, const std::vector<int>& weekdays);

    // The overlap rule, on a whole schedule: for each chosen channel and day, a range of the
    // previous day that reaches midnight (past it, or ending at 24) must end before the start,
    // and the chosen range, when it reaches midnight, before the next day's start. An end at
    // 24 counts as the next day's hour 0, so "20-24" and "22-0" meet a next day's start of 0
    // alike. Ranges within their day never meet.
    static bool Overlaps(const PerChannel<ReservationWeek>& schedule,
                         const ReservationChoice& choice);

private:
    void Write(int channel, int weekday, const ReservationEntry& entry);

    platform::ProfileFile& file_;
    OperatingOptions& options_;
    LogLine log_;
};

// The hour of the next day at which a range that reaches midnight ends: its end past midnight,
// or 0 for a range ending at 24; kNotReserved for a range that ends within its day.
int EndIntoNextDay(const ReservationEntry& entry);

// The cell a choice writes: the end goes to ENDTIME1 when the range runs past midnight.
ReservationEntry MakeReservation(int start, int end, int function);

}  // namespace dvr
