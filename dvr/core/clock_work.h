// The clock timer's work, decided without touching the window: given the local time of a tick,
// what the inputs say and what earlier ticks remembered, it says what this tick must do. The
// main window carries the actions out in the order of the fields below.
//
// The per-minute and hourly work is keyed on the last minute and hour done, not on "second is
// 0": the timer runs every 990 ms, so two ticks can fall into one second and a stalled loop can
// miss second 0 altogether; either way each minute's and each hour's work runs exactly once.
//
// The keys are wall-clock time, which jumps: forward in the spring change and when the clock is
// set ahead, back in the autumn change and when it is set back. Hours jumped over are evaluated
// at once; the automatic exit comes at the first tick at or past its time, once a day.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dvr/core/channel_activity.h"

namespace dvr {

constexpr const char* kClockFormat = "%H:%M:%S";
constexpr int kNoExitTime = 100;  // CloseHour / CloseMin when no exit time is set
constexpr int kExitWarningMinutes = 5;
constexpr int kCleanupEveryMinutes = 3;

// What the tick reads; the window fills it from its live state before every tick.
struct ClockInputs {
    int exitHour = kNoExitTime;    // [OPTION] CloseHour
    int exitMinute = kNoExitTime;  // [OPTION] CloseMin
    bool alarmSounding = false;    // an alarm's sound plays (sounding channel not 0)
    bool dockedStrip = false;
    bool alertsBlinking = false;  // the user stopped the alerts: the restart control blinks
    int webTimeLimit = 0;         // [WEBTIME] TIME in minutes, 0 = none
    bool webViewerSignedIn = false;
    bool webClientExists = false;
    ChannelActivities channels{};
    bool autoDelete = false;        // [OPTION] AUTO
    bool autoDeleteBackup = false;  // [OPTION] AUTOBACKUP
    bool cleanupRunning = false;
    // Whether the day log of that date already holds its automatic exit at that time: the exit
    // ends the program, so a start later that day must not exit again (the autumn change shows
    // the exit time twice). Asked once per date and exit time while one is set; empty: never.
    std::function<bool(const std::tm& today, int exitHour, int exitMinute)> exitLogged;
};

// What the work remembers from tick to tick; one per window, starting empty.
struct ClockState {
    bool started = false;
    long long lastMinuteDone = -1;  // wall-clock minutes since 1970-01-01
    long long lastHourDone = -1;    // wall-clock hours since 1970-01-01
    long long lastDayEndDone = -1;  // the day whose last-ten-seconds evaluation ran
    long long lastTickDay = -1;
    int lastTickWeekday = 0;         // 1 = Sunday .. 7 = Saturday
    long long exitDoneDay = -1;      // the date whose automatic exit is done
    long long exitLookedUpDay = -1;  // the date whose log was asked about its exit...
    int exitLookedUpTime = -1;       // ...and the exit time asked about, in minutes of the day
    // Minutes the signed-in web viewer has been counted; the web viewer's end clears it.
    int webMinutes = 0;
};

// One evaluation of the reservations: RunSchedule (channel, hour, weekday) for each channel.
struct ScheduleCall {
    std::string hour;           // "0".."23", or "24" in the last seconds of a day
    std::string weekday;        // "1" (Sunday) .. "7" (Saturday)
    std::vector<int> channels;  // those whose camera is on
};

struct ExitWarning {
    int minutesLeft = 0;
    std::string notice;      // the pending notice, shown through IDT_NOTICE
    std::string listHeader;  // the event list only, never the log file
    std::string listText;
};

struct ClockActions {
    // 1. The clock shows the time (kClockFormat).
    std::string clockText;
    // 2. Reservations evaluated, in this order.
    std::vector<ScheduleCall> schedule;
    // 3. Blinking: the alarm picture (0 = leave it) and the restart control.
    int alarmPicture = 0;
    bool alarmPicturePressed = false;
    bool blinkRestart = false;
    bool restartPressed = false;
    // 4. The once-a-minute work.
    bool pulseKeepAwake = false;
    bool webTimeOver = false;  // send TimeOver, drop the viewer, log (kind 12, channel 0)
    std::string webTimeOverHeader;
    std::string webTimeOverText;
    std::optional<ExitWarning> exitWarning;
    // Log shutdownLogText (kind 11, channel 0), close the program and power the computer off.
    // Nothing after it runs in the same tick, and no reservation is evaluated in it: what one
    // started would end at once, without a frame.
    bool scheduledShutdown = false;
    std::string shutdownLogText;
    bool checkDiskShortage = false;
    bool countFileMinutes = false;  // the record files' per-minute step
    // 5. Once an hour.
    bool updateDiskGauge = false;
    // 6. Every three minutes, when automatic deletion is on and none runs yet.
    bool startDiskCleanup = false;
};

// True when both fields name a time of day; 100 in either (or anything out of range) means
// that no exit time is set.
bool HasExitTime(int exitHour, int exitMinute);

// Minutes from now until the exit time, counted round the clock (0 at the exit minute).
int MinutesUntilExit(int exitHour, int exitMinute, int hour, int minute);

ClockActions RunClockWork(const std::tm& now, const ClockInputs& inputs, ClockState& state);

}  // namespace dvr
