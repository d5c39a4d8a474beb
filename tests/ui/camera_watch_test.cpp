// The camera watch of the main window against synthetic cameras that hang.
#include <QAbstractButton>
#include <QLabel>

#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/skin_button.h"
#include "platform/profile_file.h"
#include "platform/timer_host.h"
#include "platform/ui/tray_icon.h"
#include "tests/ui/alarm_window_fixture.h"

namespace {

using alarm_testing::AlarmWindowTest;

const std::string kTroubleLine =
    "05"
    "2024-03-05 14:07:09:CH1-Camera trouble is occurred.\r\n";

TEST_F(AlarmWindowTest, ACameraThatStopsDeliveringIsMarkedFailedAndAlerted) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    testing_support::ScopedEnv stall("NORVI_SYNTHETIC_MOTION", "1:stall:0.5-");
    auto dialog = Start("[CH1MOTION]\r\nSOUND=1\r\n");
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    EXPECT_TRUE(dialog->Timers().IsSet(dvr::IDT_CAMERA_WATCH));
    dialog->OnSmall();  // the docked strip shows no caption: a notice tells
    ASSERT_EQ(dialog->m_screen.dockedStrip, 1);

    // Frames come: the watch finds the camera alive.
    dialog->m_channels.frameSinceWatch[1] = 0;
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_channels.frameSinceWatch[1] != 0; }, 5));
    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 1);
    EXPECT_FALSE(Logged("Camera trouble"));

    // Then the camera hangs.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    dialog->m_channels.frameSinceWatch[1] = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(dialog->m_channels.frameSinceWatch[1], 0);
    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);
    EXPECT_TRUE(Logged(kTroubleLine));
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 0);
    EXPECT_EQ(dialog->m_channels.devicePresent[1], 0);
    EXPECT_EQ(platform::ProfileFile(program.file("DERUDUZI.dll")).Find("CAMAREA", "CAM1"), "0");
    EXPECT_EQ(dialog->m_pendingNotice, "14:07:09 Ch1\nCamera trouble is occurred.");
    // The camera-trouble alert: the channel's alarm sound.
    EXPECT_EQ(sound->Calls(), std::vector<std::string>{"play " + SirenPath() + " loop"});
    EXPECT_TRUE(dialog->Timers().IsSet(dvr::IDT_CAMERA_WATCH));
    EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_STATUS_LABEL1))->text(), "error");
}

// A 640x480 camera is started once more and what ran on it runs again; when it stays silent
// after that, it is handled as failed instead of being restarted again and again.
TEST_F(AlarmWindowTest, ALargeCameraIsRestartedOnceThenMarkedFailed) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    testing_support::ScopedEnv stall("NORVI_SYNTHETIC_MOTION", "1:stall:0-");
    auto dialog = Start("[CH1]\r\nRESOLUTION=2\r\n");
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->StartMotionDetection(1);
    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);  // the frame ON counted
    EXPECT_FALSE(Logged("Camera trouble"));

    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);
    EXPECT_EQ(testing_support::CountOf(Log(), "Camera trouble is occurred."), 1);
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 1);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 1);  // running again
    EXPECT_EQ(testing_support::CountOf(Log(), "Motion detection start."), 2);
    // Restarted at its own size through the capture size change.
    EXPECT_EQ(
        testing_support::CountOf(Log(), ":CH1-Changing auto-screen quality:High Resolution\r\n"),
        1);
    EXPECT_EQ(dialog->m_channels.captureWidth[1], 640);

    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);
    EXPECT_EQ(testing_support::CountOf(Log(), "Camera trouble is occurred."), 2);
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 0);
    EXPECT_EQ(dialog->m_channels.motionOn[1], 0);
}

// A notification area that is always there and keeps the tip it was last given.
class TipTray : public platform::TrayIcon {
public:
    bool Available() const override { return true; }
    void Show(const QIcon&, const QString& tip) override {
        visible_ = true;
        tip_ = tip;
    }
    void Hide() override { visible_ = false; }
    bool Visible() const override { return visible_; }
    QString Tip() const override { return tip_; }

private:
    bool visible_ = false;
    QString tip_;
};

// The watch's look clears only its own mark, so REC pressed at any moment of the watch's
// period on a camera that shows pictures records: right after the look, before the next frame
// has come, too. A refusal box would also swallow the user's next clicks.
TEST_F(AlarmWindowTest, RecordOnALiveCameraIsTakenAtEveryPhaseOfTheWatch) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    auto dialog = Start("");
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    auto* rec = qobject_cast<QAbstractButton*>(dialog->Control(dvr::IDC_RECORD));
    ASSERT_NE(rec, nullptr);
    for (const int afterLookMs : {0, 5, 40, 150}) {
        SCOPED_TRACE(testing_support::Numbered("ms after the look: ", afterLookMs));
        ASSERT_TRUE(PumpUntil([&] { return dialog->m_channels.frameSinceWatch[1] != 0; }, 5));
        dialog->OnTimer(dvr::IDT_CAMERA_WATCH);
        ASSERT_EQ(dialog->m_channels.cameraOn[1], 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterLookMs));
        emit rec->clicked();
        EXPECT_EQ(dialog->m_channels.recording[1], 1);
        emit rec->clicked();
        EXPECT_EQ(dialog->m_channels.recording[1], 0);
    }
    for (const auto& box : boxes) {
        EXPECT_NE(box.caption, "Connect") << box.text;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Logged("Camera trouble"));
}

// A camera that fails while the window is in the notification area: the icon's tip says so.
TEST_F(AlarmWindowTest, CameraTroubleRenewsTheTrayTip) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    testing_support::ScopedEnv stall("NORVI_SYNTHETIC_MOTION", "1:stall:0-");
    TipTray* tray = nullptr;
    platform::ScopedTrayIconFactory trays{[&tray](QObject*) {
        auto icon = std::make_unique<TipTray>();
        tray = icon.get();
        return icon;
    }};
    auto dialog = Start("");
    for (int ch : {1, 2}) {
        dialog->OnChannel(ch);
        dialog->OnCameraOn();
    }
    dialog->OnTrayButton();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->Tip().toStdString(), "VEXO DVR\nCH1 : ON\nCH2 : ON\nCH3 : error\nCH4 : error");
    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);  // the frames of ON counted
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_channels.frameSinceWatch[2] != 0; }, 5));
    dialog->OnTimer(dvr::IDT_CAMERA_WATCH);  // channel 1 sent nothing since
    ASSERT_EQ(dialog->m_channels.cameraOn[1], 0);
    EXPECT_TRUE(tray->Visible());
    EXPECT_EQ(tray->Tip().toStdString(),
              "VEXO DVR\nCH1 : error\nCH2 : ON\nCH3 : error\nCH4 : error");
    dialog->OnTrayCommand(dvr::ID_TRAY_OPEN);
}

}  // namespace
