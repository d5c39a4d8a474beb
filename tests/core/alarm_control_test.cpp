/*
 * Drives AlarmControl through a recording fake host, a fake sound player, a fixed manual clock and
 * a settings profile in a temporary folder. It then checks the alarm state, the channel options,
 * the keys stored in the profile, which controls are shown, the timers and the logged events. The
 * fixture arms the control when it is built. Single-scenario tests walk through sounding,
 * stopping, restarting and the alarm delay, while the table tests build fresh objects or reset the
 * fake for each row. Timers never fire on their own: a test calls the matching handler itself to
 * play the moment a timer falls due.
 */
#include "dvr/remote/alarm_control.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/timer_ids.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "tests/support/fake_sound_player.h"
#include "tests/support/test_support.h"

namespace {

using dvr::AlarmControl;

// One recorded LogEvent call; the last argument of LogEvent is not kept.
struct Event {
    int kind;
    int channel;
    std::string logText;
    std::string header;
};

// Records every call instead of drawing anything: shown flags and timer periods per id, logged
// events, message texts with their icons, and alerts per channel. The test sets answer, password
// and strip to steer what the control is told back.
class FakeAlarmHost : public dvr::AlarmHost {
public:
    void ShowControl(int id, bool shown) override { this->shown[id] = shown; }
    // Setting a timer again keeps one entry with the newest period. KillTimer removes the entry,
    // so Timer gives no value for a killed or never-set timer.
    void SetTimer(int id, int periodMs) override { timers[id] = periodMs; }
    void KillTimer(int id) override { timers.erase(id); }
    void LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                  const std::string&) override {
        events.push_back({kind, ch, logText, header});
    }
    int ShowMessage(const std::string& text, const std::string&, int, int icon) override {
        messages.push_back(text);
        icons.push_back(icon);
        return answer;
    }
    bool ConfirmUser() override {
        ++confirmations;
        return password;
    }
    void StartSettingsProgram() override { ++settingsStarts; }
    void SendMotionAlert(int ch) override { alerts.push_back(ch); }
    bool InDockedStrip() const override { return strip; }

    // An id never shown or hidden counts as hidden.
    bool Shown(int id) const {
        const auto it = shown.find(id);
        return it != shown.end() && it->second;
    }
    std::optional<int> Timer(int id) const {
        const auto it = timers.find(id);
        return it == timers.end() ? std::nullopt : std::optional<int>(it->second);
    }

    std::map<int, bool> shown;
    std::map<int, int> timers;
    std::vector<Event> events;
    std::vector<std::string> messages;
    std::vector<int> icons;
    std::vector<int> alerts;
    int answer = platform::IDYES;
    bool password = true;
    int confirmations = 0;
    int settingsStarts = 0;
    bool strip = false;
};

class AlarmControlTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the folder first, then the profile path taken inside
    // it, and the control last, from that path. The sound file is set after construction but
    // before any sound starts, and Arm leaves every test starting armed.
    AlarmControlTest()
        : settings(folder.file("DERUDUZI.dll")),
          control(dvr::AlarmControlState{alarm, options, channels}, host, sound, clock, settings) {
        options.alarmSoundFile = "/prog/sound/Siren1.wav";
        control.Arm();
    }

    // Only switches the listed channels' cameras on; it never switches any off.
    void Cameras(std::initializer_list<int> on) {
        for (int ch : on) {
            channels.cameraOn[ch] = 1;
        }
    }
    // Sets one channel's three alarm options (sound, text message, voice message), each as 1 or 0.
    void Options(int ch, int sound, int sms, int vms) {
        options.channel[ch].alarmSound = sound;
        options.channel[ch].sms = sms;
        options.channel[ch].vms = vms;
    }
    std::optional<std::string> Stored(const std::string& section, const std::string& key) const {
        return platform::ProfileFile(settings).Find(section, key);
    }
    // Writes the two [ALARMDELAY] keys the control reads. The gap is in seconds, so "30" shows up
    // as a 30000 ms timer. A soundIncluding of "2" lets the sound play during a delay, while "1"
    // holds it back.
    void SetDelay(const char* gap, const char* soundIncluding = "2") {
        platform::ProfileFile file(settings);
        file.WriteString("ALARMDELAY", "GAP", gap);
        file.WriteString("ALARMDELAY", "SOUND_INCLUDING", soundIncluding);
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir folder;
    std::string settings;
    dvr::AlarmState alarm;
    dvr::OperatingOptions options;
    dvr::ChannelState channels;
    // A fixed clock, so logged headers carry a known time stamp.
    platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9)};
    FakeAlarmHost host;
    testing_support::FakeSoundPlayer sound;
    AlarmControl control;
};

TEST_F(AlarmControlTest, SoundLoopsShowsThePictureAndEndsAfterItsLength) {
    options.alarmSoundSeconds = 30;
    control.StartAlarmSound(2);
    EXPECT_EQ(sound.Calls(), std::vector<std::string>{"play /prog/sound/Siren1.wav loop"});
    EXPECT_EQ(alarm.soundingChannel, 2);
    EXPECT_TRUE(host.Shown(dvr::IDC_ALARM_PICTURE));
    // 30 seconds of alarmSoundSeconds become a 30000 ms timer that ends the sound.
    EXPECT_EQ(host.Timer(dvr::IDT_ALARM_SOUND), 30000);

    control.OnMotionStopped(1);  // another channel's motion: the alarm goes on
    EXPECT_EQ(alarm.soundingChannel, 2);
    // Calling the handler plays the timer falling due: the sound stops, the picture hides and the
    // timer is killed.
    control.OnAlarmSoundTimer();
    EXPECT_EQ(sound.Calls().back(), "stop");
    EXPECT_EQ(alarm.soundingChannel, 0);
    EXPECT_FALSE(host.Shown(dvr::IDC_ALARM_PICTURE));
    EXPECT_FALSE(host.Timer(dvr::IDT_ALARM_SOUND));

    // Without a length the sound loops until stopped; in the docked strip its own picture.
    options.alarmSoundSeconds = 0;
    host.strip = true;
    control.StartAlarmSound(3);
    EXPECT_FALSE(host.Timer(dvr::IDT_ALARM_SOUND));
    EXPECT_TRUE(host.Shown(dvr::IDC_STRIP_ALARM_PICTURE));
    // Clicking the strip picture silences the alarm just as the timer does.
    control.OnAlarmPictureClicked(dvr::IDC_STRIP_ALARM_PICTURE);
    EXPECT_EQ(alarm.soundingChannel, 0);
    EXPECT_FALSE(host.Shown(dvr::IDC_STRIP_ALARM_PICTURE));
    // Clearing the call list lets the next check see that a click while silent plays nothing.
    sound.Clear();
    control.OnAlarmPictureClicked(dvr::IDC_ALARM_PICTURE);  // silent: nothing to do
    EXPECT_TRUE(sound.Calls().empty());

    control.StartAlarmSound(4);
    // Motion stopping on the sounding channel itself ends the alarm.
    control.OnMotionStopped(4);
    EXPECT_EQ(alarm.soundingChannel, 0);
}

// The stop button over the states it can meet.
TEST_F(AlarmControlTest, StopTable) {
    // The first fields set the scene and the rest are expected results. suspendedSound and
    // suspendedMessage record what the stop switched off, so a restart can bring it back. Per the
    // rows, a stopped text message gives 1 and a stopped voice message alone gives 2. Text plus
    // voice stops only the text.
    struct Row {
        const char* name;
        std::vector<int> cameras;
        std::array<int, 3> ch1;  // SOUND, SMS, VMS of channel 1
        bool alreadyStopped;
        bool password;
        // expected
        std::optional<int> messageId;  // 277 or none
        int confirmations;
        bool stopped;
        bool armed;
        int suspendedSound;
        int suspendedMessage;
        std::array<int, 3> ch1After;
        std::optional<std::string> soundKey, smsKey, vmsKey;  // stored under CH1MOTION
        bool logged;
    };
    // clang-format off
    const Row rows[] = {
        {"all cameras off", {}, {1, 1, 0}, false, true, 277, 0, false, true, 0, 0, {1, 1, 0},
         {}, {}, {}, false},
        {"no option on", {1}, {0, 0, 0}, false, true, {}, 0, true, false, 0, 0, {0, 0, 0}, {},
         {}, {}, false},
        {"sound and text", {1}, {1, 1, 0}, false, true, {}, 1, true, false, 1, 1, {0, 0, 0}, "0",
         "0", {}, true},
        {"text and voice: text only", {1}, {0, 1, 1}, false, true, {}, 1, true, false, 0, 1,
         {0, 0, 1}, {}, "0", {}, true},
        {"voice only", {1}, {0, 0, 1}, false, true, {}, 1, true, false, 0, 2, {0, 0, 0}, {}, {},
         "0", true},
        {"password refused", {1}, {1, 0, 0}, false, false, {}, 1, false, true, 0, 0, {1, 0, 0},
         {}, {}, {}, false},
        {"already stopped", {1}, {1, 0, 0}, true, true, {}, 0, true, true, 0, 0, {1, 0, 0}, {},
         {}, {}, false},
        {"camera off keeps its options", {2}, {1, 1, 1}, false, true, {}, 0, true, false, 0, 0,
         {1, 1, 1}, {}, {}, {}, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, state and host, so rows cannot see each other's stored
        // keys or recorded calls; the sound player and clock are still the fixture's.
        testing_support::TempDir rowFolder;
        const std::string file = rowFolder.file("DERUDUZI.dll");
        dvr::AlarmState alarm;
        dvr::ChannelState channels;
        dvr::OperatingOptions options;
        options.alarmSoundFile = "/prog/sound/Siren1.wav";
        FakeAlarmHost host;
        AlarmControl stop(dvr::AlarmControlState{alarm, options, channels}, host, sound, clock,
                          file);
        // Arm comes before the row's options and stopped flag are set, so these are what the stop
        // sees.
        stop.Arm();
        for (int ch : row.cameras) {
            channels.cameraOn[ch] = 1;
        }
        options.channel[1].alarmSound = row.ch1[0];
        options.channel[1].sms = row.ch1[1];
        options.channel[1].vms = row.ch1[2];
        alarm.stopped = row.alreadyStopped ? 1 : 0;
        host.password = row.password;
        // Starting the sound on channel 1 first lets the soundingChannel check below tell whether
        // the stop silenced it.
        stop.StartAlarmSound(1);
        // Reads a key the stop may have written back under [CH1MOTION]; no value means it was
        // never written.
        const auto stored = [&](const char* key) {
            return platform::ProfileFile(file).Find("CH1MOTION", key);
        };

        stop.OnAlarmStop();

        if (row.messageId) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], platform::Strings::Get(*row.messageId));
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_EQ(host.confirmations, row.confirmations);
        EXPECT_EQ(alarm.stopped != 0, row.stopped);
        EXPECT_EQ(alarm.armed != 0, row.armed);
        // Blinking starts only when this stop changed the state, not when the alarm was already
        // stopped.
        EXPECT_EQ(alarm.blinking != 0, row.stopped && !row.alreadyStopped);
        EXPECT_EQ(alarm.suspendedSound[1], row.suspendedSound);
        EXPECT_EQ(alarm.suspendedMessage[1], row.suspendedMessage);
        EXPECT_EQ(options.channel[1].alarmSound, row.ch1After[0]);
        EXPECT_EQ(options.channel[1].sms, row.ch1After[1]);
        EXPECT_EQ(options.channel[1].vms, row.ch1After[2]);
        EXPECT_EQ(stored("SOUND"), row.soundKey);
        EXPECT_EQ(stored("SMS"), row.smsKey);
        EXPECT_EQ(stored("VMS"), row.vmsKey);
        // The alarm stops only with a stop that went through with the password.
        EXPECT_EQ(alarm.soundingChannel == 0, row.logged);
        // After a fresh stop the restart button replaces the stop button; in every other row the
        // stop button stays.
        EXPECT_EQ(host.Shown(dvr::IDC_ALARM_RESTART), row.stopped && !row.alreadyStopped);
        EXPECT_EQ(host.Shown(dvr::IDC_ALARM_STOP), !(row.stopped && !row.alreadyStopped));
        EXPECT_EQ(host.events.size(), row.logged ? 1u : 0u);
        if (row.logged) {
            EXPECT_EQ(host.events[0].logText, " Alert stops.");
            // The header holds the clock's month, day and time in brackets.
            EXPECT_EQ(host.events[0].header, " [03/05 14:07:09] ");
            EXPECT_EQ(host.events[0].kind, dvr::kEventSystem);
        }
    }
}

// On the stop, channel 1 loses sound and text and channel 2 loses its voice message. With a 30 s
// delay the restart asks with a question icon, starts a 30000 ms timer and logs the start. Only
// the timer's end puts the options back, both in memory and in the profile.
TEST_F(AlarmControlTest, RestartBringsTheSuspendedOptionsBackAfterTheDelay) {
    Cameras({1, 2});
    Options(1, 1, 1, 0);
    Options(2, 0, 0, 1);
    control.OnAlarmStop();
    ASSERT_EQ(alarm.stopped, 1);

    SetDelay("30");
    control.OnAlarmRestart();
    EXPECT_EQ(host.messages.back(), "30  Sec - Alarm Start.");
    EXPECT_EQ(host.icons.back(), platform::MB_ICONQUESTION);
    EXPECT_EQ(host.Timer(dvr::IDT_ALARM_CONTROLS), 30000);
    EXPECT_EQ(host.events.back().logText, " Alert start.");
    // A second restart while the countdown runs is answered with the "Alert stops." notice.
    control.OnAlarmRestart();  // during the countdown
    EXPECT_EQ(host.messages.back(), "Alert stops.");

    // Plays the controls timer falling due.
    control.OnAlarmControlsTimer();
    EXPECT_EQ(options.channel[1].alarmSound, 1);
    EXPECT_EQ(options.channel[1].sms, 1);
    EXPECT_EQ(options.channel[2].vms, 1);  // a suspended voice message comes back too
    EXPECT_EQ(Stored("CH1MOTION", "SOUND"), "1");
    EXPECT_EQ(Stored("CH1MOTION", "SMS"), "1");
    EXPECT_EQ(Stored("CH2MOTION", "VMS"), "1");
    EXPECT_EQ(alarm.stopped, 0);
    EXPECT_EQ(alarm.armed, 1);
    EXPECT_EQ(alarm.restartAllowed, 1);
    EXPECT_EQ(alarm.blinking, 0);
    EXPECT_TRUE(host.Shown(dvr::IDC_ALARM_STOP));
    EXPECT_FALSE(host.Shown(dvr::IDC_ALARM_RESTART));
    EXPECT_FALSE(host.Timer(dvr::IDT_ALARM_CONTROLS));
    // Given back once: what the user switches off afterwards stays off.
    EXPECT_EQ(alarm.suspendedSound[1], 0);
    EXPECT_EQ(alarm.suspendedMessage[2], 0);
}

TEST_F(AlarmControlTest, RestartRefusalsAndTheUndelayedRestart) {
    // With no camera on, the restart is refused with a notice.
    control.OnAlarmRestart();  // no camera on
    EXPECT_EQ(host.messages.back(), "First turn on the camera.");

    Cameras({1});
    // Stopped with no option on: nothing to bring back; the settings program is offered.
    control.OnAlarmStop();
    // IDNO declines the offer to open the settings program. The next call answers IDYES, and the
    // program is started once.
    host.answer = platform::IDNO;
    control.OnAlarmRestart();
    EXPECT_EQ(host.messages.back(), "Alert is not set.\n Would you like to set alert?");
    EXPECT_EQ(host.settingsStarts, 0);
    host.answer = platform::IDYES;
    control.OnAlarmRestart();
    EXPECT_EQ(host.settingsStarts, 1);

    // Only voice messages were on: the stop can still be taken back.
    control.Arm();
    Options(1, 0, 0, 1);
    control.OnAlarmStop();
    ASSERT_EQ(alarm.suspendedMessage[1], 2);
    // A gap of "0" still goes through the controls timer, set with a period of 0 ms, after telling
    // the user the alert comes at once.
    SetDelay("0");
    control.OnAlarmRestart();
    EXPECT_EQ(host.messages.back(), "Alert delay function is not set. So alert at once.");
    EXPECT_EQ(host.Timer(dvr::IDT_ALARM_CONTROLS), 0);
    control.OnAlarmControlsTimer();
    EXPECT_EQ(options.channel[1].vms, 1);
}

// The alarm step of a motion, by the alarm delay setting and the state of the delay.
TEST_F(AlarmControlTest, MotionAlarmTable) {
    // Per the rows, a gap of "0" sends the alert at once even when alerts are stopped. With a
    // delay, the alert waits on IDT_ALARM_DELAY unless a delay already runs or alerts are stopped.
    // A gap never offered ("15") or not a whole number ("30s") counts as no delay.
    struct Row {
        const char* name;
        const char* gap;
        const char* soundIncluding;
        bool delayIdle;
        bool armed;
        // expected
        bool alertNow;
        std::optional<int> delayMs;
        bool soundNow;
    };
    const Row rows[] = {
        {"no delay", "0", "2", true, true, true, {}, false},
        {"no delay, alerts stopped", "0", "2", true, false, true, {}, false},
        {"delay with the sound now", "30", "2", true, true, false, 30000, true},
        {"delay holds the sound back too", "60", "1", true, true, false, 60000, false},
        {"a delay runs already", "30", "2", false, true, false, {}, false},
        {"alerts stopped", "30", "2", true, false, false, {}, false},
        {"a delay never offered counts as none", "15", "2", true, true, true, {}, false},
        {"a delay that is no whole number counts as none", "30s", "2", true, true, true, {}, false},
        // SOUND_INCLUDING reads as its default (2): the sound is not held back.
        {"a sound switch that is no whole number", "30", "1x", true, true, false, 30000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Resetting the whole fake drops the calls and timers of the row before; the sounding
        // channel is cleared so a sound can start again.
        host = {};
        sound.Clear();
        alarm.soundingChannel = 0;
        Options(2, 1, 1, 0);
        SetDelay(row.gap, row.soundIncluding);
        alarm.delayIdle = row.delayIdle ? 1 : 0;
        alarm.armed = row.armed ? 1 : 0;

        control.OnMotionAlarm(2);

        EXPECT_EQ(host.alerts, row.alertNow ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(host.Timer(dvr::IDT_ALARM_DELAY), row.delayMs);
        // Any call to the player counts as the sound starting.
        EXPECT_EQ(!sound.Calls().empty(), row.soundNow);
        if (row.delayMs) {
            EXPECT_EQ(alarm.delayIdle, 0);
            EXPECT_EQ(control.DelayedChannel(), 2);
            ASSERT_EQ(host.events.size(), 1u);
            EXPECT_EQ(host.events[0].logText, " Alert dealy use");
        } else {
            EXPECT_EQ(alarm.delayIdle != 0, row.delayIdle);
            EXPECT_TRUE(host.events.empty());
        }
    }
}

// Channel 3 has only the text message on, and the 10 s delay holds the sound back.
TEST_F(AlarmControlTest, TheEndOfTheDelaySendsTheAlertAndServesOnce) {
    Options(3, 0, 1, 0);
    SetDelay("10", "1");
    control.OnMotionAlarm(3);
    control.OnMotionAlarm(1);  // further motion during the delay sends nothing
    EXPECT_TRUE(host.alerts.empty());

    // The delay's end alerts the channel that started it (3), not the later motion on 1. It also
    // resets the delay so the next motion alerts at once, and writes GAP "0" and SOUND_INCLUDING
    // "2" back to the profile.
    control.OnAlarmDelayTimer();
    EXPECT_EQ(host.alerts, std::vector<int>{3});
    EXPECT_EQ(alarm.delayIdle, 1);
    EXPECT_EQ(control.DelayedChannel(), 0);
    EXPECT_EQ(Stored("ALARMDELAY", "GAP"), "0");
    EXPECT_EQ(Stored("ALARMDELAY", "SOUND_INCLUDING"), "2");
    ASSERT_FALSE(host.events.empty());
    EXPECT_EQ(host.events.back().header, " [03/05 14:07:09] SYS");
    EXPECT_EQ(host.events.back().logText, " Release of alert delay");
    EXPECT_EQ(host.events.back().kind, 4);
    control.OnMotionAlarm(1);  // the delay is spent: alerts go out at once
    EXPECT_EQ(host.alerts, (std::vector<int>{3, 1}));
}

}  // namespace
