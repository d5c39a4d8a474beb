// The main window's clock when local time jumps: the daylight-saving changes of a real time zone
// and a clock set ahead as NTP or a user does. A synthetic camera records; the test sets the
// clock and runs the clock timer's ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "dvr/core/timer_ids.h"
#include "dvr/playback/recording_search.h"
#include "dvr/shell/main_dialog.h"
#include "platform/power.h"
#include "platform/profile_file.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using platform::UtcTimeToEpoch;
using testing_support::FilesBelow;
using testing_support::ReadFileBytes;

namespace {

constexpr int kSunday = 1, kMonday = 2, kSaturday = 7;
constexpr const char* kExitLine = ":SYS-Predefined time, Computer exit\r\n";

class ClockChangeWindowTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // A program folder of its own for each case of a table.
    void NewProgramFolder() {
        program = std::make_unique<testing_support::TempDir>();
        testing_support::WriteFileBytes(program->file("DERUDUZI.dll"), "");
    }
    // A new program folder whose settings hold the automatic exit at that time.
    void NewProgramExitingAt(int hour, int minute) {
        NewProgramFolder();
        WriteSetting("OPTION", "CloseHour", std::to_string(hour));
        WriteSetting("OPTION", "CloseMin", std::to_string(minute));
        powerOffs = 0;
    }
    void WriteSetting(const std::string& section, const std::string& key,
                      const std::string& value) {
        platform::ProfileFile(program->file("DERUDUZI.dll")).WriteString(section, key, value);
    }
    void Reserve(int weekday, int start, int endSameDay) {
        const std::string d = std::to_string(weekday);
        WriteSetting("CH1", "FUNCTION" + d, std::to_string(dvr::kReservedRecording));
        WriteSetting("CH1", "STARTTIME-" + d, std::to_string(start));
        WriteSetting("CH1", "ENDTIME1-" + d, "100");
        WriteSetting("CH1", "ENDTIME2-" + d, std::to_string(endSameDay));
    }
    // Started as the user starts the program, with channel 1's camera on.
    std::unique_ptr<dvr::CDvrMainDlg> Start(std::time_t when) {
        clock.Set(when);
        dvr::DvrEnvironment env{program->str() + "/",
                                platform::RegistryStore(program->file("r.ini"))};
        env.clock = &clock;
        env.storage = &storage;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        auto dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        dialog->OnChannel(1);
        dialog->OnCameraOn();
        return dialog;
    }
    // One clock tick at that moment, as the timer runs it.
    void TickAt(dvr::CDvrMainDlg& dialog, std::time_t when) {
        clock.Set(when);
        dialog.OnTimer(dvr::IDT_CLOCK);
    }
    bool FramesRecorded(dvr::CDvrMainDlg& dialog) {
        return testing_support::PumpUntil([&] { return dialog.m_avi.MainFrameCount(1) > 0; },
                                          std::chrono::seconds(10));
    }
    std::string Log(const char* day) { return ReadFileBytes(program->file("LOG/") + day + ".dat"); }

    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "1"};
    testing_support::FakeStorage storage;
    platform::ManualClock clock;
    std::unique_ptr<testing_support::TempDir> program;
    int powerOffs = 0;
    platform::ScopedPowerOff countPowerOffs{[this] { return ++powerOffs, true; }};
};

// New York skips 02:00-02:59 on 2027-03-14: an exit set inside the gap comes at 03:00 EDT,
// the first moment past it, while the user records.
TEST_F(ClockChangeWindowTest, TheExitSetInTheSpringGapComesAtThreeOClock) {
    testing_support::ScopedTimeZone zone("America/New_York");
    for (const int minute : {0, 30}) {
        SCOPED_TRACE(minute);
        NewProgramExitingAt(2, minute);
        const auto ny = [](int h, int m, int s) { return UtcTimeToEpoch(2027, 3, 14, h, m, s); };
        auto dialog = Start(ny(6, 50, 0));  // 01:50 EST
        dialog->OnRecord();
        ASSERT_EQ(dialog->m_channels.recording[1], 1);
        TickAt(*dialog, ny(6, 59, 59));  // 01:59:59 EST
        ASSERT_FALSE(dialog->ShutDownDone());
        TickAt(*dialog, ny(7, 0, 0));  // 03:00:00 EDT
        EXPECT_TRUE(dialog->ShutDownDone());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->m_channels.recording[1], 0);
        EXPECT_EQ(powerOffs, 1);
        const std::string log = Log("20270314");
        EXPECT_EQ(testing_support::CountOf(log, kExitLine), 1) << log;
        EXPECT_NE(log.find(std::string("112027-03-14 03:00:00") + kExitLine), std::string::npos)
            << log;
    }
}

// Berlin shows 02:00-02:59 twice on 2026-10-25. The exit at 02:00 or 02:30 CEST ends the
// program; started again within the hour, it neither warns of nor makes a second exit when the
// clock shows the time again in CET.
TEST_F(ClockChangeWindowTest, TheAutumnChangeExitsOnceAcrossARestart) {
    testing_support::ScopedTimeZone zone("Europe/Berlin");
    for (const int minute : {0, 30}) {
        SCOPED_TRACE(minute);
        NewProgramExitingAt(2, minute);
        const std::time_t exitCest = UtcTimeToEpoch(2026, 10, 25, 0, minute, 0);
        {
            auto dialog = Start(exitCest - 10 * 60);
            TickAt(*dialog, exitCest - 1);
            ASSERT_FALSE(dialog->ShutDownDone());
            TickAt(*dialog, exitCest);
            ASSERT_TRUE(dialog->ShutDownDone());
            ASSERT_EQ(powerOffs, 1);
        }

        // Started again ten minutes later, recording, through to 03:00 CET.
        auto dialog = Start(exitCest + 10 * 60);
        dialog->OnRecord();
        const std::time_t end = UtcTimeToEpoch(2026, 10, 25, 2, 0, 0);
        for (std::time_t t = exitCest + 10 * 60; t <= end; t += 60) {
            TickAt(*dialog, t - 1);
            TickAt(*dialog, t);
            ASSERT_FALSE(dialog->ShutDownDone()) << t - exitCest;
        }
        EXPECT_EQ(dialog->m_channels.recording[1], 1);
        EXPECT_EQ(powerOffs, 1);
        const auto& lines = dialog->EventLines().Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), " exit"), 0);
        const std::string log = Log("20261025");
        EXPECT_EQ(testing_support::CountOf(log, kExitLine), 1) << log;
        dialog->CloseInOrder();
    }
}

// The clock is set ahead while channel 1 has a reservation from 10 to 12. A range whose hours
// were jumped over whole is not replayed; one that was recording ends and, on a reserved day,
// begins again. Every recording on disk, and every one the player's search lists, has frames.
TEST_F(ClockChangeWindowTest, AClockSetAheadLeavesNoRecordingWithoutFrames) {
    testing_support::ScopedTimeZone zone("Europe/Berlin");
    // 2026-12-12 is a Saturday; CET is UTC+1.
    const auto local = [](int day, int hour, int minute, int second) {
        return UtcTimeToEpoch(2026, 12, day, hour - 1, minute, second);
    };
    struct Case {
        const char* name;
        std::vector<int> reservedDays;
        std::time_t started;
        bool recordingAtStep;  // the reservation records when the clock is set
        std::time_t setTo;
        bool recordingAfter;
        size_t files;
    };
    const Case cases[] = {
        {"a day ahead over the day's range",
         {kSunday, kMonday},
         local(13, 9, 0, 0),
         false,
         local(14, 10, 1, 47),
         true,
         1},
        {"a day ahead while the range records",
         {kSunday, kMonday},
         local(13, 9, 59, 59),
         true,
         local(14, 10, 30, 0),
         true,
         2},
        {"two days ahead while the range records",
         {kSaturday},
         local(12, 9, 59, 59),
         true,
         local(14, 10, 30, 0),
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProgramFolder();
        for (const int day : c.reservedDays) {
            Reserve(day, 10, 12);
        }
        auto dialog = Start(c.started);
        TickAt(*dialog, c.started);
        if (c.recordingAtStep) {
            TickAt(*dialog, c.started + 1);  // 10:00:00: the reservation starts
            ASSERT_EQ(dialog->m_channels.recording[1], 1);
            ASSERT_TRUE(FramesRecorded(*dialog));
        }
        TickAt(*dialog, c.setTo);
        EXPECT_EQ(dialog->m_channels.recording[1], c.recordingAfter ? 1 : 0);
        EXPECT_EQ(dialog->Schedule().running[1],
                  c.recordingAfter ? dvr::kReservedRecording : dvr::kNotReserved);
        if (c.recordingAfter) {
            ASSERT_TRUE(FramesRecorded(*dialog));
            TickAt(*dialog, local(14, 12, 0, 0));
            EXPECT_EQ(dialog->m_channels.recording[1], 0);
        }
        dialog->CloseInOrder();

        const std::string root = program->str() + "/Media_Data";
        const auto files = FilesBelow(root);
        EXPECT_EQ(files.size(), c.files);
        for (const std::string& file : files) {
            EXPECT_EQ(fs::path(file).extension(), ".VEXO") << file;
            EXPECT_GT(avi_testing::DecodeFile(root + "/" + file).frames.size(), 0u) << file;
        }
        dvr::SearchRequest search;
        search.root = root;
        search.keys = *dvr::MakeSearchKeys("2026-12-12", 0, "2026-12-14", 23);
        size_t listed = 0;
        dvr::ListRecordings(
            search, [] { return true; },
            [&](dvr::RecordingRow&& row) {
                ++listed;
                EXPECT_GT(avi_testing::DecodeFile(dvr::RecordingPath(root, row)).frames.size(), 0u)
                    << row.fileName;
            });
        EXPECT_EQ(listed, c.files);
    }
}

}  // namespace
