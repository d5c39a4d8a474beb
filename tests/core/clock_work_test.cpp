/*
 * Tests the per-tick clock work by feeding it local times one call at a time and checking the
 * actions it returns. ClockFixture sets a manual clock to a chosen day and time, then passes its
 * local reading to RunClockWork with the shared inputs and state. The state carries over from tick
 * to tick, so each table case resets it before its own ticks. Helpers turn the actions into short
 * strings, one letter per tick or one "hour/weekday:channels" entry per reservation evaluation, so
 * a whole sequence compares at once. The cases cover minute and hour edges, stalls, clocks set
 * back or ahead, time-zone shifts, exits, alarms, web limits and disk cleanup.
 */
#include "dvr/core/clock_work.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/exit_record.h"
#include "dvr/core/timer_ids.h"
#include "platform/clock.h"
#include "tests/support/test_support.h"

using dvr::ClockActions;
using dvr::ClockInputs;
using dvr::ClockState;
using dvr::RunClockWork;
using platform::UtcTimeToEpoch;

namespace {

// 2024-03-09 is a Saturday (weekday 7), 2024-03-10 a Sunday (weekday 1).
constexpr int kSaturday = 9;

// Only the day, hour, minute and second vary; TickAt fixes the month and year. Day 9 shows as
// weekday 7 and day 10 as weekday 1 in the reservation strings.
struct Clock {
    int day = kSaturday;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Formats a tick for failure messages. For example {9, 23, 59, 50} gives "09 23:59:50". Four
// two-digit fields and three separators fit well within the 32-byte buffer.
std::string Show(const Clock& t) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02d %02d:%02d:%02d", t.day, t.hour, t.minute, t.second);
    return text;
}

// Drives the clock work from a fake clock, one tick per call, like the window does.
class ClockFixture : public ::testing::Test {
protected:
    // Sets the manual clock to t and runs one tick with the fixture's inputs and state, so
    // whatever this tick writes to state is what the next call sees.
    ClockActions TickAt(const Clock& t) {
        clock.Set(platform::LocalTimeToEpoch(2024, 3, t.day, t.hour, t.minute, t.second));
        return RunClockWork(clock.LocalNow(), inputs, state);
    }

    // Holds English texts for the fixture's life, so the warning, log and web texts compared below
    // are the English ones.
    testing_support::ScopedEnglishTexts english;
    platform::ManualClock clock;
    // Read by every tick; tests change single fields between ticks to steer the next one.
    ClockInputs inputs;
    // Carried between ticks and is what keeps each per-minute and hourly step to one run. Table
    // tests reset it with ClockState{} for each case.
    ClockState state;
};

// What a tick did, as one letter: M the per-minute work, H the per-minute and the hourly work,
// h the hourly work alone, '.' neither.
char WorkDone(const ClockActions& a) {
    // The three per-minute actions must come together, so one of them stands for all and the other
    // two are checked against it.
    const bool minute = a.pulseKeepAwake;
    EXPECT_EQ(minute, a.countFileMinutes);
    EXPECT_EQ(minute, a.checkDiskShortage);
    // updateDiskGauge marks the hourly work.
    const bool hour = a.updateDiskGauge;
    // For example, a tick at 14:00:00 after 13:59:59 sets both kinds of work and gives 'H'.
    return minute && hour ? 'H' : minute ? 'M' : hour ? 'h' : '.';
}

TEST_F(ClockFixture, PerMinuteAndHourlyWorkRunExactlyOnce) {
    struct Case {
        const char* name;
        std::vector<Clock> ticks;
        const char* expected;
    };
    // Work runs on the first tick in a new minute or hour, whatever its second: skipping second 0
    // or stalling for minutes still gives one M, and a repeated tick in that second gives '.'. A
    // first tick in mid-minute does nothing until the minute changes, while a first tick on second
    // 0 counts at once.
    const Case cases[] = {
        {"ticks through a minute change", {{9, 10, 0, 58}, {9, 10, 0, 59}, {9, 10, 1, 0}}, "..M"},
        {"two ticks in second 0", {{9, 10, 0, 59}, {9, 10, 1, 0}, {9, 10, 1, 0}}, ".M."},
        {"second 0 skipped", {{9, 10, 0, 59}, {9, 10, 1, 1}, {9, 10, 1, 2}}, ".M."},
        {"loop stalled for minutes", {{9, 10, 0, 59}, {9, 10, 4, 30}, {9, 10, 4, 31}}, ".M."},
        {"first tick in mid-minute", {{9, 10, 0, 30}, {9, 10, 0, 31}, {9, 10, 1, 0}}, "..M"},
        {"first tick on second 0", {{9, 10, 5, 0}, {9, 10, 5, 1}}, "M."},
        {"first tick on the hour", {{9, 11, 0, 0}, {9, 11, 0, 1}}, "H."},
        {"hour change", {{9, 13, 59, 59}, {9, 14, 0, 0}, {9, 14, 0, 0}, {9, 14, 1, 0}}, ".H.M"},
        {"hour change with second 0 skipped", {{9, 13, 59, 59}, {9, 14, 0, 2}}, ".H"},
        {"midnight", {{9, 23, 59, 59}, {10, 0, 0, 0}, {10, 0, 0, 1}}, ".H."},
    };
    for (const Case& c : cases) {
        // A fresh state per case, so the previous case's last minute cannot suppress this case's
        // work.
        state = ClockState{};
        std::string done;
        for (const Clock& t : c.ticks) {
            done += WorkDone(TickAt(t));
        }
        EXPECT_EQ(done, c.expected) << c.name;
    }
}

// The clock text follows every tick, even a repeated second that does no per-minute work.
TEST_F(ClockFixture, ShowsTheTimeOnEveryTick) {
    EXPECT_EQ(TickAt({9, 23, 59, 50}).clockText, "23:59:50");
    EXPECT_EQ(TickAt({9, 23, 59, 50}).clockText, "23:59:50");
    EXPECT_EQ(TickAt({10, 0, 0, 0}).clockText, "00:00:00");
}

// Renders each reservation evaluation as hour, weekday and channel digits. For example, hour 14 of
// weekday 7 for channels 1 and 3 gives "14/7:13". The channel digits run together, which is enough
// for the single-digit channels used here.
std::vector<std::string> Calls(const ClockActions& a) {
    std::vector<std::string> calls;
    for (const auto& call : a.schedule) {
        std::string text = call.hour + "/" + call.weekday + ":";
        for (int ch : call.channels) {
            text += std::to_string(ch);
        }
        calls.push_back(text);
    }
    return calls;
}

// count hours evaluated one after another from weekday and hour, each day's end with hour 24.
std::vector<std::string> Hours(int weekday, int hour, int count) {
    std::vector<std::string> calls;
    for (int i = 0; i < count; ++i) {
        // Pushes each hour. When the hour wraps to 24, the weekday's end entry 24 is added before
        // hour 0 of the next weekday, and weekday 7 wraps to 1. For example, Hours(7, 23, 2) gives
        // "23/7:13", "24/7:13", "0/1:13".
        calls.push_back(std::to_string(hour) + "/" + std::to_string(weekday) + ":13");
        if (++hour == 24) {
            calls.push_back("24/" + std::to_string(weekday) + ":13");
            hour = 0;
            weekday = weekday % 7 + 1;
        }
    }
    return calls;
}

TEST_F(ClockFixture, ReservationsAreEvaluatedEachHourAndWithHour24AtTheDaysEnd) {
    // Channels 1 and 3 have their cameras on, so every expected entry lists "13".
    inputs.channels[1].cameraOn = true;
    inputs.channels[3].cameraOn = true;
    using Calls_ = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<Clock> ticks;
        std::vector<Calls_> expected;  // per tick
    };
    // Each hour is evaluated at its first tick. The day's end is evaluated as hour 24 at the first
    // tick at or past 23:59:50, and hour 0 of the next weekday at midnight. A stall evaluates
    // every skipped hour in order; in the two-day case, 13:00 to 01:00 two days on is 37 hours
    // plus two day ends. Past a week, only the last 168 weekday-hours are evaluated. A clock set
    // back evaluates the hour it lands in.
    const Case cases[] = {
        {"hour change", {{9, 13, 59, 59}, {9, 14, 0, 0}, {9, 14, 0, 0}}, {{}, {"14/7:13"}, {}}},
        {"23:59:50, twice, then midnight",
         {{9, 23, 59, 49}, {9, 23, 59, 50}, {9, 23, 59, 50}, {9, 23, 59, 51}, {10, 0, 0, 0}},
         {{}, {"24/7:13"}, {}, {}, {"0/1:13"}}},
        {"23:59:50 skipped", {{9, 23, 59, 49}, {9, 23, 59, 52}}, {{}, {"24/7:13"}}},
        {"stalled over midnight", {{9, 23, 59, 45}, {10, 0, 0, 2}}, {{}, {"24/7:13", "0/1:13"}}},
        {"started in the day's last seconds", {{9, 23, 59, 55}, {10, 0, 0, 0}}, {{}, {"0/1:13"}}},
        {"started at 23:59:50", {{9, 23, 59, 50}}, {{"24/7:13"}}},
        {"started in mid-hour", {{9, 14, 20, 0}, {9, 14, 21, 0}}, {{}, {}}},
        {"stalled for hours",
         {{9, 7, 59, 59}, {9, 10, 0, 30}, {9, 10, 0, 31}},
         {{}, {"8/7:13", "9/7:13", "10/7:13"}, {}}},
        {"stalled over midnight for hours",
         {{9, 22, 30, 0}, {10, 1, 0, 5}},
         {{}, {"23/7:13", "24/7:13", "0/1:13", "1/1:13"}}},
        {"asleep for two days", {{9, 12, 0, 30}, {11, 1, 10, 0}}, {{}, Hours(7, 13, 37)}},
        // Beyond a week the same weekdays and hours come again.
        {"asleep for ten days: a week back",
         {{9, 12, 0, 30}, {19, 1, 10, 0}},
         {{}, Hours(3, 2, 7 * 24)}},
        {"clock set back an hour",
         {{9, 14, 0, 30}, {9, 13, 10, 0}, {9, 14, 0, 0}},
         {{}, {"13/7:13"}, {"14/7:13"}}},
        // The day's end comes again too, or a range up to midnight started again would run on.
        {"clock set back over midnight",
         {{9, 23, 59, 49},
          {9, 23, 59, 50},
          {10, 0, 0, 0},
          {9, 23, 0, 5},
          {9, 23, 59, 50},
          {10, 0, 0, 0}},
         {{}, {"24/7:13"}, {"0/1:13"}, {"23/7:13"}, {"24/7:13"}, {"0/1:13"}}},
        {"clock set back within the day's last seconds",
         {{9, 23, 59, 55}, {9, 23, 59, 45}, {9, 23, 59, 51}},
         {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        // A fresh state per case; each tick's calls are compared on their own and labelled with
        // the tick's time.
        state = ClockState{};
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            EXPECT_EQ(Calls(TickAt(c.ticks[i])), c.expected[i])
                << c.name << " at " << Show(c.ticks[i]);
        }
    }
}

// Only cameraOn puts a channel into the evaluation; channel 4 recording without a camera does not,
// so only "2" appears.
TEST_F(ClockFixture, OnlyChannelsWithTheirCameraOnAreEvaluated) {
    inputs.channels[2].cameraOn = true;
    inputs.channels[4].recording = true;  // no camera: not evaluated
    EXPECT_EQ(Calls(TickAt({9, 8, 0, 0})), std::vector<std::string>{"8/7:2"});
}

TEST_F(ClockFixture, ExitWarningsAndTheScheduledShutdown) {
    struct Case {
        int exitHour;
        int exitMinute;
        Clock at;
        int minutesLeft;  // 0: no warning
        bool shutdown;
    };
    // Warnings count down from 5 minutes before the exit to 1, the exit's minute shuts down, and
    // the minute after does neither. The count runs round midnight, so 23:58 is 5 minutes before
    // 00:03. With a fresh state, a first tick at 12:01 is past a 12:00 exit and does nothing.
    // Hours outside 0..23 and minutes outside 0..59 disable the exit.
    const Case cases[] = {
        // An exit at 00:03: the hour 0 counts as the end of the day.
        {0, 3, {9, 23, 57, 0}, 0, false},
        {0, 3, {9, 23, 58, 0}, 5, false},
        {0, 3, {9, 23, 59, 0}, 4, false},
        {0, 3, {10, 0, 0, 0}, 3, false},
        {0, 3, {10, 0, 1, 0}, 2, false},
        {0, 3, {10, 0, 2, 0}, 1, false},
        {0, 3, {10, 0, 3, 0}, 0, true},
        {0, 3, {10, 0, 4, 0}, 0, false},
        // Counted round the clock, also when "now" is past midnight and the exit is not.
        {1, 2, {10, 0, 57, 0}, 5, false},
        {1, 2, {10, 0, 59, 0}, 3, false},
        {1, 2, {10, 1, 1, 0}, 1, false},
        {1, 2, {10, 1, 2, 0}, 0, true},
        {0, 0, {9, 23, 55, 0}, 5, false},
        {0, 0, {10, 0, 0, 0}, 0, true},
        {12, 0, {9, 11, 54, 0}, 0, false},
        {12, 0, {9, 11, 55, 0}, 5, false},
        {12, 0, {9, 12, 1, 0}, 0, false},
        // 100 in either field (or any value out of range) means no exit time.
        {100, 3, {10, 0, 0, 0}, 0, false},
        {0, 100, {10, 0, 0, 0}, 0, false},
        {100, 100, {10, 0, 0, 0}, 0, false},
        {24, 0, {10, 0, 0, 0}, 0, false},
        {-1, 0, {9, 23, 59, 0}, 0, false},
        {0, 60, {10, 0, 59, 0}, 0, false},
    };
    // Each case is a single tick on a fresh state, always on second 0.
    for (const Case& c : cases) {
        state = ClockState{};
        inputs.exitHour = c.exitHour;
        inputs.exitMinute = c.exitMinute;
        const ClockActions a = TickAt(c.at);
        const std::string name =
            std::to_string(c.exitHour) + ":" + std::to_string(c.exitMinute) + " at " + Show(c.at);
        // Every tick here is the first one and falls on second 0, so the per-minute work must run;
        // this is checked first.
        ASSERT_TRUE(a.pulseKeepAwake) << name;
        // A missing warning counts as 0 minutes left, matching the table's 0 for none.
        EXPECT_EQ(a.exitWarning ? a.exitWarning->minutesLeft : 0, c.minutesLeft) << name;
        EXPECT_EQ(a.scheduledShutdown, c.shutdown) << name;
    }
}

TEST(ClockAcrossTimeChanges, TheExitComesOnceADayAtTheFirstTickAtOrPastItsTime) {
    testing_support::ScopedEnglishTexts english;
    struct Case {
        const char* name;
        const char* zone;
        int exitHour;
        int exitMinute;
        std::vector<std::time_t> ticks;
        const char* expected;  // per tick: X the exit, w a warning, '.' neither
        bool logged = false;   // the day log already holds the day's exit (a restart)
    };
    // New York skips 02:00-02:59 on 2027-03-14 (EST, UTC-5, to EDT, UTC-4); Berlin shows
    // 02:00-02:59 twice on 2026-10-25 (CEST, UTC+2, then CET, UTC+1).
    const auto ny = [](int h, int m, int s) { return UtcTimeToEpoch(2027, 3, 14, h, m, s); };
    // Times are built in UTC and read through the case's zone, so a local clock that skips or
    // repeats an hour can be hit exactly.
    const auto berlin = [](int h, int m, int s) { return UtcTimeToEpoch(2026, 10, 25, h, m, s); };
    const auto utc = [](int d, int h, int m, int s) { return UtcTimeToEpoch(2026, 6, d, h, m, s); };
    // Across the spring gap, an exit inside the skipped hour comes at the first tick after it, and
    // the ticks before it warn. In autumn the repeated hour brings neither the same exit nor a
    // warning again. A restart whose day log holds the exit does nothing. A clock set a day ahead
    // over two exits gives one exit. A clock set back before an exit not yet done warns and exits
    // when it reaches it again, but not after the exit is done.
    const Case cases[] = {
        {"spring gap, exit 02:00: at 03:00 EDT",
         "America/New_York",
         2,
         0,
         {ny(6, 55, 0), ny(6, 59, 0), ny(6, 59, 59), ny(7, 0, 0), ny(7, 4, 0)},
         "ww.X."},
        {"spring gap, exit 02:30: at 03:00 EDT",
         "America/New_York",
         2,
         30,
         {ny(6, 59, 59), ny(7, 0, 0), ny(7, 1, 0)},
         ".X."},
        {"autumn, exit 02:00: not again at 02:00 CET",
         "Europe/Berlin",
         2,
         0,
         {UtcTimeToEpoch(2026, 10, 24, 23, 59, 59), berlin(0, 0, 0), berlin(0, 59, 59),
          berlin(1, 0, 0), berlin(1, 1, 0)},
         ".X..."},
        {"autumn, exit 02:30: no warning and no exit in the repeated hour",
         "Europe/Berlin",
         2,
         30,
         {berlin(0, 30, 0), berlin(1, 25, 0), berlin(1, 30, 0)},
         "X.."},
        {"autumn, started again after the exit at 02:30 CEST",
         "Europe/Berlin",
         2,
         30,
         {berlin(0, 40, 0), berlin(1, 25, 0), berlin(1, 30, 0), berlin(1, 31, 0)},
         "....",
         true},
        {"started again at the exit's own minute", "UTC", 10, 30, {utc(14, 10, 30, 0)}, ".", true},
        {"started at the exit's own minute", "UTC", 10, 30, {utc(14, 10, 30, 0)}, "X"},
        {"loop stalled over the exit",
         "UTC",
         10,
         30,
         {utc(14, 10, 29, 30), utc(14, 10, 31, 10)},
         ".X"},
        {"clock set a day ahead over two exits",
         "UTC",
         10,
         30,
         {utc(14, 10, 0, 0), utc(15, 12, 0, 0), utc(15, 12, 1, 0)},
         ".X."},
        {"clock set back before the exit comes to it again",
         "UTC",
         10,
         30,
         {utc(14, 10, 35, 0), utc(14, 10, 20, 0), utc(14, 10, 25, 0), utc(14, 10, 30, 0)},
         "..wX"},
        {"clock set back after the exit",
         "UTC",
         10,
         30,
         {utc(14, 10, 29, 59), utc(14, 10, 30, 0), utc(14, 10, 20, 0), utc(14, 10, 25, 0),
          utc(14, 10, 30, 0)},
         ".X..."},
        {"midnight exit after a stall", "UTC", 0, 0, {utc(14, 23, 59, 59), utc(15, 0, 0, 2)}, ".X"},
    };
    for (const Case& c : cases) {
        // Switches the local time zone for this case only.
        testing_support::ScopedTimeZone zone(c.zone);
        ClockInputs inputs;
        inputs.exitHour = c.exitHour;
        inputs.exitMinute = c.exitMinute;
        // Answers whether the day log already holds the day's exit; cases marked logged say yes,
        // as after a restart.
        inputs.exitLogged = [&](const std::tm&, int, int) { return c.logged; };
        // Each case has its own inputs and state, so the fixture is not needed.
        ClockState state;
        std::string seen;
        for (const std::time_t t : c.ticks) {
            const ClockActions a = RunClockWork(platform::Clock::LocalTime(t), inputs, state);
            // A shutdown outranks a warning when the letter is chosen.
            seen += a.scheduledShutdown ? 'X' : a.exitWarning ? 'w' : '.';
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// Started again after the day's exit at 10:30, the user sets the exit to 10:45 in ADMIN: that
// exit has not been done today, so it warns and comes.
TEST(ClockAcrossTimeChanges, AnExitTimeSetLaterThanTheOneDoneTodayStillComes) {
    testing_support::ScopedEnglishTexts english;
    // One day-log line recording the exit done at 10:30, searched by DayLogHoldsExit for whichever
    // exit time is asked.
    const std::string log = "112026-06-14 10:30:00:SYS-Predefined time, Computer exit\r\n";
    ClockInputs inputs;
    inputs.exitHour = 10;
    // The lookup asks for the exit time currently set, so changing exitMinute changes the answer.
    inputs.exitLogged = [&](const std::tm&, int exitHour, int exitMinute) {
        return dvr::DayLogHoldsExit(log, exitHour, exitMinute);
    };
    ClockState state;
    std::string seen;
    // At 10:40 and 10:41 the 10:30 exit is found in the log. At 10:42 the exit moves to 10:45,
    // which is not logged and is three minutes off, so it warns; 10:45 exits.
    for (const auto& [minute, exitMinute] : {std::pair{40, 30}, {41, 30}, {42, 45}, {45, 45}}) {
        inputs.exitMinute = exitMinute;
        const std::tm now = platform::Clock::LocalTime(UtcTimeToEpoch(2026, 6, 14, 10, minute, 0));
        const ClockActions a = RunClockWork(now, inputs, state);
        seen += a.scheduledShutdown ? 'X' : a.exitWarning ? 'w' : '.';
    }
    EXPECT_EQ(seen, "..wX");
}

// The tick that exits starts nothing: a recording started in it would end at once, empty.
TEST_F(ClockFixture, TheTickThatExitsEvaluatesNoReservation) {
    inputs.channels[1].cameraOn = true;
    inputs.exitHour = 8;
    inputs.exitMinute = 0;
    // The tick before makes 08:00:00 an hour change, which would otherwise evaluate hour 8 for
    // channel 1.
    TickAt({9, 7, 59, 59});
    const ClockActions a = TickAt({9, 8, 0, 0});
    EXPECT_TRUE(a.scheduledShutdown);
    EXPECT_TRUE(a.schedule.empty());
}

TEST_F(ClockFixture, ExitWarningTexts) {
    inputs.exitHour = 0;
    inputs.exitMinute = 3;
    // With the exit at 00:03, a tick at 23:58 leaves 5 minutes, the first warning.
    const ClockActions a = TickAt({9, 23, 58, 0});
    ASSERT_TRUE(a.exitWarning);
    EXPECT_EQ(a.exitWarning->notice, "5in a few minutes\nexit");
    EXPECT_EQ(a.exitWarning->listHeader, " 5in a few minutes");
    EXPECT_EQ(a.exitWarning->listText, " exit");
}

TEST_F(ClockFixture, TheWarningsOfAnExitComeOnceAMinuteInARealRun) {
    inputs.exitHour = 0;
    inputs.exitMinute = 3;
    std::vector<std::string> seen;
    // Every second from 23:57:30 to 00:03:30, with a second tick in every tenth second.
    const std::time_t start = platform::LocalTimeToEpoch(2024, 3, 9, 23, 57, 30);
    // Covers 361 seconds, from 23:57:30 to 00:03:30 inclusive, on one carried state, so every
    // second of each minute is tried.
    for (std::time_t t = start; t <= start + 360; ++t) {
        // Seconds divisible by 10 run twice, so a repeated tick in one second is tried too; the
        // expected list still has one entry per minute.
        for (int again = 0; again < (t % 10 == 0 ? 2 : 1); ++again) {
            clock.Set(t);
            const ClockActions a = RunClockWork(clock.LocalNow(), inputs, state);
            if (a.exitWarning) {
                seen.push_back(a.clockText + " " + std::to_string(a.exitWarning->minutesLeft));
            }
            if (a.scheduledShutdown) {
                seen.push_back(a.clockText + " shutdown " + a.shutdownLogText);
            }
        }
    }
    const std::vector<std::string> expected = {
        "23:58:00 5", "23:59:00 4", "00:00:00 3",
        "00:01:00 2", "00:02:00 1", "00:03:00 shutdown Predefined time, Computer exit"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ClockFixture, NothingOfTheTickRunsAfterTheScheduledShutdown) {
    inputs.exitHour = 6;
    inputs.exitMinute = 0;
    inputs.autoDelete = true;
    // 06:00:00 is a new hour and a minute divisible by three with autoDelete set, so every action
    // checked below would run here if the shutdown did not stop them.
    const ClockActions a = TickAt({9, 6, 0, 0});
    EXPECT_TRUE(a.scheduledShutdown);
    EXPECT_FALSE(a.checkDiskShortage);
    EXPECT_FALSE(a.countFileMinutes);
    EXPECT_FALSE(a.updateDiskGauge);
    EXPECT_FALSE(a.startDiskCleanup);
}

// The alarm picture is pressed on even seconds and released on odd ones; the docked strip picks
// which control it is. With no alarm sounding but alerts blinking, the restart blink runs; it is
// shown pressed at even second 14 undocked and released at odd second 15 docked.
TEST_F(ClockFixture, AlarmPicturesBlinkOnEvenSeconds) {
    struct Case {
        bool sounding;
        bool docked;
        bool blinking;
        int second;
        int picture;
        bool pressed;
        bool restart;
        bool restartPressed;
    };
    const Case cases[] = {
        {false, false, false, 10, 0, false, false, false},
        {true, false, false, 10, dvr::IDC_ALARM_PICTURE, true, false, false},
        {true, false, false, 11, dvr::IDC_ALARM_PICTURE, false, false, false},
        {true, true, false, 12, dvr::IDC_STRIP_ALARM_PICTURE, true, false, false},
        {true, true, false, 13, dvr::IDC_STRIP_ALARM_PICTURE, false, false, false},
        {false, false, true, 14, 0, false, true, true},
        {false, true, true, 15, 0, false, true, false},
    };
    for (const Case& c : cases) {
        inputs.alarmSounding = c.sounding;
        inputs.dockedStrip = c.docked;
        inputs.alertsBlinking = c.blinking;
        // The state is not reset; each case ticks a later second of 09:30.
        const ClockActions a = TickAt({9, 9, 30, c.second});
        EXPECT_EQ(a.alarmPicture, c.picture) << c.second;
        EXPECT_EQ(a.alarmPicturePressed, c.pressed) << c.second;
        EXPECT_EQ(a.blinkRestart, c.restart) << c.second;
        EXPECT_EQ(a.restartPressed, c.restartPressed) << c.second;
    }
}

TEST_F(ClockFixture, WebViewerIsDroppedAtTheTenthMinuteOfALimitOfTen) {
    inputs.webTimeLimit = 10;
    inputs.webViewerSignedIn = true;
    inputs.webClientExists = true;
    // Counting starts in the minute before, so the ten minutes counted end at 10:09, where the
    // viewer is dropped.
    TickAt({9, 9, 59, 30});  // signed in during the minute before
    int droppedAt = 0;
    for (int minute = 0; minute < 12; ++minute) {
        const ClockActions a = TickAt({9, 10, minute, 0});
        // A second tick in the same second must neither count another minute nor drop the viewer
        // again.
        EXPECT_FALSE(TickAt({9, 10, minute, 0}).webTimeOver) << "second tick in one second";
        if (a.webTimeOver) {
            EXPECT_EQ(droppedAt, 0) << "dropped twice";
            droppedAt = minute + 1;
            // The header carries the tick's date and time, here 10:09:00, at which the limit was
            // reached.
            EXPECT_EQ(a.webTimeOverHeader, " [03/09 10:09:00 Web1]");
            EXPECT_EQ(a.webTimeOverText, " Web service time over. ");
            // The count resets when the viewer is dropped.
            EXPECT_EQ(state.webMinutes, 0);
            // The viewer is gone, so later ticks count no minutes and cannot drop again.
            inputs.webViewerSignedIn = false;
        }
    }
    EXPECT_EQ(droppedAt, 10);
}

// A limit of 0 or no signed-in viewer leaves the count alone. Below the limit the count rises by
// one, e.g. 3 becomes 4 with a limit of 5. Reaching or passing the limit resets the count to 0,
// and with a client also drops the viewer.
TEST_F(ClockFixture, WebMinutesCountOnlyWithALimitAndASignedInViewer) {
    struct Case {
        int limit;
        bool signedIn;
        bool client;
        int before;
        int after;
        bool timeOver;
    };
    // At the limit with no client only the count resets; a count past a lowered limit ends too.
    const Case cases[] = {
        {0, true, true, 3, 3, false}, {5, false, true, 3, 3, false}, {5, true, true, 3, 4, false},
        {5, true, true, 4, 0, true},  {5, true, false, 4, 0, false}, {5, true, true, 9, 0, true},
    };
    for (const Case& c : cases) {
        state = ClockState{};
        inputs.webTimeLimit = c.limit;
        inputs.webViewerSignedIn = c.signedIn;
        inputs.webClientExists = c.client;
        state.webMinutes = c.before;
        const ClockActions a = TickAt({9, 10, 7, 0});
        EXPECT_EQ(state.webMinutes, c.after) << c.limit << " " << c.before;
        EXPECT_EQ(a.webTimeOver, c.timeOver) << c.limit << " " << c.before;
    }
}

TEST_F(ClockFixture, DiskCleanupStartsEveryThreeMinutesWhenAllowed) {
    struct Case {
        int minute;
        bool autoDelete;
        bool autoBackup;
        bool running;
        bool starts;
    };
    // Cleanup starts only on minutes divisible by three (0, 3 and 57 here, not 4), only when
    // either auto-delete option is set, and only while no cleanup runs.
    const Case cases[] = {
        {3, true, false, false, true},   {0, false, true, false, true},
        {57, true, true, false, true},   {4, true, true, false, false},
        {3, false, false, false, false}, {6, true, false, true, false},
    };
    for (const Case& c : cases) {
        state = ClockState{};
        inputs.autoDelete = c.autoDelete;
        inputs.autoDeleteBackup = c.autoBackup;
        inputs.cleanupRunning = c.running;
        EXPECT_EQ(TickAt({9, 10, c.minute, 0}).startDiskCleanup, c.starts) << c.minute;
        // A second tick in the same second must not start the cleanup again.
        EXPECT_FALSE(TickAt({9, 10, c.minute, 0}).startDiskCleanup) << "again in " << c.minute;
    }
}

// Seconds from the settings become timer milliseconds. Zero or negative seconds give a floor of
// 1000 ms, so the timer never fires continuously.
TEST(TimerPeriods, SecondsFromTheSettingsNeverMakeABusyOrOverflowingTimer) {
    EXPECT_EQ(dvr::SecondsToMs(10), 10000);
    EXPECT_EQ(dvr::SecondsToMs(0), 1000);
    EXPECT_EQ(dvr::SecondsToMs(-5), 1000);
    // The largest int must still give a positive period rather than a wrapped negative one.
    EXPECT_GT(dvr::SecondsToMs(2'147'483'647), 0);
}

}  // namespace
