/*
 * Manages the weekly reservations of each channel. Helpers handle weekday wraparound, the overview
 * cell text and how a start and end hour are split into an entry. ReservationStore::Apply builds
 * the schedule as it would be after the choice and refuses ranges that meet across midnight.
 * Otherwise it writes each chosen cell through Write, which stores the four keys in the profile
 * file and then mirrors the entry into the loaded options, so both stay in step. Cancel clears
 * cells without any check.
 */
#include "dvr/admin/reservation_store.h"

#include <cstdio>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// Gives section names "CH1" to "CH4".
std::string Section(int channel) {
    return "CH" + std::to_string(channel);
}

bool ValidChannel(int channel) {
    return channel >= 1 && channel <= kChannels;
}

bool ValidWeekday(int weekday) {
    return weekday >= 1 && weekday <= kWeekdays;
}

bool IsSet(int hour) {
    return hour != kNotReserved;
}

}  // namespace

// Sunday (1) goes back to Saturday (7), and any value of 1 or less maps to 7.
int PreviousWeekday(int weekday) {
    return weekday <= 1 ? kWeekdays : weekday - 1;
}

int NextWeekday(int weekday) {
    return weekday >= kWeekdays ? 1 : weekday + 1;
}

bool IsReservedFunction(int function) {
    return function == kReservedMotion || function == kReservedRecording ||
           function == kReservedMotionRecording;
}

bool IsReserved(const ReservationEntry& entry) {
    return entry.function != kNotReserved;
}

// For start 22, endOverMidnight 2 and motion, the text is "22~02 " followed by the motion word.
std::string ReservationCellText(const ReservationEntry& entry) {
    // A function the schedule does not know, or a cell without its start or end hour, runs
    // nothing, so the cell shows nothing.
    const int end = IsSet(entry.endSameDay) ? entry.endSameDay : entry.endOverMidnight;
    if (!IsReservedFunction(entry.function) || !IsSet(entry.start) || !IsSet(end)) {
        return {};
    }
    // After the check above, only motion while recording remains for this default word.
    int word = IDS_RESERVED_MR;
    if (entry.function == kReservedMotion) {
        word = IDS_RESERVED_MOTION;
    } else if (entry.function == kReservedRecording) {
        word = IDS_RESERVED_RECORD;
    }
    char hours[16];
    std::snprintf(hours, sizeof(hours), "%02d~%02d ", entry.start, end);
    return hours + platform::Strings::Get(word);
}

// When start is below end, the end is on the same day: 8 and 17 set endSameDay to 17, and 20 and
// 24 set it to 24. Otherwise the range runs past midnight: 22 and 2 set endOverMidnight to 2.
ReservationEntry MakeReservation(int start, int end, int function) {
    ReservationEntry entry;
    entry.function = function;
    entry.start = start;
    if (start < end) {
        entry.endSameDay = end;
    } else {
        entry.endOverMidnight = end;
    }
    return entry;
}

ReservationStore::ReservationStore(platform::ProfileFile& file, OperatingOptions& options,
                                   LogLine log)
    : file_(file), options_(options), log_(std::move(log)) {}

const ReservationEntry& ReservationStore::Entry(int channel, int weekday) const {
    return options_.channel[channel].reservations[weekday];
}

bool ReservationStore::AnyReserved() const {
    for (int ch = 1; ch <= kChannels; ++ch) {
        for (int d = 1; d <= kWeekdays; ++d) {
            if (IsReserved(Entry(ch, d))) {
                return true;
            }
        }
    }
    return false;
}

// For 22 to 2 the result is 2; for 20 to 24 it is 0; for 8 to 17 it is kNotReserved.
int EndIntoNextDay(const ReservationEntry& entry) {
    if (IsSet(entry.endOverMidnight)) {
        return entry.endOverMidnight;
    }
    return entry.endSameDay == kLastHour ? 0 : kNotReserved;
}

bool ReservationStore::Overlaps(const PerChannel<ReservationWeek>& schedule,
                                const ReservationChoice& choice) {
    // The chosen range's own end on the next day is the same for every cell, so it is computed
    // once.
    const int endIntoNextDay =
        EndIntoNextDay(MakeReservation(choice.start, choice.end, choice.function));
    for (int ch : choice.channels) {
        if (!ValidChannel(ch)) {
            continue;
        }
        for (int d : choice.weekdays) {
            if (!ValidWeekday(d)) {
                continue;
            }
            // Only a range that reaches midnight meets another day: a daytime range never
            // meets its neighbours, however the hours compare. Meeting is judged on the next
            // day's clock, where an end at 24 is its hour 0, and an end at the next day's start
            // meets it.
            const ReservationWeek& week = schedule[ch];
            // The previous day's range meets this start when it ends at or after it. Previous 22
            // to 2 overlaps a start of 1 or 2 but not 3. If the previous day is chosen too, the
            // schedule already holds the new entry there.
            const int endFromDayBefore = EndIntoNextDay(week[PreviousWeekday(d)]);
            if (IsSet(endFromDayBefore) && endFromDayBefore >= choice.start) {
                return true;
            }
            // A chosen 20 to 24 ends at next-day hour 0, so a next-day start of 0 overlaps.
            const int nextStart = week[NextWeekday(d)].start;
            if (IsSet(endIntoNextDay) && IsSet(nextStart) && endIntoNextDay >= nextStart) {
                return true;
            }
        }
    }
    return false;
}

ReservationVerdict ReservationStore::Apply(const ReservationChoice& choice) {
    // -1 is the dialog's value for nothing selected.
    if (choice.start < 0 || choice.end < 0) {
        return ReservationVerdict::NoHours;
    }
    // Equal hours would otherwise be split as a full day past midnight.
    if (choice.start == choice.end) {
        return ReservationVerdict::SameHours;
    }
    if (!IsReservedFunction(choice.function)) {
        return ReservationVerdict::NoFunction;
    }
    // The check sees every chosen cell already set, so choosing several days at once is judged
    // by the schedule that results, not by the cells it replaces.
    const ReservationEntry entry = MakeReservation(choice.start, choice.end, choice.function);
    // Copies all channels, not only the chosen ones, because Overlaps reads neighbouring days of
    // every chosen channel.
    PerChannel<ReservationWeek> after{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        after[ch] = options_.channel[ch].reservations;
    }
    for (int ch : choice.channels) {
        for (int d : choice.weekdays) {
            if (ValidChannel(ch) && ValidWeekday(d)) {
                after[ch][d] = entry;
            }
        }
    }
    if (Overlaps(after, choice)) {
        return ReservationVerdict::Overlap;
    }
    const std::string text = Blank(platform::Strings::Get(IDS_SETTING_PREDEFINE));
    for (int ch : choice.channels) {
        if (!ValidChannel(ch)) {
            continue;
        }
        for (int d : choice.weekdays) {
            if (ValidWeekday(d)) {
                Write(ch, d, entry);
            }
        }
        // One line goes to each valid chosen channel, even when none of its weekdays was valid,
        // and only when a log callback was given.
        if (log_) {
            log_(ch, text);
        }
    }
    return ReservationVerdict::Written;
}

// Clearing never creates an overlap, so no check or log happens; invalid channels and days are
// skipped.
void ReservationStore::Cancel(const std::vector<int>& channels, const std::vector<int>& weekdays) {
    for (int ch : channels) {
        for (int d : weekdays) {
            if (ValidChannel(ch) && ValidWeekday(d)) {
                Write(ch, d, ReservationEntry{});
            }
        }
    }
}

// The four keys are decimal text. The loaded copy is updated whatever the WriteString calls
// return.
void ReservationStore::Write(int channel, int weekday, const ReservationEntry& entry) {
    const std::string section = Section(channel);
    const std::string d = std::to_string(weekday);
    file_.WriteString(section, "FUNCTION" + d, std::to_string(entry.function));
    file_.WriteString(section, "STARTTIME-" + d, std::to_string(entry.start));
    file_.WriteString(section, "ENDTIME1-" + d, std::to_string(entry.endOverMidnight));
    file_.WriteString(section, "ENDTIME2-" + d, std::to_string(entry.endSameDay));
    options_.channel[channel].reservations[weekday] = entry;
}

}  // namespace dvr
