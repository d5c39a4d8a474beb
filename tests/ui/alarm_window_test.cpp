// The alarm in the main window: motion on a synthetic camera sounds it, lights its picture and
// shows the notice; the stop button, the restart control, the pictures and the tray silence
// and bring it back; the clock's disk check raises the shortage.
#include <QAbstractButton>
#include <QApplication>

#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/popup_notify_wnd.h"
#include "dvr/shell/skin_button.h"
#include "platform/profile_file.h"
#include "platform/timer_host.h"
#include "tests/ui/alarm_window_fixture.h"
#include "tests/ui/screenshots.h"

namespace {

using alarm_testing::AlarmWindowTest;

std::vector<dvr::CPopupNotifyWnd*> Notices() {
    std::vector<dvr::CPopupNotifyWnd*> notices;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* notice = qobject_cast<dvr::CPopupNotifyWnd*>(widget)) {
            notices.push_back(notice);
        }
    }
    return notices;
}

std::vector<QString> NoticeTexts() {
    std::vector<QString> texts;
    for (dvr::CPopupNotifyWnd* notice : Notices()) {
        texts.push_back(notice->Text());
    }
    return texts;
}

// The lower part of the window: the channels' lower edge and the bottom bar with the alarm
// picture, the stop button and the restart control.
QRect BottomBar(dvr::CDvrMainDlg& dialog) {
    const int top = dialog.Control(dvr::IDC_ALARM_PICTURE)->geometry().top() - 60;
    return QRect(0, top, dialog.width(), dialog.height() - top);
}

TEST_F(AlarmWindowTest, MotionSoundsTheAlarmAndAlarmStopSilencesItUntilTheRestart) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    testing_support::ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "1:1-3");
    auto dialog = Start("[CH1MOTION]\r\nSOUND=1\r\n");
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->ShowPanelControls();  // enlarged: the captions are hidden, so a notice tells
    dialog->OnMotion();

    const std::string play = "play " + SirenPath() + " loop";
    ASSERT_TRUE(PumpUntil([&] { return !sound->Calls().empty(); }, 20));
    EXPECT_EQ(sound->Calls(), std::vector<std::string>{play});
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 1);
    EXPECT_FALSE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
    EXPECT_TRUE(Logged(":CH1-Motion is detected\r\n"));
    const QString notice = " [03/05 14:07:09] Ch1\nMotion is detected";
    EXPECT_TRUE(PumpUntil([&] { return !NoticeTexts().empty(); }, 5));
    EXPECT_EQ(NoticeTexts(), std::vector<QString>{notice});
    dialog->show();
    EXPECT_TRUE(testing_support::SaveGuidePicture(*dialog, "alarm_lit", BottomBar(*dialog)));
    // The notice rises into view; its picture is taken once it stands whole (100 pixels).
    EXPECT_TRUE(PumpUntil([&] { return Notices().front()->height() >= 100; }, 5));
    EXPECT_TRUE(testing_support::SaveGuidePicture(*Notices().front(), "alarm_notice"));

    // The stop button, after the password: silent, the options suspended, the restart shown.
    dialog->Button(dvr::IDC_ALARM_STOP)->click();
    EXPECT_EQ(sound->Calls().back(), "stop");
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
    EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
    EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_STOP)->isHidden());
    EXPECT_FALSE(dialog->Control(dvr::IDC_ALARM_RESTART)->isHidden());
    EXPECT_TRUE(testing_support::SaveGuidePicture(*dialog, "alarm_restart", BottomBar(*dialog)));
    EXPECT_EQ(platform::ProfileFile(program.file("DERUDUZI.dll")).Find("CH1MOTION", "SOUND"), "0");
    EXPECT_TRUE(Logged(":SYS- Alert stops.\r\n"));
    EXPECT_TRUE(boxes.empty());

    // The restart control with no delay set: at once.
    emit static_cast<dvr::CSkinButton*>(dialog->Control(dvr::IDC_ALARM_RESTART))->clicked();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Alert delay function is not set. So alert at once.");
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_alarm.stopped == 0; }, 5));
    EXPECT_EQ(dialog->m_options.channel[1].alarmSound, 1);
    EXPECT_EQ(platform::ProfileFile(program.file("DERUDUZI.dll")).Find("CH1MOTION", "SOUND"), "1");
    EXPECT_FALSE(dialog->Control(dvr::IDC_ALARM_STOP)->isHidden());
    EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_RESTART)->isHidden());
    dialog->OnMotion();  // off
    // A notice still on screen goes with its window: none is left for the next window.
    dialog.reset();
    EXPECT_TRUE(NoticeTexts().empty());
    EXPECT_EQ(dvr::CPopupNotifyWnd::OpenCount(), 0);
}

// The tray menu's Alert Stop is a command the lock refuses; a click on the lit alarm picture
// only silences the siren and does so while locked too.
// Channel 2's motion sounds the alarm; stopping channel 1's recording, or channel 3's motion
// detection during recording, silences it: the sound, its timer and the picture.
TEST_F(AlarmWindowTest, StoppingARecordingSilencesTheAlarm) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "3");
    testing_support::ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "1:none,3:none");
    auto dialog = Start("[CH2MOTION]\r\nSOUND=1\r\n[SOUNDREPEAT]\r\nREPEAT=05m\r\n");
    for (int ch = 1; ch <= 3; ++ch) {
        dialog->OnChannel(ch);
        dialog->OnCameraOn();
    }
    dialog->OnChannel(1);
    dialog->OnRecord();
    dialog->OnChannel(3);
    dialog->OnRecordMotion();
    dialog->OnChannel(2);
    dialog->OnMotion();
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_alarm.soundingChannel == 2; }, 20));

    struct Row {
        const char* name;
        int channel;
        void (dvr::CDvrMainDlg::*stop)();
        const char* logged;
    };
    const Row rows[] = {
        {"REC", 1, &dvr::CDvrMainDlg::OnRecord, ":CH1-Video recording stop\r\n"},
        {"M/R", 3, &dvr::CDvrMainDlg::OnRecordMotion,
         ":CH3-stop the motion detection during recording\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (dialog->m_alarm.soundingChannel == 0) {
            dialog->StartAlarmSound(2);  // the motion's hold-off keeps it from sounding again
        }
        ASSERT_TRUE(dialog->Timers().IsSet(dvr::IDT_ALARM_SOUND));
        ASSERT_FALSE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
        sound->Clear();
        dialog->OnChannel(row.channel);
        (dialog.get()->*row.stop)();
        EXPECT_EQ(dialog->m_channels.recording[row.channel], 0);
        EXPECT_TRUE(Logged(row.logged)) << Log();
        EXPECT_EQ(sound->Calls(), std::vector<std::string>{"stop"});
        EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
        EXPECT_FALSE(dialog->Timers().IsSet(dvr::IDT_ALARM_SOUND));
        EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
    }
    EXPECT_EQ(dialog->m_channels.motionOn[2], 1);  // channel 2 goes on detecting
    EXPECT_TRUE(boxes.empty());
    dialog->CloseInOrder();
}

TEST_F(AlarmWindowTest, PicturesAndTheTrayMenuSilenceTheAlarm) {
    auto dialog = Start("[SOUNDREPEAT]\r\nREPEAT=05m\r\n");
    dialog->StartAlarmSound(2);
    EXPECT_TRUE(dialog->Timers().IsSet(dvr::IDT_ALARM_SOUND));
    dialog->OnLock();
    dialog->OnTrayCommand(dvr::ID_TRAY_ALERT_STOP);
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Program locking.");
    emit static_cast<dvr::CSkinButton*>(dialog->Control(dvr::IDC_ALARM_PICTURE))->clicked();
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
    EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
    EXPECT_EQ(boxes.size(), 1u);
    dialog->m_lock.locked = 0;

    dialog->StartAlarmSound(2);

    dialog->OnTrayCommand(dvr::ID_TRAY_ALERT_STOP);
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
    EXPECT_FALSE(dialog->Timers().IsSet(dvr::IDT_ALARM_SOUND));
    EXPECT_EQ(sound->Calls().back(), "stop");

    dialog->StartAlarmSound(3);
    emit static_cast<dvr::CSkinButton*>(dialog->Control(dvr::IDC_ALARM_PICTURE))->clicked();
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
    EXPECT_TRUE(dialog->Control(dvr::IDC_ALARM_PICTURE)->isHidden());
    // The sound's own end.
    dialog->StartAlarmSound(4);
    dialog->OnTimer(dvr::IDT_ALARM_SOUND);
    EXPECT_EQ(dialog->m_alarm.soundingChannel, 0);
    EXPECT_EQ(sound->Calls(), (std::vector<std::string>{"play " + SirenPath() + " loop", "stop",
                                                        "play " + SirenPath() + " loop", "stop",
                                                        "play " + SirenPath() + " loop", "stop",
                                                        "play " + SirenPath() + " loop", "stop"}));
}

TEST_F(AlarmWindowTest, TheClockFindsAShortRecordDisk) {
    auto dialog = Start("");
    dialog->OnClockTick();  // the first tick only takes the time
    storage.freeBytes = 921'599'999;
    clock.Advance(60);
    dialog->OnClockTick();
    EXPECT_EQ(dialog->m_channels.recordDiskFull, 1);
    EXPECT_TRUE(
        Logged("12"
               "2024-03-05 14:08:09:SYS- default recording space shortage\r\n"));
    storage.freeBytes = 921'600'000;
    clock.Advance(60);
    dialog->OnClockTick();
    EXPECT_EQ(dialog->m_channels.recordDiskFull, 0);
}

}  // namespace
