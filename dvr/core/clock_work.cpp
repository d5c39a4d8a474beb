#include "dvr/core/clock_work.h"

#include <algorithm>
#include <chrono>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// Beyond a week the same weekdays and hours come again, so a week back acts on every start and
// end the schedule holds; a day back would lose the end of a range that began before it.
constexpr long long kScheduleCatchUpHours = 7 * 24;

// Days since 1970-01-01 of the wall-clock date, so that minutes and hours get keys that differ
// from every other minute and hour, across midnight and month ends alike.
long long DayNumber(const std::tm& t) {
    using namespace std::chrono;
    const year_month_day date{year{t.tm_year + 1900}, month{static_cast<unsigned>(t.tm_mon + 1)},
                              day{static_cast<unsigned>(t.tm_mday)}};
    return sys_days{date}.time_since_epoch().count();
}

// 1 = Sunday .. 7 = Saturday; 1970-01-01 was a Thursday.
int WeekdayOf(long long day) {
    return static_cast<int>(((day + 4) % 7 + 7) % 7) + 1;
}

ScheduleCall Evaluate(const std::string& hour, int weekday, const ClockInputs& inputs) {
    ScheduleCall call{hour, std::to_string(weekday), {}};
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (inputs.channels[ch].cameraOn) {
            call.channels.push_back(ch);
        }
    }
    return call;
}

// " [MM/DD hh:mm:ss Web1]": the web lines carry their source inside the brackets.
std::string WebHeader(const std::tm& now) {
    std::string header = EventHeader(now, "");
    header.insert(header.size() - 1, " Web1");
    return header;
}

ExitWarning MakeExitWarning(int minutesLeft) {
    ExitWarning warning;
    warning.minutesLeft = minutesLeft;
    std::string first = std::to_string(minutesLeft);
    first += platform::Strings::Get(IDS_MINUTES_TO_EXIT);
    const std::string second = platform::Strings::Get(IDS_EXIT);
    warning.notice = first;
    warning.notice += '\n';
    warning.notice += second;
    warning.listHeader = Blank(first);
    warning.listText = Blank(second);
    return warning;
}

void WebTimeLimit(const std::tm& now, const ClockInputs& inputs, ClockState& state,
                  ClockActions& actions) {
    if (inputs.webTimeLimit <= 0 || !inputs.webViewerSignedIn) {
        return;
    }
    if (state.webMinutes < inputs.webTimeLimit) {
        ++state.webMinutes;
    }
    if (state.webMinutes < inputs.webTimeLimit) {
        return;
    }
    // The limit is reached at this minute; without a client there is nobody to drop.
    if (inputs.webClientExists) {
        actions.webTimeOver = true;
        actions.webTimeOverHeader = WebHeader(now);
        actions.webTimeOverText = Blank(platform::Strings::Get(IDS_WEB_TIME_OVER));
    }
    state.webMinutes = 0;
}

// The exit is due when the latest exit time that the wall clock has reached (today's, or
// yesterday's while today's is still ahead) lies after the minute done last: so it comes at the
// first tick at or past it, also when the clock jumped over it (the spring change, a clock set
// ahead, a stalled loop). A clock set back reaches it again only from before it. Once a date's
// exit is done, that date exits no more.
bool ExitDue(long long day, long long minuteKey, long long previousMinute,
             const ClockInputs& inputs, ClockState& state) {
    const long long exitOfDay = inputs.exitHour * 60 + inputs.exitMinute;
    long long exitDay = day;
    if (day * kMinutesPerDay + exitOfDay > minuteKey) {
        --exitDay;
    }
    // On the first tick only its own minute counts.
    const long long since = previousMinute >= 0 ? previousMinute : minuteKey - 1;
    if (exitDay * kMinutesPerDay + exitOfDay <= since || exitDay == state.exitDoneDay) {
        return false;
    }
    state.exitDoneDay = exitDay;
    return true;
}

void ExitWork(const std::tm& now, long long day, long long minuteKey, long long previousMinute,
              const ClockInputs& inputs, ClockState& state, ClockActions& actions) {
    if (!HasExitTime(inputs.exitHour, inputs.exitMinute)) {
        return;
    }
    // The log is asked again when the date or the exit time changes: an exit time set later
    // than the one done today still comes today.
    const int exitOfDay = inputs.exitHour * 60 + inputs.exitMinute;
    if (state.exitLookedUpDay != day || state.exitLookedUpTime != exitOfDay) {
        state.exitLookedUpDay = day;
        state.exitLookedUpTime = exitOfDay;
        if (inputs.exitLogged && inputs.exitLogged(now, inputs.exitHour, inputs.exitMinute)) {
            state.exitDoneDay = day;
        } else if (state.exitDoneDay == day) {
            state.exitDoneDay = -1;
        }
    }
    if (ExitDue(day, minuteKey, previousMinute, inputs, state)) {
        actions.scheduledShutdown = true;
        actions.shutdownLogText = platform::Strings::Get(IDS_PREDEFINED_EXIT);
        return;
    }
    const int left = MinutesUntilExit(inputs.exitHour, inputs.exitMinute, now.tm_hour, now.tm_min);
    // A warning is for the exit still to come: today's, or tomorrow's after midnight.
    const bool exitIsTomorrow = exitOfDay < now.tm_hour * 60 + now.tm_min;
    if (left >= 1 && left <= kExitWarningMinutes &&
        day + (exitIsTomorrow ? 1 : 0) != state.exitDoneDay) {
        actions.exitWarning = MakeExitWarning(left);
    }
}

}  // namespace

bool HasExitTime(int exitHour, int exitMinute) {
    return exitHour >= 0 && exitHour <= 23 && exitMinute >= 0 && exitMinute <= 59;
}

int MinutesUntilExit(int exitHour, int exitMinute, int hour, int minute) {
    const int left = (exitHour * 60 + exitMinute) - (hour * 60 + minute);
    return ((left % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
}

ClockActions RunClockWork(const std::tm& now, const ClockInputs& inputs, ClockState& state) {
    ClockActions actions;
    char text[16] = {};
    if (std::strftime(text, sizeof(text), kClockFormat, &now) > 0) {
        actions.clockText = text;
    }

    const long long day = DayNumber(now);
    const int weekday = WeekdayOf(day);
    const long long hourKey = day * 24 + now.tm_hour;
    const long long minuteKey = hourKey * 60 + now.tm_min;
    const bool lastTenSeconds = now.tm_hour == 23 && now.tm_min == 59 && now.tm_sec >= 50;

    if (!state.started) {
        // The first tick runs only what falls on this very second; what began earlier in the
        // minute, hour or day counts as done.
        state.started = true;
        state.lastMinuteDone = now.tm_sec == 0 ? -1 : minuteKey;
        state.lastHourDone = now.tm_min == 0 && now.tm_sec == 0 ? -1 : hourKey;
        state.lastDayEndDone = lastTenSeconds && now.tm_sec > 50 ? day : -1;
        state.lastTickDay = day;
        state.lastTickWeekday = weekday;
    }

    // 2. Reservations: at every new hour with that hour, and in the last ten seconds of a day
    // with hour 24, which closes the ranges that end at midnight.
    const bool newHour = hourKey != state.lastHourDone;
    if (newHour && hourKey < state.lastHourDone && state.lastDayEndDone >= day) {
        // The clock was set back over an hour: the ends of today and the days after come again.
        state.lastDayEndDone = day - 1;
    }
    if (newHour) {
        // Hours the clock jumped over (a stalled loop, a suspended machine, the spring change, a
        // clock set ahead) are evaluated in order, up to a week back, so a start or an end in
        // them is acted on once.
        long long first = hourKey;
        if (state.lastHourDone >= 0 && hourKey > state.lastHourDone) {
            first = std::max(state.lastHourDone + 1, hourKey - kScheduleCatchUpHours + 1);
        }
        // Days whose end lies before the hours looked at are left alone.
        long long previousDay = first > state.lastHourDone + 1 && state.lastHourDone >= 0
                                    ? (first - 1) / 24
                                    : state.lastTickDay;
        for (long long key = first; key <= hourKey; ++key) {
            const long long keyDay = key / 24;
            if (keyDay > previousDay && state.lastDayEndDone != previousDay) {
                // The end of a day passed unseen: close its ranges first.
                actions.schedule.push_back(Evaluate("24", WeekdayOf(previousDay), inputs));
                state.lastDayEndDone = previousDay;
            }
            actions.schedule.push_back(
                Evaluate(std::to_string(static_cast<int>(key % 24)), WeekdayOf(keyDay), inputs));
            previousDay = keyDay;
        }
    }
    if (lastTenSeconds && state.lastDayEndDone != day) {
        actions.schedule.push_back(Evaluate("24", weekday, inputs));
        state.lastDayEndDone = day;
    }

    // 3. Blinking at 1 Hz: pressed on even seconds.
    const bool even = now.tm_sec % 2 == 0;
    if (inputs.alarmSounding) {
        actions.alarmPicture = inputs.dockedStrip ? IDC_STRIP_ALARM_PICTURE : IDC_ALARM_PICTURE;
        actions.alarmPicturePressed = even;
    }
    if (inputs.alertsBlinking) {
        actions.blinkRestart = true;
        actions.restartPressed = even;
    }

    // 4. Once a minute.
    const bool newMinute = minuteKey != state.lastMinuteDone;
    if (newMinute) {
        const long long previousMinute = state.lastMinuteDone;
        state.lastMinuteDone = minuteKey;
        actions.pulseKeepAwake = true;
        WebTimeLimit(now, inputs, state, actions);
        ExitWork(now, day, minuteKey, previousMinute, inputs, state, actions);
    }
    if (actions.scheduledShutdown) {
        actions.schedule.clear();
    }
    if (!actions.scheduledShutdown && newMinute) {
        actions.checkDiskShortage = true;
        actions.countFileMinutes = true;
    }

    // 5. Once an hour.
    if (newHour) {
        state.lastHourDone = hourKey;
        actions.updateDiskGauge = !actions.scheduledShutdown;
    }

    // 6. Every three minutes.
    if (newMinute && !actions.scheduledShutdown && now.tm_min % kCleanupEveryMinutes == 0 &&
        (inputs.autoDelete || inputs.autoDeleteBackup) && !inputs.cleanupRunning) {
        actions.startDiskCleanup = true;
    }

    state.lastTickDay = day;
    state.lastTickWeekday = weekday;
    return actions;
}

}  // namespace dvr
