// The main window as its users see it, with synthetic cameras: cameras on and off, recording,
// motion detection and the combined mode, the enlarged view and the docked strip. Each layout
// is written as a PNG under <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dvr/core/context_menu.h"
#include "dvr/core/control_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/main_window_layout.h"
#include "platform/message_box.h"
#include "platform/power.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/open_notices.h"

namespace {

// Each test builds one dialog from `env` and moves `env` into it, so the fixture's `env` is spent
// once the dialog exists. Members are built in declaration order, which is why `program` comes
// before the `env` that takes its path and its r.ini file.
class MainWindowTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // The constructor body runs after every member exists, so `env` can point at the fixture's
    // clock. That clock outlives any dialog built in a test body. The password callback always
    // answers "plumo", which the unlock in the lock test relies on.
    MainWindowTest() {
        env.clock = &clock;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
    }
    // Motion seen while a channel is enlarged or docked shows a notice that outlives the test.
    void TearDown() override { ui_testing::CloseOpenNotices(); }
    // Runs the event loop for at least the given wall time, sleeping 10 ms between passes, so
    // timers and repaints queued by the dialog get delivered; Pump(300) makes about 30 passes. It
    // waits on real time; the manual clock does not move.
    void Pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The 300 ms pump first lets the panes draw frames before the grab. mkpath also succeeds when
    // the folder already exists. A failed save is only an EXPECT, so the layout checks after it
    // still run.
    void Shoot(dvr::CDvrMainDlg& dialog, const char* name) {
        Pump(300);
        const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(dialog.grab().save(folder + "/" + name + ".png"));
    }
    // The video of a channel takes the place of the pane control it is given.
    QRect PaneRect(int id) { return dialog->Control(id)->geometry(); }
    // Set by each test to its own stack dialog, and read only through PaneRect.
    dvr::CDvrMainDlg* dialog = nullptr;

    testing_support::ScopedEnglishTexts texts;
    // The scoped variable asks for four synthetic cameras and is set before any dialog is built in
    // a test body.
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "4"};
    testing_support::TempDir program;
    // The manual clock starts at a fixed local time and moves only when advanced. Log lines
    // therefore carry exactly that time, and the log file's name follows its date.
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 6, 14, 10, 30, 0)};
    dvr::DvrEnvironment env{program.str() + "/", platform::RegistryStore(program.file("r.ini"))};
};

TEST_F(MainWindowTest, ModesAndLayoutsWithFourCameras) {
    dvr::CDvrMainDlg dialog(std::move(env));
    this->dialog = &dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    // Each camera turned on puts its pane over split pane ch - 1 past the first; channel 4 lands
    // on IDC_SPLIT_PANE1 + 3.
    for (int ch = 1; ch <= 4; ++ch) {
        dialog.OnChannel(ch);
        dialog.OnCameraOn();
        EXPECT_EQ(dialog.m_channels.cameraOn[ch], 1);
        EXPECT_EQ(dialog.Pane(ch)->geometry(), PaneRect(dvr::IDC_SPLIT_PANE1 + ch - 1));
    }
    dialog.OnChannel(1);
    dialog.OnRecord();
    dialog.OnChannel(2);
    dialog.OnMotion();
    dialog.OnChannel(3);
    // The combined mode on channel 3 sets both the motion-during-recording flag and the recording
    // flag, as the checks below require.
    dialog.OnRecordMotion();
    EXPECT_EQ(dialog.m_channels.recording[1], 1);
    EXPECT_EQ(dialog.m_channels.motionOn[2], 1);
    EXPECT_EQ(dialog.m_channels.motionDuringRecording[3], 1);
    EXPECT_EQ(dialog.m_channels.recording[3], 1);
    EXPECT_TRUE(boxes.empty());
    Shoot(dialog, "main_split");

    // The enlarged view of channel 2, and back.
    dialog.OnChannel(2);
    // The first call enlarges the selected channel 2 into the big pane. The others fill the small
    // panes in channel order, skipping 2: 1 goes to SMALL1, 3 to SMALL1 + 1, and 4 to SMALL1 + 2.
    dialog.ShowPanelControls();
    EXPECT_EQ(dialog.m_screen.enlarged[2], 1);
    EXPECT_EQ(dialog.Pane(2)->geometry(), PaneRect(dvr::IDC_BIG_PANE));
    EXPECT_EQ(dialog.Pane(1)->geometry(), PaneRect(dvr::IDC_SMALL_PANE1));
    EXPECT_EQ(dialog.Pane(3)->geometry(), PaneRect(dvr::IDC_SMALL_PANE1 + 1));
    EXPECT_EQ(dialog.Pane(4)->geometry(), PaneRect(dvr::IDC_SMALL_PANE1 + 2));
    EXPECT_TRUE(dialog.Control(dvr::IDC_EVENT_LIST)->isHidden());
    const int nameLabels[] = {dvr::IDC_NAME_LABEL1, dvr::IDC_NAME_LABEL2, dvr::IDC_NAME_LABEL3,
                              dvr::IDC_NAME_LABEL4};
    for (int ch = 1; ch <= 4; ++ch) {
        // Only channel 2's name label may be visible; streaming ch names the channel whose check
        // fails.
        EXPECT_EQ(dialog.Control(nameLabels[ch - 1])->isVisible(), ch == 2) << ch;
    }
    dialog.InitControlColors();  // names written again meanwhile (a settings reload)
    // The same check after the reload shows that writing the names again leaves the hidden labels
    // hidden.
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.Control(nameLabels[ch - 1])->isVisible(), ch == 2) << ch;
    }
    Shoot(dialog, "main_enlarged");
    dialog.OnSmall();  // refused while enlarged
    // The refusal is the first box of the whole test, so it sits at index 0.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Channel enlargement is on.\nFirst stop currently-working channel enlargement.");
    // The second call ends the enlargement: channel 2 goes back to SPLIT_PANE1 + 1 and all four
    // names show again.
    dialog.ShowPanelControls();
    EXPECT_EQ(dialog.m_screen.enlarged[2], 0);
    EXPECT_EQ(dialog.Pane(2)->geometry(), PaneRect(dvr::IDC_SPLIT_PANE1 + 1));
    for (int id : nameLabels) {
        EXPECT_TRUE(dialog.Control(id)->isVisible()) << id;
    }

    // The docked strip, and back.
    dialog.OnSmall();
    // Docking narrows the window to kDockedStripWidth and moves pane ch to STRIP_PANE1 + ch - 1.
    EXPECT_EQ(dialog.m_screen.dockedStrip, 1);
    EXPECT_EQ(dialog.width(), dvr::kDockedStripWidth);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.Pane(ch)->geometry(), PaneRect(dvr::IDC_STRIP_PANE1 + ch - 1));
    }
    Shoot(dialog, "main_docked");
    // Leaving the strip restores the full layout size.
    dialog.OnLarge();
    EXPECT_EQ(dialog.m_screen.dockedStrip, 0);
    EXPECT_EQ(dialog.size(), QSize(dvr::kMainLayoutWidth, dvr::kMainLayoutHeight));

    // Everything off again, channel by channel.
    dialog.OnChannel(3);
    // Each mode is given its command again on the channel that set it, newest first, before the
    // cameras go off.
    dialog.OnRecordMotion();
    dialog.OnChannel(2);
    dialog.OnMotion();
    dialog.OnChannel(1);
    dialog.OnRecord();
    for (int ch = 1; ch <= 4; ++ch) {
        dialog.OnChannel(ch);
        dialog.OnCameraOff();
        EXPECT_EQ(dialog.m_channels.cameraOn[ch], 0);
    }
    // Still one box: only the refused OnSmall produced one.
    EXPECT_EQ(boxes.size(), 1u);
    Shoot(dialog, "main_all_off");
    dialog.CloseInOrder();
}

TEST_F(MainWindowTest, MenuCommandsForAllChannels) {
    std::vector<platform::MessageBoxCall> questions;
    // Every question is recorded and answered yes, so all-channel commands go ahead. The test
    // expects these answered questions to stay apart from `boxes`.
    platform::ScopedMessageBoxAnswerer yes([&](const platform::MessageBoxCall& call) {
        questions.push_back(call);
        return platform::IDYES;
    });
    std::vector<int> pauses;
    // The pause callback is replaced before `env` is moved, so the dialog's requested pause
    // lengths are collected here.
    env.pause = [&pauses](int ms) { pauses.push_back(ms); };
    dvr::CDvrMainDlg dialog(std::move(env));
    this->dialog = &dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(2);
    // Turning every camera on asks nothing, as the empty `questions` check confirms.
    dialog.OnMenuCommand(dvr::ID_POPUP_CAMERA_ON);  // every camera on
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.m_channels.cameraOn[ch], 1) << ch;
    }
    EXPECT_TRUE(questions.empty());
    dialog.OnMenuCommand(dvr::ID_POPUP_RECORD_ALL);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.m_channels.recording[ch], 1) << ch;
    }
    // Each channel acted on becomes the selected one in turn, with a pause after it.
    EXPECT_EQ(dialog.m_screen.selectedChannel, 4);
    // Four channels with 200 ms each give {200, 200, 200, 200}.
    EXPECT_EQ(pauses, std::vector<int>(4, 200));
    dialog.OnMenuCommand(dvr::ID_POPUP_STOP_RECORD_ALL);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.m_channels.recording[ch], 0) << ch;
    }
    // Exactly two questions: one for starting recording on all channels and one for stopping it.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].caption, "all channel recording start");
    EXPECT_EQ(questions[1].caption, "all channels recording stop");
    EXPECT_EQ(questions[1].buttons, platform::MB_YESNO);
    EXPECT_EQ(questions[1].icon, platform::MB_ICONQUESTION);
    EXPECT_TRUE(boxes.empty());
    dialog.CloseInOrder();
}

TEST_F(MainWindowTest, TrayExitClosesEveryFileAndLogsTheExitLast) {
    std::vector<std::string> answers;
    platform::ScopedMessageBoxAnswerer yes([&](const platform::MessageBoxCall& call) {
        answers.push_back(call.text);
        return platform::IDYES;
    });
    dvr::CDvrMainDlg dialog(std::move(env));
    this->dialog = &dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    dialog.OnChannel(1);
    dialog.OnMenuCommand(dvr::ID_POPUP_CAMERA_ON);
    dialog.OnMenuCommand(dvr::ID_POPUP_RECORD_ALL);
    // Two seconds of real time let each recording collect frames; at least three per file are
    // expected below.
    Pump(2000);
    dialog.OnTrayCommand(dvr::ID_TRAY_EXIT);
    ASSERT_EQ(answers.size(), 2u);  // the all-channel question, then the exit's
    EXPECT_EQ(answers[1], "Do you want to exit VEXO DVR?");
    EXPECT_FALSE(dialog.isVisible());

    std::vector<std::string> files;
    // Counts regular files anywhere under Media_Data. Four recording channels give four files.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(program.str() + "/Media_Data")) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& file : files) {
        EXPECT_EQ(file.substr(file.size() - 6), "S.VEXO") << file;
        EXPECT_GE(avi_testing::DecodeFile(file).frames.size(), 3u) << file;
    }
    // The log file is named after the manual clock's date.
    const std::string log = testing_support::ReadFileBytes(program.str() + "/LOG/20260614.dat");
    for (int ch = 1; ch <= 4; ++ch) {
        // Builds ":CHn-Video recording stop\r\n", for example ":CH3-Video recording stop\r\n" on
        // the third pass.
        std::string line = ":CH";
        line += std::to_string(ch);
        line += "-Video recording stop\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << ch;
    }
    // The clock never advances, so the exit line carries its start time. The ASSERT_GE keeps
    // substr inside the string.
    const std::string last = "122026-06-14 10:30:00:SYS- program exit\r\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(MainWindowTest, ScheduledExitClosesAndPowersOff) {
    int powerOffs = 0;
    // Counts each power-off request. The comma expression increments the counter, then returns
    // true.
    platform::ScopedPowerOff fake([&] { return ++powerOffs, true; });
    // The settings file is written before the dialog is built, and its close time equals the
    // clock's start time.
    testing_support::WriteFileBytes(program.str() + "/DERUDUZI.dll",
                                    "[OPTION]\r\nCloseHour=10\r\nCloseMin=30\r\n");
    dvr::CDvrMainDlg dialog(std::move(env));
    this->dialog = &dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    dialog.OnClockTick();  // 10:30:00, the exit time
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(powerOffs, 1);
    const std::string log = testing_support::ReadFileBytes(program.str() + "/LOG/20260614.dat");
    // A SYS line stamped with the clock's time must appear in the log.
    EXPECT_NE(log.find("112026-06-14 10:30:00:SYS-"), std::string::npos);
}

TEST_F(MainWindowTest, LockRefusesCommandsUntilThePasswordAndRotationWalksTheChannels) {
    dvr::CDvrMainDlg dialog(std::move(env));
    this->dialog = &dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(1);
    dialog.OnMenuCommand(dvr::ID_POPUP_CAMERA_ON);

    dialog.OnLock();
    // While locked, OnRecord raises one box captioned "Program locking." and channel 1 stays
    // unrecorded.
    EXPECT_EQ(dialog.m_lock.locked, 1);
    dialog.OnRecord();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Program locking.");
    EXPECT_EQ(dialog.m_channels.recording[1], 0);
    dialog.OnUnlock();  // the password is "plumo" in this environment
    EXPECT_EQ(dialog.m_lock.locked, 0);

    // Cleared so that the rotation announcement is counted from zero.
    boxes.clear();
    dialog.OnRotation();
    EXPECT_EQ(dialog.m_screen.rotationOn, 1);
    EXPECT_EQ(dialog.m_screen.enlarged[1], 1);
    ASSERT_EQ(boxes.size(), 1u);  // the rotation interval is announced
    // One rotation step moves the enlargement from channel 1 to channel 2, into the big pane.
    dialog.RotateChannel();
    EXPECT_EQ(dialog.m_screen.enlarged[1], 0);
    EXPECT_EQ(dialog.m_screen.enlarged[2], 1);
    EXPECT_EQ(dialog.Pane(2)->geometry(), PaneRect(dvr::IDC_BIG_PANE));
    dialog.OnRotation();
    EXPECT_EQ(dialog.m_screen.rotationOn, 0);

    // Full screen from the menu; any key brings the pane back.
    dialog.OnChannel(3);
    // Full screen acts on the selected channel 3 and lifts its pane out as a top-level window.
    dialog.OnMenuCommand(dvr::ID_POPUP_FULL_SCREEN);
    EXPECT_EQ(dialog.FullScreenChannel(), 3);
    EXPECT_TRUE(dialog.Pane(3)->isWindow());
    // Leaving full screen puts the pane back as a child over SPLIT_PANE1 + 2. No channel is left
    // enlarged after the rotation that stopped earlier.
    dialog.LeaveFullScreen();
    EXPECT_EQ(dialog.FullScreenChannel(), 0);
    EXPECT_FALSE(dialog.Pane(3)->isWindow());
    EXPECT_EQ(dialog.Pane(3)->geometry(), PaneRect(dvr::IDC_SPLIT_PANE1 + 2));
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog.m_screen.enlarged[ch], 0);
    }
    dialog.CloseInOrder();
}

}  // namespace
