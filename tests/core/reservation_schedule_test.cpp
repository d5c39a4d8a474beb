// The weekly reservations: what the store writes and refuses, and what the schedule does to a
// channel at each evaluation.
#include <gtest/gtest.h>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/schedule_decision.h"
#include "dvr/core/settings_store.h"
#include "tests/support/test_support.h"

using dvr::ReservationChoice;
using dvr::ReservationEntry;
using dvr::ReservationStore;
using dvr::ReservationVerdict;
using dvr::ReservationWeek;
using dvr::ScheduleAction;
using testing_support::TempDir;

namespace {

// Weekday numbers run from Sunday as 1 to Saturday as 7. They index each channel's reservations
// and are the days a choice lists.
constexpr int kSun = 1, kMon = 2, kTue = 3, kSat = 7;
// Marks a function or hour that is not set: a cancelled day reads back with this function, and a
// stored range uses it for whichever end slot it does not fill.
constexpr int kNone = dvr::kNotReserved;

// Each test writes through a ReservationStore over one profile file and the fixture's options, so
// both the file and the in-memory copy can be checked. The store's log lines are collected as
// channel, colon, text.
class ReservationStoreTest : public ::testing::Test {
protected:
    // Each call builds a new store over the same file, options and log, so stores made one after
    // another see each other's writes.
    ReservationStore Store() {
        return ReservationStore(file, options, [this](int ch, const std::string& text) {
            logged.push_back(std::to_string(ch) + ":" + text);
        });
    }
    // What a fresh load of the file gives, so every check also reads back the keys.
    dvr::OperatingOptions Reload() {
        // A separate SettingsStore reads the same file into fresh settings, so the result comes
        // only from the keys on disk, not from the fixture's copy.
        dvr::SettingsStore settings(file, dir.str() + "/");
        dvr::LoadedSettings loaded;
        settings.Load(loaded);
        return loaded.options;
    }
    // Stores one channel's range for one day as setup and fails the test if the store refuses it.
    void Set(int ch, int day, int start, int end, int function = dvr::kReservedRecording) {
        ReservationChoice choice{{ch}, {day}, start, end, function};
        ASSERT_EQ(Store().Apply(choice), ReservationVerdict::Written);
    }

    // Holds the log texts in English so the expected lines below match.
    testing_support::ScopedEnglishTexts texts;
    TempDir dir;
    platform::ProfileFile file{dir.file("DERUDUZI.dll")};
    dvr::OperatingOptions options;
    std::vector<std::string> logged;
};

// 22 to 6 crosses midnight, so its end goes into the over-midnight slot and the same-day slot
// stays unset ("100" in the file). The 6 to 23 range fills the same-day slot instead. One log line
// is written per chosen channel, not per day.
TEST_F(ReservationStoreTest, ApplyWritesTheKeysAndTheLoadedCopyAndLogsEachChannel) {
    ReservationStore store = Store();
    const ReservationChoice overnight{{1, 3}, {kMon, kTue}, 22, 6, dvr::kReservedMotion};
    ASSERT_EQ(store.Apply(overnight), ReservationVerdict::Written);
    EXPECT_EQ(file.Find("CH3", "FUNCTION2"), "0");
    EXPECT_EQ(file.Find("CH3", "STARTTIME-2"), "22");
    EXPECT_EQ(file.Find("CH3", "ENDTIME1-2"), "6");
    EXPECT_EQ(file.Find("CH3", "ENDTIME2-2"), "100");
    EXPECT_EQ(logged, (std::vector<std::string>{"1: Setting pre-set function",
                                                "3: Setting pre-set function"}));

    ASSERT_EQ(store.Apply({{2}, {kSat}, 6, 23, dvr::kReservedMotionRecording}),
              ReservationVerdict::Written);
    // The options updated in place and a fresh load from the file must agree, and a day that was
    // not chosen, channel 2's Monday, stays unreserved.
    const dvr::OperatingOptions loaded = Reload();
    for (const dvr::OperatingOptions* copy :
         std::array<const dvr::OperatingOptions*, 2>{&options, &loaded}) {
        const ReservationEntry& tue = copy->channel[1].reservations[kTue];
        EXPECT_EQ((std::array{tue.function, tue.start, tue.endOverMidnight, tue.endSameDay}),
                  (std::array{0, 22, 6, kNone}));
        const ReservationEntry& sat = copy->channel[2].reservations[kSat];
        EXPECT_EQ((std::array{sat.function, sat.start, sat.endOverMidnight, sat.endSameDay}),
                  (std::array{2, 6, kNone, 23}));
        EXPECT_EQ(copy->channel[2].reservations[kMon].function, kNone);
    }
    // The cell text shows both hours as two digits joined by '~', then the function's short name.
    EXPECT_EQ(dvr::ReservationCellText(options.channel[1].reservations[kMon]), "22~06 Motion");
    EXPECT_EQ(dvr::ReservationCellText(options.channel[2].reservations[kSat]), "06~23 M/R");
    EXPECT_TRUE(store.AnyReserved());

    // Cancelling resets every key of a day to "100" and its entry to no function; AnyReserved
    // turns false once every stored day is cancelled.
    store.Cancel({1, 3}, {kMon, kTue});
    store.Cancel({2}, {kSat});
    EXPECT_FALSE(store.AnyReserved());
    EXPECT_EQ(file.Find("CH3", "FUNCTION2"), "100");
    EXPECT_EQ(file.Find("CH3", "STARTTIME-2"), "100");
    EXPECT_EQ(file.Find("CH3", "ENDTIME1-2"), "100");
    EXPECT_EQ(file.Find("CH3", "ENDTIME2-2"), "100");
    EXPECT_EQ(dvr::ReservationCellText(Reload().channel[2].reservations[kSat]), "");
}

// Each case starts from Saturday 22 to 5 and Monday 8 to 20 on channel 1.
TEST_F(ReservationStoreTest, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        ReservationChoice choice;
        ReservationVerdict verdict;
    };
    // A start equal to the end of the previous day's over-midnight range counts as meeting it, as
    // Sunday 5 does after Saturday 22 to 5. Sunday 22 to 9 runs past Monday's 8. When any chosen
    // channel meets a range, no channel is written, so channel 2 stays empty in the last case.
    const Case cases[] = {
        {"no start hour", {{1}, {kTue}, -1, 6, 1}, ReservationVerdict::NoHours},
        {"no end hour", {{1}, {kTue}, 6, -1, 1}, ReservationVerdict::NoHours},
        {"start equal to end", {{1}, {kTue}, 6, 6, 1}, ReservationVerdict::SameHours},
        {"no function", {{1}, {kTue}, 6, 7, -1}, ReservationVerdict::NoFunction},
        {"Sunday starting when Saturday's range ends",
         {{1}, {kSun}, 5, 7, 1},
         ReservationVerdict::Overlap},
        {"Sunday starting before Saturday's range ends",
         {{1}, {kSun}, 3, 4, 1},
         ReservationVerdict::Overlap},
        {"Sunday past midnight into Monday's start",
         {{1}, {kSun}, 22, 9, 1},
         ReservationVerdict::Overlap},
        {"one of two channels meets", {{2, 1}, {kSun}, 5, 7, 1}, ReservationVerdict::Overlap},
    };
    // Each case gets its own directory and cleared options, so nothing stored by an earlier case
    // can cause or hide a refusal.
    for (const Case& c : cases) {
        TempDir fresh;
        file = platform::ProfileFile(fresh.file("DERUDUZI.dll"));
        options = {};
        Set(1, kSat, 22, 5);
        Set(1, kMon, 8, 20);
        // The file's bytes are taken after the setup, and the log is cleared, so the checks below
        // see only what the refused Apply did.
        const std::string before = testing_support::ReadFileBytes(file.path());
        logged.clear();
        EXPECT_EQ(Store().Apply(c.choice), c.verdict) << c.name;
        EXPECT_EQ(testing_support::ReadFileBytes(file.path()), before) << c.name;
        EXPECT_TRUE(logged.empty()) << c.name;
        EXPECT_EQ(options.channel[2].reservations[kSun].function, kNone) << c.name;
        EXPECT_EQ(options.channel[1].reservations[kSun].function, kNone) << c.name;
    }
}

// Only hours that really meet in the week are refused: a range past midnight against the next
// day's start, a start at or before the end of the previous day's range past midnight. Daytime
// ranges on neighbouring days never meet (they used to be refused whenever the end hour was at
// or after the next day's start hour).
TEST_F(ReservationStoreTest, OnlyRangesThatMeetInTheWeekAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::pair<int, int>>> stored;  // day, start and end
        ReservationChoice choice;
        ReservationVerdict verdict;
    };
    const std::vector<int> allDays{1, 2, 3, 4, 5, 6, 7};
    // The "again" case rewrites a stored Monday with the same hours, so a day is never compared
    // with its own old entry. Saturday 22 to 5 meets Sunday's 4, but 22 to 3 does not. An end
    // equal to the next day's start only counts when the range runs past midnight.
    const Case cases[] = {
        {"all days 9-17", {}, {{1}, allDays, 9, 17, 1}, ReservationVerdict::Written},
        {"all days 22-6", {}, {{1}, allDays, 22, 6, 1}, ReservationVerdict::Written},
        {"all days 9-17 again",
         {{kMon, {9, 17}}},
         {{1}, allDays, 9, 17, 1},
         ReservationVerdict::Written},
        {"Sunday ending at Monday's start",
         {{kMon, {8, 20}}},
         {{1}, {kSun}, 6, 8, 1},
         ReservationVerdict::Written},
        {"Friday ending after Saturday's start",
         {{kSat, {22, 5}}},
         {{1}, {6}, 10, 23, 1},
         ReservationVerdict::Written},
        {"Tuesday and Wednesday daytime",
         {},
         {{1}, {kTue, 4}, 6, 9, 1},
         ReservationVerdict::Written},
        {"Sunday 4-8 after Saturday 22-5",
         {{kSat, {22, 5}}},
         {{1}, {kSun}, 4, 8, 1},
         ReservationVerdict::Overlap},
        {"Saturday 22-5 before Sunday 4-8",
         {{kSun, {4, 8}}},
         {{1}, {kSat}, 22, 5, 1},
         ReservationVerdict::Overlap},
        {"Saturday 22-3 before Sunday 4-8",
         {{kSun, {4, 8}}},
         {{1}, {kSat}, 22, 3, 1},
         ReservationVerdict::Written},
        // A range ending at 24 and one ending at 0 past midnight end at the same moment: both
        // meet a next day's start of 0, neither one of 1, whichever is set first.
        {"Monday 20-24 before Tuesday 0-5",
         {{kTue, {0, 5}}},
         {{1}, {kMon}, 20, 24, 1},
         ReservationVerdict::Overlap},
        {"Monday 22-0 before Tuesday 0-5",
         {{kTue, {0, 5}}},
         {{1}, {kMon}, 22, 0, 1},
         ReservationVerdict::Overlap},
        {"Tuesday 0-5 after Monday 20-24",
         {{kMon, {20, 24}}},
         {{1}, {kTue}, 0, 5, 1},
         ReservationVerdict::Overlap},
        {"Tuesday 0-5 after Monday 22-0",
         {{kMon, {22, 0}}},
         {{1}, {kTue}, 0, 5, 1},
         ReservationVerdict::Overlap},
        {"Monday 20-24 before Tuesday 1-5",
         {{kTue, {1, 5}}},
         {{1}, {kMon}, 20, 24, 1},
         ReservationVerdict::Written},
        {"Tuesday 1-5 after Monday 22-0",
         {{kMon, {22, 0}}},
         {{1}, {kTue}, 1, 5, 1},
         ReservationVerdict::Written},
        // Every day around the clock: each day's end at 24 meets the next day's start of 0.
        {"all days 0-24", {}, {{1}, allDays, 0, 24, 1}, ReservationVerdict::Overlap},
        {"all days 1-24", {}, {{1}, allDays, 1, 24, 1}, ReservationVerdict::Written},
    };
    // Each case stores its earlier days on channel 1 in a fresh file, then runs the one Apply
    // under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir fresh;
        file = platform::ProfileFile(fresh.file("DERUDUZI.dll"));
        options = {};
        for (const auto& [day, hours] : c.stored) {
            Set(1, day, hours.first, hours.second);
        }
        EXPECT_EQ(Store().Apply(c.choice), c.verdict);
    }
}

TEST_F(ReservationStoreTest, TheCheckJudgesTheScheduleAsItWillBe) {
    // The check works on the week as it will be after the Apply. Sunday 23 to 4 meets the stored
    // Monday start of 3. When Monday is rewritten to 23 to 4 in the same Apply, Sunday's end of 4
    // is checked against the new start of 23 and passes.
    Set(1, kMon, 3, 20);
    // Sunday past midnight alone runs into Monday's 3...
    EXPECT_EQ(Store().Apply({{1}, {kSun}, 23, 4, 1}), ReservationVerdict::Overlap);
    // ...but not when Monday is set anew in the same Apply.
    ASSERT_EQ(Store().Apply({{1}, {kSun, kMon}, 23, 4, 1}), ReservationVerdict::Written);
    EXPECT_EQ(options.channel[1].reservations[kMon].start, 23);
    EXPECT_EQ(options.channel[1].reservations[kMon].endOverMidnight, 4);
    // With Tuesday starting at 10, a Monday range ending at 10 past midnight meets it and is
    // refused.
    Set(1, kTue, 10, 12);
    EXPECT_EQ(Store().Apply({{1}, {kMon}, 23, 10, 1}), ReservationVerdict::Overlap);
}

// Fills only the listed weekdays; every other day keeps a value-initialized entry.
ReservationWeek Week(std::initializer_list<std::pair<int, ReservationEntry>> days) {
    ReservationWeek week{};
    for (const auto& [day, entry] : days) {
        week[day] = entry;
    }
    return week;
}

// A start needs the start hour, the camera on and nothing running. An end needs something running
// and comes at the same-day end hour, or at the over-midnight end hour on the next day. It reports
// the running function, not the reserved one, so "ends what runs" gives 0. Hour 24 stands for the
// check at 23:59:50, so 8 to 24 ends then and a start of 24 begins then.
TEST(ScheduleDecisionTest, StartsAndEndsAtTheirHours) {
    using dvr::MakeReservation;
    const auto mondayNight = Week({{kMon, MakeReservation(22, 2, 1)}});
    const auto saturdayNight = Week({{kSat, MakeReservation(20, 4, 2)}});
    const auto untilMidnight = Week({{kTue, MakeReservation(8, 24, 0)}});
    const auto fromMidnight = Week({{kTue, MakeReservation(24, 3, 1)}});
    // Sunday 22 to 6 and Monday 5 to 20 (the dialog refuses it; a hand-edited file may hold it).
    const auto overlapping =
        Week({{kSun, MakeReservation(22, 6, 1)}, {kMon, MakeReservation(5, 20, 1)}});
    // Sunday's night range ends at 2, before Monday's own range starts at 5, so Monday's hours 2,
    // 5 and 20 give end, start and end in turn.
    const auto nightThenDay =
        Week({{kSun, MakeReservation(22, 2, 1)}, {kMon, MakeReservation(5, 20, 1)}});
    // Each of these days holds only one of the two parts a reservation needs, and neither starts
    // anything.
    ReservationWeek functionOnly{};
    functionOnly[kMon].function = 1;
    ReservationWeek hoursOnly{};
    hoursOnly[kMon] = MakeReservation(8, 9, kNone);

    struct Case {
        const char* name;
        const ReservationWeek& week;
        int weekday, hour, running;
        bool cameraOn;
        ScheduleAction action;
        int function;
    };
    const auto S = ScheduleAction::Start, E = ScheduleAction::End, N = ScheduleAction::None;
    // In the stored overlap, Monday's range has begun by 6, so Sunday's over-midnight end at 6
    // gives way and the range ends only at Monday's 20. An hour of 25 or a weekday of 8 decides
    // nothing.
    const Case cases[] = {
        {"Monday night starts", mondayNight, kMon, 22, kNone, true, S, 1},
        {"not before", mondayNight, kMon, 21, kNone, true, N, kNone},
        {"camera off: no start", mondayNight, kMon, 22, kNone, false, N, kNone},
        {"already running: no second start", mondayNight, kMon, 22, 1, true, N, kNone},
        {"runs through the day's end", mondayNight, kMon, 24, 1, true, N, kNone},
        {"runs through midnight", mondayNight, kTue, 0, 1, true, N, kNone},
        {"ends Tuesday at 2", mondayNight, kTue, 2, 1, true, E, 1},
        {"ends what runs", mondayNight, kTue, 2, 0, true, E, 0},
        {"nothing to end", mondayNight, kTue, 2, kNone, true, N, kNone},
        {"not on Monday at 2", mondayNight, kMon, 2, 1, true, N, kNone},
        {"Saturday night starts", saturdayNight, kSat, 20, kNone, true, S, 2},
        {"ends Sunday at 4", saturdayNight, kSun, 4, 2, true, E, 2},
        {"not Saturday at 4", saturdayNight, kSat, 4, 2, true, N, kNone},
        {"8 to 24 starts at 8", untilMidnight, kTue, 8, kNone, true, S, 0},
        {"8 to 24 runs at 23", untilMidnight, kTue, 23, 0, true, N, kNone},
        {"8 to 24 ends at 23:59:50", untilMidnight, kTue, 24, 0, true, E, 0},
        {"start 24 at 23:59:50", fromMidnight, kTue, 24, kNone, true, S, 1},
        {"start 24 ends next day at 3", fromMidnight, 4, 3, 1, true, E, 1},
        {"a stored overlap: yesterday's end gives way", overlapping, kMon, 6, 1, true, N, kNone},
        {"a stored overlap ends with today's", overlapping, kMon, 20, 1, true, E, 1},
        {"yesterday's night ends first", nightThenDay, kMon, 2, 1, true, E, 1},
        {"then today's range starts", nightThenDay, kMon, 5, kNone, true, S, 1},
        {"and ends on the same day", nightThenDay, kMon, 20, 1, true, E, 1},
        {"function without hours", functionOnly, kMon, 0, kNone, true, N, kNone},
        {"hours without function", hoursOnly, kMon, 8, kNone, true, N, kNone},
        {"hour out of range", mondayNight, kMon, 25, 1, true, N, kNone},
        {"weekday out of range", mondayNight, 8, 22, kNone, true, N, kNone},
    };
    for (const Case& c : cases) {
        const auto decision = dvr::DecideSchedule(c.week, c.hour, c.weekday, c.running, c.cameraOn);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.function, c.function) << c.name;
    }
}

// The hours of one tick, from weekday and hour on, each day's end with hour 24.
std::vector<dvr::ScheduleHour> HoursOf(int weekday, int hour, int count) {
    std::vector<dvr::ScheduleHour> hours;
    for (int i = 0; i < count; ++i) {
        hours.push_back({hour, weekday});
        // Past hour 23, an extra hour 24 on the same day is added before moving to hour 0 of the
        // next weekday, with Saturday wrapping to Sunday. HoursOf(kSun, 23, 2) gives Sunday 23,
        // Sunday 24 and Monday 0.
        if (++hour == 24) {
            hours.push_back({24, weekday});
            hour = 0;
            weekday = weekday % 7 + 1;
        }
    }
    return hours;
}

// DecideScheduleRun takes every hour one late tick passed over and returns its decisions in order.
// With 10 to 12 daily, hours 9 to 12 hold both the start and the end, so nothing starts, while
// hours 9 to 11 still start late. From Sunday 11 while running, Sunday's 12 ends it and Monday's
// 10 starts it again: "ES".
TEST(ScheduleDecisionTest, ATickOverManyHoursStartsNothingItWouldEndInTheSameTick) {
    using dvr::MakeReservation;
    const auto daily =
        Week({{kSun, MakeReservation(10, 12, 1)}, {kMon, MakeReservation(10, 12, 1)}});
    const auto sundayOnly = Week({{kSun, MakeReservation(10, 12, 2)}});
    const auto nightly = Week({{kSun, MakeReservation(22, 2, 0)}});
    struct Case {
        const char* name;
        const ReservationWeek& week;
        std::vector<dvr::ScheduleHour> hours;
        int running;
        bool cameraOn;
        const char* expected;  // S start, E end, in order
    };
    // A week of hours from Sunday 9 stops at the next Sunday's 8, before its start, so nothing
    // happens. From Sunday 11 the tick reaches the next Sunday's 10 and starts again after the
    // end. With the camera off, the end still comes but Monday's start does not.
    const Case cases[] = {
        {"one hour: as at the full hour", daily, HoursOf(kSun, 10, 1), kNone, true, "S"},
        {"a range jumped over whole", daily, HoursOf(kSun, 9, 4), kNone, true, ""},
        {"a start jumped over runs late", daily, HoursOf(kSun, 9, 3), kNone, true, "S"},
        {"a day ahead: today's range, not yesterday's", daily, HoursOf(kSun, 9, 26), kNone, true,
         "S"},
        {"a day ahead while it runs: ended, then today's", daily, HoursOf(kSun, 11, 24), 1, true,
         "ES"},
        {"two days ahead while it runs: ended", sundayOnly, HoursOf(kSun, 11, 48), 2, true, "E"},
        {"a week ahead while it runs: ended, and begun again", sundayOnly,
         HoursOf(kSun, 11, 7 * 24), 2, true, "ES"},
        {"a week ahead from before it", sundayOnly, HoursOf(kSun, 9, 7 * 24), kNone, true, ""},
        {"a night range jumped over whole", nightly, HoursOf(kSun, 21, 6), kNone, true, ""},
        {"a night range started late", nightly, HoursOf(kSun, 21, 4), kNone, true, "S"},
        {"camera off: the end alone", daily, HoursOf(kSun, 9, 26), 1, false, "E"},
    };
    for (const Case& c : cases) {
        std::string seen;
        for (const auto& d : dvr::DecideScheduleRun(c.week, c.hours, c.running, c.cameraOn)) {
            // An action other than start or end shows as '?', so it cannot match any expected
            // string.
            seen += d.action == ScheduleAction::Start ? 'S'
                    : d.action == ScheduleAction::End ? 'E'
                                                      : '?';
        }
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

// An empty text or one with trailing characters gives -1, as does "-1" itself.
TEST(ScheduleDecisionTest, ClockTextsBecomeNumbers) {
    EXPECT_EQ(dvr::ScheduleNumber("0"), 0);
    EXPECT_EQ(dvr::ScheduleNumber("24"), 24);
    EXPECT_EQ(dvr::ScheduleNumber(""), -1);
    EXPECT_EQ(dvr::ScheduleNumber("7x"), -1);
    EXPECT_EQ(dvr::ScheduleNumber("-1"), -1);
}

}  // namespace
