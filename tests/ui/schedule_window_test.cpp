// The weekly schedule and the disk clean-up carried out by the main window's clock, with a
// synthetic camera and a clock the test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dvr/core/timer_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::FilesBelow;
using testing_support::ReadFileBytes;

namespace {

// 2024-03-05 is a Tuesday (weekday 3).
constexpr int kTuesday = 3;

class ScheduleWindowTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    ScheduleWindowTest() {
        env.clock = &clock;
        env.storage = &storage;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
    }
    // Keys written before the start, as a reservation saved earlier.
    void Reserve(int weekday, int start, int endSameDay, int function) {
        platform::ProfileFile file(program.file("DERUDUZI.dll"));
        const std::string d = std::to_string(weekday);
        file.WriteString("CH1", "FUNCTION" + d, std::to_string(function));
        file.WriteString("CH1", "STARTTIME-" + d, std::to_string(start));
        file.WriteString("CH1", "ENDTIME1-" + d, "100");
        file.WriteString("CH1", "ENDTIME2-" + d, std::to_string(endSameDay));
    }
    std::unique_ptr<dvr::CDvrMainDlg> Start() {
        auto dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->OnChannel(1);
        dialog->OnCameraOn();
        return dialog;
    }
    // One clock tick at the given local time, as the timer would run it.
    void TickAt(dvr::CDvrMainDlg& dialog, int day, int hour, int minute, int second) {
        clock.Set(platform::LocalTimeToEpoch(2024, 3, day, hour, minute, second));
        dialog.OnTimer(dvr::IDT_CLOCK);
    }
    template <typename Condition>
    bool PumpUntil(Condition condition, int milliseconds) {
        return testing_support::PumpUntil(condition, std::chrono::milliseconds(milliseconds));
    }
    std::string Log() { return ReadFileBytes(program.file("LOG/20240305.dat")); }

    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "1"};
    testing_support::TempDir program;
    testing_support::FakeStorage storage;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 7, 59, 0)};
    dvr::DvrEnvironment env{program.str() + "/", platform::RegistryStore(program.file("r.ini"))};
};

// The reservation takes the channel over at 08:00 even while the system is locked and the user
// runs motion detection on it, records until 09:00, and leaves the lock on.
TEST_F(ScheduleWindowTest, AReservationRecordsFromItsStartToItsEndHour) {
    Reserve(kTuesday, 8, 9, dvr::kReservedRecording);
    auto dialog = Start();
    dialog->OnMotion();
    dialog->OnLock();
    ASSERT_EQ(dialog->m_channels.motionOn[1], 1);

    TickAt(*dialog, 5, 7, 59, 59);
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    TickAt(*dialog, 5, 8, 0, 0);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kReservedRecording);
    EXPECT_EQ(dialog->m_lock.locked, 1);
    EXPECT_EQ(dialog->m_screen.selectedChannel, 1);
    const auto& lines = dialog->EventLines().Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Start predefing the time"), lines.end());
    const std::string hourFolder = program.str() + "/Media_Data/2024030508/CH1";
    ASSERT_TRUE(PumpUntil([&] { return !FilesBelow(hourFolder).empty(); }, 3000));
    EXPECT_EQ(fs::path(FilesBelow(hourFolder)[0]).extension(), ".avi");

    // Frames go into the file while the hour passes; nothing happens before the end hour.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    TickAt(*dialog, 5, 8, 30, 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    TickAt(*dialog, 5, 9, 0, 1);  // second 0 was missed: the hour is still acted on
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kNotReserved);
    EXPECT_EQ(dialog->m_lock.locked, 1);
    const auto files = FilesBelow(hourFolder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).extension(), ".VEXO");
    EXPECT_GT(avi_testing::DecodeFile(hourFolder + "/" + files[0]).frames.size(), 0u);

    const std::string log = Log();
    const auto start = log.find("112024-03-05 08:00:00:CH1- Start predefing the time\r\n");
    const auto stop = log.find("112024-03-05 09:00:01:CH1- Stop predefing the time\r\n");
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(stop, std::string::npos) << log;
    EXPECT_LT(log.find(":CH1-Stop motion detection function"), start) << log;
    EXPECT_LT(log.find(":CH1-Video recording start"), stop);
    // MOTION before the reserved hour only said that the reservation will take over.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "8Pre-defining function is set by the hour. \nCurrently-working function is exited "
              "when the pre-defining function start.");
    EXPECT_EQ(boxes[0].caption, "1Ch");
}

// Schedule keys the reservation dialog never writes (an edited or damaged file) are replaced at
// start like every other key: each is logged as the file holds it and reads as "none". A start
// hour of twenty digits would otherwise read as the largest number and every REC that day would
// show the schedule notice; hours and functions the dialog offers are kept.
TEST_F(ScheduleWindowTest, ScheduleKeysOutsideTheirRangeAreReplacedAtStart) {
    {
        platform::ProfileFile file(program.file("DERUDUZI.dll"));
        const std::pair<const char*, const char*> keys[] = {
            {"FUNCTION3", "1"},
            {"STARTTIME-3", "99999999999999999999"},
            {"ENDTIME1-3", "100"},
            {"ENDTIME2-3", "17"},
            {"FUNCTION2", "3"},
            {"STARTTIME-2", "25"},
            {"ENDTIME1-2", "-1"},
            {"ENDTIME2-2", "99"},
            {"FUNCTION4", "2"},
            {"STARTTIME-4", "24"},
            {"ENDTIME1-4", "0"},
            {"ENDTIME2-4", "100"},
            {"STARTTIME-5", "123456789012345678901234567890"},
        };
        for (const auto& [key, value] : keys) {
            file.WriteString("CH1", key, value);
        }
    }
    auto dialog = Start();
    const auto& week = dialog->m_options.channel[1].reservations;
    EXPECT_EQ(week[kTuesday].function, dvr::kReservedRecording);
    EXPECT_EQ(week[kTuesday].start, dvr::kNotReserved);
    EXPECT_EQ(week[kTuesday].endSameDay, 17);
    EXPECT_EQ(week[2].function, dvr::kNotReserved);
    EXPECT_EQ(week[2].start, dvr::kNotReserved);
    EXPECT_EQ(week[2].endOverMidnight, dvr::kNotReserved);
    EXPECT_EQ(week[2].endSameDay, dvr::kNotReserved);
    EXPECT_EQ(week[4].function, dvr::kReservedMotionRecording);
    EXPECT_EQ(week[4].start, 24);
    EXPECT_EQ(week[4].endOverMidnight, 0);
    const std::string log = Log();
    for (const char* line :
         {"[CH1] STARTTIME-3=99999999999999999999 -> 100", "[CH1] FUNCTION2=3 -> 100",
          "[CH1] STARTTIME-2=25 -> 100", "[CH1] ENDTIME1-2=-1 -> 100", "[CH1] ENDTIME2-2=99 -> 100",
          "[CH1] STARTTIME-5=123456789012345678901234567890 -> 100"}) {
        EXPECT_NE(log.find(std::string("SYS- Setting out of range replaced: ") + line + "\r\n"),
                  std::string::npos)
            << line << "\n"
            << log;
    }
    EXPECT_EQ(log.find("[CH1] FUNCTION3"), std::string::npos) << log;
    EXPECT_EQ(log.find("-4="), std::string::npos) << log;

    // REC on the Tuesday: no reservation is waiting, so no notice; the clock starts nothing.
    dialog->OnRecord();
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    dialog->OnRecord();
    TickAt(*dialog, 5, 8, 0, 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kNotReserved);
}

// The user stops the reserved recording early and starts it again by hand: the end hour leaves
// the user's recording alone, but the reservation is over and starts again the next day.
TEST_F(ScheduleWindowTest, TheEndHourEndsTheReservationWhateverTheUserDid) {
    Reserve(kTuesday, 8, 9, dvr::kReservedMotionRecording);
    Reserve(kTuesday + 1, 8, 9, dvr::kReservedMotion);
    auto dialog = Start();
    TickAt(*dialog, 5, 7, 59, 59);
    TickAt(*dialog, 5, 8, 0, 0);
    ASSERT_EQ(dialog->m_channels.motionDuringRecording[1], 1);
    ASSERT_EQ(dialog->m_channels.recording[1], 1);

    dialog->OnRecordMotion();  // the user ends the combined mode...
    dialog->OnRecord();        // ...and records on their own
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    TickAt(*dialog, 5, 9, 0, 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kNotReserved);

    TickAt(*dialog, 6, 8, 0, 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 1);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kReservedMotion);
    dialog->close();
}

// The camera fails while the reservation records: the reservation still ends at its end hour,
// so the next day's starts again once the camera is back on.
TEST_F(ScheduleWindowTest, AReservationEndsWhileTheCameraIsOff) {
    Reserve(kTuesday, 8, 9, dvr::kReservedRecording);
    Reserve(kTuesday + 1, 8, 9, dvr::kReservedRecording);
    auto dialog = Start();
    TickAt(*dialog, 5, 7, 59, 59);
    TickAt(*dialog, 5, 8, 0, 0);
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    dialog->ShutDownChannel(1);  // what a failed camera comes to
    ASSERT_EQ(dialog->m_channels.cameraOn[1], 0);
    TickAt(*dialog, 5, 9, 0, 0);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kNotReserved);
    EXPECT_NE(Log().find("112024-03-05 09:00:00:CH1- Stop predefing the time\r\n"),
              std::string::npos);

    dialog->OnCameraOn();
    TickAt(*dialog, 6, 8, 0, 0);
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kReservedRecording);
    dialog->CloseInOrder();
}

// SAVE on a channel the reservation records on asks first: No keeps the recording and the
// reservation, Yes stops the recording and hands the channel back to the user.
TEST_F(ScheduleWindowTest, StoppingAReservedRecordingAsksFirst) {
    Reserve(kTuesday, 8, 9, dvr::kReservedRecording);
    auto dialog = Start();
    TickAt(*dialog, 5, 7, 59, 59);
    TickAt(*dialog, 5, 8, 0, 0);
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    boxes.clear();
    dialog->OnRecord();  // the answerer says OK, which is no Yes
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Currently, pre-defining function is working.\nDo you want to exit the function?");
    EXPECT_EQ(boxes[0].buttons, platform::MB_YESNO);
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kReservedRecording);

    platform::ScopedMessageBoxAnswerer yes(
        [](const platform::MessageBoxCall&) { return platform::IDYES; });
    dialog->OnRecord();
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    EXPECT_EQ(dialog->Schedule().running[1], dvr::kNotReserved);
    dialog->CloseInOrder();
}

// The clean-up started by the clock deletes the old hour folders of a short record drive on its
// worker, keeps LOG and the current hour, and says so in the log and the list.
TEST_F(ScheduleWindowTest, TheClockStartsTheCleanUpOfAShortDrive) {
    const std::string root = program.str() + "/Media_Data";
    for (const char* old : {"2024030401", "2024030502"}) {
        fs::create_directories(root + "/" + old + "/CH1");
        testing_support::WriteFileBytes(root + "/" + old + "/CH1/a.VEXO", "x");
    }
    fs::create_directories(root + "/2024030508/CH1");
    auto dialog = Start();
    storage.freeBytes = uint64_t(5) * 102'400'000;  // 50 units, below 100 x HDD 1
    TickAt(*dialog, 5, 8, 2, 59);
    EXPECT_FALSE(dialog->DiskCleanupRunning());
    TickAt(*dialog, 5, 8, 3, 0);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const auto& lines = dialog->EventLines().Lines();
            return std::find(lines.begin(), lines.end(), " HDD") != lines.end() &&
                   !dialog->DiskCleanupRunning();
        },
        5000));
    EXPECT_FALSE(fs::exists(root + "/2024030401"));
    EXPECT_FALSE(fs::exists(root + "/2024030502"));
    EXPECT_TRUE(fs::exists(root + "/2024030508"));
    EXPECT_TRUE(fs::exists(root + "/LOG"));
    EXPECT_NE(Log().find("082024-03-05 08:03:00:SYS- default video auto-deletion\r\n"),
              std::string::npos)
        << Log();
    const auto& lines = dialog->EventLines().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), " default video auto-deletion"), lines.end());
    dialog->close();
}

}  // namespace
