// The settings program's OK reaches the running recorder over the real window socket: the
// recorder's motion area, thresholds and alert options change at once, the change is logged,
// and the alarm controls follow. The settings are written by the settings program's own rules.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "dvr/core/control_ids.h"
#include "dvr/core/program_names.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/mobile_server.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/skin_button.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/timer_host.h"
#include "platform/window_directory.h"
#include "settings_app/reload_request.h"
#include "settings_app/settings_editor.h"
#include "tests/support/event_pump.h"
#include "tests/support/loopback_client.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace {

using namespace std::chrono_literals;

template <typename T>
T Pump(std::future<T>& future) {
    while (future.wait_for(5ms) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return future.get();
}

class SettingsReloadWindow : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // The recorder in `folder`, on this test's clock, signed in at once.
    dvr::DvrEnvironment EnvironmentIn(const testing_support::TempDir& folder) {
        dvr::DvrEnvironment made{folder.str() + "/", platform::RegistryStore(folder.file("r.ini"))};
        made.clock = &clock;
        made.askPassword = [] { return std::optional<std::string>("plumo"); };
        return made;
    }
    // The remote servers of `recorder` on free loopback ports.
    static void ServeOnLoopback(dvr::DvrEnvironment& recorder) {
        recorder.remotePorts.mobile = 0;
        recorder.remotePorts.web = 0;
        recorder.remotePorts.status = 0;
        recorder.remotePorts.address = "127.0.0.1";
    }
    // What the settings program does on OK, from its own thread as from its own process.
    trendlomark::ReloadResult PressOk() {
        auto sent =
            std::async(std::launch::async, [] { return trendlomark::RequestRecorderReload(); });
        return Pump(sent);
    }
    std::string Settings() const { return program.file("DERUDUZI.dll"); }
    // The settings program's editor on the file, as its pages use it; saved when it goes.
    template <typename Edit>
    void EditSettings(const Edit& edit) {
        trendlomark::SettingsWriter writer(Settings(), program.file("DERUDUZI2.dll"));
        trendlomark::ChannelMotionTable table = trendlomark::LoadChannelMotionTable(writer.File());
        trendlomark::SettingsEditor editor(writer, table);
        edit(editor);
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "2"};
    testing_support::TempDir program;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 6, 14, 10, 30, 5)};
    dvr::DvrEnvironment env = EnvironmentIn(program);
};

TEST_F(SettingsReloadWindow, OkOfTheSettingsProgramChangesTheRunningRecorderAtOnce) {
    dvr::CDvrMainDlg dialog(std::move(env));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(2);
    dialog.OnCameraOn();
    ASSERT_EQ(dialog.m_channels.cameraOn[2], 1);
    dialog.OnMotion();
    ASSERT_FALSE(dialog.m_options.channel[2].hasArea);

    // The user draws channel 2's area, turns its alarm on and picks a sensitivity.
    {
        trendlomark::SettingsWriter writer(Settings(), program.file("DERUDUZI2.dll"));
        trendlomark::ChannelMotionTable table = trendlomark::LoadChannelMotionTable(writer.File());
        trendlomark::SettingsEditor editor(writer, table);
        ASSERT_TRUE(editor.SaveArea(2, {40, 30, 200, 150}));
        editor.SetAlarm(2, true);
        editor.SetAutoSensitivity(2, false);
        editor.SetSensitivity(2, trendlomark::Sensitivity::VeryLow);
        editor.SetRepeatEntry(9);       // 05m
        editor.SetAlarmSoundPath("0");  // none chosen
    }
    const std::size_t linesBefore = dialog.EventLines().Lines().size();
    EXPECT_EQ(PressOk(), trendlomark::ReloadResult::Reloaded);

    const dvr::ChannelOptions& ch2 = dialog.m_options.channel[2];
    EXPECT_TRUE(ch2.hasArea);
    EXPECT_EQ(ch2.area.left, 40);
    EXPECT_EQ(ch2.area.bottom, 150);
    EXPECT_EQ(ch2.alarmSound, 1);
    // What the capture threads read: the published snapshot.
    EXPECT_TRUE(dialog.m_published.Current()->channel[2].hasArea);
    EXPECT_EQ(dialog.m_published.Current()->channel[2].area.right, 200);
    const dvr::MotionParameters detector = dialog.m_motionDetector.ChannelParameters(2);
    EXPECT_TRUE(detector.hasArea);
    EXPECT_EQ(detector.differenceThreshold, 40);
    EXPECT_EQ(detector.blockThreshold, 16);
    EXPECT_EQ(detector.area.firstColumn, 40);
    EXPECT_EQ(dialog.m_options.alarmSoundSeconds, 300);
    EXPECT_EQ(dialog.m_options.alarmSoundFile, program.str() + "/sound/Siren1.wav");
    // The change is on the list and in the day's log, under the clock's time.
    const auto& lines = dialog.EventLines().Lines();
    ASSERT_GT(lines.size(), linesBefore);
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("10:30:05 Ch2"), std::string::npos) << all;
    EXPECT_NE(all.find(" Setting surveillance area"), std::string::npos) << all;
    const std::string log = testing_support::ReadFileBytes(program.file("LOG/20260614.dat"));
    EXPECT_NE(log.find("122026-06-14 10:30:05:CH2- Setting surveillance area"), std::string::npos)
        << log;
    // An alert is on for a live camera: the alarm is armed, its stop button shown.
    EXPECT_EQ(dialog.m_alarm.armed, 1);
    EXPECT_FALSE(dialog.Control(dvr::IDC_ALARM_STOP)->isHidden());
    EXPECT_TRUE(dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden());

    // Reset and every alert off: the area is lifted and the restart control blinks.
    {
        trendlomark::SettingsWriter writer(Settings(), program.file("DERUDUZI2.dll"));
        trendlomark::ChannelMotionTable table = trendlomark::LoadChannelMotionTable(writer.File());
        trendlomark::SettingsEditor editor(writer, table);
        editor.ResetArea(2);
        editor.SetAlarm(2, false);
    }
    EXPECT_EQ(PressOk(), trendlomark::ReloadResult::Reloaded);
    EXPECT_FALSE(dialog.m_options.channel[2].hasArea);
    EXPECT_FALSE(dialog.m_motionDetector.ChannelParameters(2).hasArea);
    EXPECT_FALSE(dialog.m_published.Current()->channel[2].hasArea);
    bool unlocked = false;
    for (const std::string& line : dialog.EventLines().Lines()) {
        unlocked = unlocked || line.find(" Unlocking surveillance area") != std::string::npos;
    }
    EXPECT_TRUE(unlocked);
    EXPECT_EQ(dialog.m_alarm.armed, 0);
    EXPECT_EQ(dialog.m_alarm.blinking, 1);
    EXPECT_TRUE(dialog.Control(dvr::IDC_ALARM_STOP)->isHidden());
    EXPECT_FALSE(dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden());

    // Any other request only repaints.
    platform::ProfileFile(Settings()).WriteString("CH2MOTION", "SOUND", "1");
    auto other = std::async(std::launch::async, [] {
        return platform::WindowDirectory::SendCopyData(dvr::kMainCaption, 7, QByteArray());
    });
    EXPECT_EQ(Pump(other), false);
    EXPECT_EQ(dialog.m_options.channel[2].alarmSound, 0);
    EXPECT_TRUE(boxes.empty());
    dialog.close();
}

// A phone's suspension is a hold on the channel: a reload that finds every alert off keeps the
// stop control, and the phone's resume gives the options back. A reload that arms the alarm
// again drops what was suspended, so a later resume brings nothing back.
TEST_F(SettingsReloadWindow, PhoneSuspensionHoldsAcrossAReloadUntilAnAlertIsOnAgain) {
    platform::ProfileFile(Settings()).WriteString("CH1MOTION", "SOUND", "1");
    ServeOnLoopback(env);
    dvr::CDvrMainDlg dialog(std::move(env));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(1);
    dialog.OnCameraOn();
    dialog.StartRemoteServers();
    ASSERT_NE(dialog.Mobile(), nullptr);
    testing_support::LoopbackClient phone;
    ASSERT_TRUE(phone.Connect(dialog.Mobile()->Port()));
    const auto ask = [&phone](const std::string& command) {
        phone.Send(command);
        return phone.Receive(8, 2s).value_or("");
    };
    const auto pressOk = [this](bool alarm) {
        EditSettings([alarm](trendlomark::SettingsEditor& editor) { editor.SetAlarm(1, alarm); });
        EXPECT_EQ(PressOk(), trendlomark::ReloadResult::Reloaded);
    };

    struct Step {
        const char* name;
        std::function<void()> action;
        bool stopShown;  // else the restart control blinks
        int channelOneSound;
    };
    const Step steps[] = {
        {"phone suspends", [&] { EXPECT_EQ(ask("801"), "1024000\n"); }, true, 0},
        {"OK with every alert off: held", [&] { pressOk(false); }, true, 0},
        {"phone resumes", [&] { EXPECT_EQ(ask("800"), "1011000\n"); }, true, 1},
        {"phone suspends again", [&] { EXPECT_EQ(ask("801"), "1024000\n"); }, true, 0},
        {"OK with the alarm on", [&] { pressOk(true); }, true, 1},
        {"phone resumes: nothing held", [&] { EXPECT_EQ(ask("800"), "1001000\n"); }, true, 1},
        {"OK with every alert off, nothing held", [&] { pressOk(false); }, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        EXPECT_EQ(!dialog.Control(dvr::IDC_ALARM_STOP)->isHidden(), step.stopShown);
        EXPECT_EQ(dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden(), step.stopShown);
        EXPECT_EQ(dialog.m_alarm.armed, step.stopShown ? 1 : 0);
        EXPECT_EQ(dialog.m_options.channel[1].alarmSound, step.channelOneSound);
    }
    EXPECT_TRUE(boxes.empty());
    dialog.CloseInOrder();
}

// With two cameras, a reload that finds every alert off offers the restart control, and a click
// on it works: it brings back what the phone suspended, or offers the settings program when
// nothing was suspended. It never answers "Alert stops." for good.
TEST_F(SettingsReloadWindow, RestartControlAfterAReloadRestartsTheAlertsWithTwoCameras) {
    struct Row {
        const char* name;
        bool phoneSuspends;
        const char* box;      // what a click on the restart control says
        bool stopShownAfter;  // the alerts came back, the stop button with them
        int channelOneSound;
    };
    const Row rows[] = {
        {"phone suspended channel 1", true, "Alert delay function is not set. So alert at once.",
         true, 1},
        {"nothing suspended", false, "Alert is not set.\n Would you like to set alert?", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::TempDir folder;
        platform::ProfileFile(folder.file("DERUDUZI.dll"))
            .WriteString("CH1MOTION", "SOUND", row.phoneSuspends ? "1" : "0");
        dvr::DvrEnvironment rowEnv = EnvironmentIn(folder);
        ServeOnLoopback(rowEnv);
        dvr::CDvrMainDlg dialog(std::move(rowEnv));
        ASSERT_TRUE(dialog.OnInitDialog());
        for (int ch : {1, 2}) {
            dialog.OnChannel(ch);
            dialog.OnCameraOn();
        }
        dialog.StartRemoteServers();
        ASSERT_NE(dialog.Mobile(), nullptr);
        testing_support::LoopbackClient phone;
        ASSERT_TRUE(phone.Connect(dialog.Mobile()->Port()));
        if (row.phoneSuspends) {
            phone.Send("801");
            EXPECT_EQ(phone.Receive(8, 2s).value_or(""), "1024400\n");
            ASSERT_EQ(dialog.m_options.channel[1].alarmSound, 0);
        }
        // Alarm, then OK in the settings program without a change: channel 2 has no alert.
        EXPECT_EQ(PressOk(), trendlomark::ReloadResult::Reloaded);
        ASSERT_FALSE(dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden());
        EXPECT_TRUE(dialog.Control(dvr::IDC_ALARM_STOP)->isHidden());

        answer = platform::IDNO;  // the settings program is not started again
        for (int click = 0; click < 2 && !dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden();
             ++click) {
            boxes.clear();
            emit static_cast<dvr::CSkinButton*>(dialog.Control(dvr::IDC_ALARM_RESTART))->clicked();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, row.box);
            // What the click armed (the alerts' return) has run before the next click.
            ASSERT_TRUE(testing_support::PumpUntil(
                [&] { return !dialog.Timers().IsSet(dvr::IDT_ALARM_CONTROLS); }, 10s));
        }
        EXPECT_EQ(!dialog.Control(dvr::IDC_ALARM_STOP)->isHidden(), row.stopShownAfter);
        EXPECT_EQ(dialog.Control(dvr::IDC_ALARM_RESTART)->isHidden(), row.stopShownAfter);
        EXPECT_EQ(dialog.m_options.channel[1].alarmSound, row.channelOneSound);
        EXPECT_EQ(platform::ProfileFile(folder.file("DERUDUZI.dll")).Find("CH1MOTION", "SOUND"),
                  std::to_string(row.channelOneSound));
        dialog.CloseInOrder();
    }
}

// The time between message alerts after an OK in the settings program is the one start-up
// takes: the interval chosen there ([SMSGAP] GAP, minutes) first. An interval the settings
// program never offers (1 to 30 minutes) counts as none, so [SMSREPEAT] REPEAT decides.
TEST_F(SettingsReloadWindow, AlertHoldOffAfterAReloadIsTheStartUpOne) {
    struct Row {
        const char* gap;     // nullptr: not written
        const char* repeat;  // [SMSREPEAT] REPEAT; nullptr: not written
        int seconds;
    };
    const Row rows[] = {
        {"5", nullptr, 300}, {"1", "30", 60},    {nullptr, "30", 30},
        {"0", nullptr, 1},   {"9999", "45", 45}, {"5x", nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gap != nullptr ? row.gap : "no GAP");
        testing_support::TempDir folder;
        platform::ProfileFile file(folder.file("DERUDUZI.dll"));
        if (row.gap != nullptr) {
            file.WriteString("SMSGAP", "GAP", row.gap);
        }
        if (row.repeat != nullptr) {
            file.WriteString("SMSREPEAT", "REPEAT", row.repeat);
        }
        dvr::DvrEnvironment rowEnv{folder.str() + "/",
                                   platform::RegistryStore(folder.file("r.ini"))};
        rowEnv.clock = &clock;
        rowEnv.askPassword = [] { return std::optional<std::string>("plumo"); };
        dvr::CDvrMainDlg dialog(std::move(rowEnv));
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_EQ(dialog.m_options.alertHoldOffSeconds, row.seconds);
        EXPECT_EQ(PressOk(), trendlomark::ReloadResult::Reloaded);
        EXPECT_EQ(dialog.m_options.alertHoldOffSeconds, row.seconds);
        dialog.CloseInOrder();
    }
}

}  // namespace
