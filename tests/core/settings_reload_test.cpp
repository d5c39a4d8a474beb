// What the recorder reads again when the settings program asks, and what it decides from it.
#include "dvr/core/settings_reload.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using namespace dvr;

// Channel 1 has no motion section and gets the automatic defaults, while channel 2 is manual with
// no thresholds and gets 15 for both. The repeat texts are parsed, so 05m is 5 x 60 = 300 seconds.
TEST(SettingsReloadTest, MissingKeysTakeTheStartUpDefaults) {
    testing_support::TempDir dir;
    testing_support::ScopedEnglishTexts texts;
    platform::ProfileFile file(dir.file("DERUDUZI.dll"));
    file.WriteString("CH2MOTION", "MOTIONAUTO", "0");
    file.WriteString("SIRENDIR", "DIR", "0");
    file.WriteString("SOUNDREPEAT", "REPEAT", "05m");
    file.WriteString("SMSREPEAT", "REPEAT", "1234");
    OperatingOptions current;
    current.channel[1].resolution = 2;
    const ReloadedSettings next = ReadReloadedSettings(file, dir.str() + "/", current);
    EXPECT_EQ(next.channel[1].motionAuto, 1);
    EXPECT_EQ(next.channel[1].detectorThreshold1, 30);
    EXPECT_EQ(next.channel[1].threshold1, 15);
    EXPECT_EQ(next.channel[1].resolution, 2);  // not the reload's to change
    EXPECT_EQ(next.channel[2].motionAuto, 0);
    EXPECT_EQ(next.channel[2].detectorThreshold1, 15);
    EXPECT_EQ(next.channel[2].detectorThreshold2, 15);
    EXPECT_EQ(next.alarmSoundFile, dir.str() + "/sound/Siren1.wav");
    EXPECT_EQ(next.alertMessage, "The intruder is appeared.");
    EXPECT_EQ(next.alarmSoundSeconds, 300);
    EXPECT_EQ(next.alertHoldOffSeconds, 1234);

    file.WriteString("SOUNDREPEAT", "REPEAT", "Con.");
    // A repeat text that is not digits followed by m or s leaves no sound time, so the value is 0.
    EXPECT_FALSE(ReadReloadedSettings(file, dir.str() + "/", current).alarmSoundSeconds);
    // A hold-off of more than a day is no hold-off the recorder keeps, and no shorter one either.
    file.WriteString("SMSREPEAT", "REPEAT", "123456");
    EXPECT_EQ(ReadReloadedSettings(file, dir.str() + "/", current).alertHoldOffSeconds, 1);
}

// Each case fills one array per alert kind, with index 0 unused; hold marks a channel whose alarm
// must not be switched off. Any live camera with sound or SMS arms the alarm. Switching all off
// needs a live camera with neither and no hold. With no live camera nothing changes.
TEST(SettingsReloadTest, AnyLiveCameraWithAnAlertArmsTheAlarm) {
    struct Case {
        const char* name;
        std::array<int, 5> cameraOn;  // index 1-4
        std::array<int, 5> sound;
        std::array<int, 5> sms;
        std::array<bool, 5> hold;
        int state;
    };
    const Case cases[] = {
        {"no camera on", {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}, {}, {}, kAlarmUnchanged},
        {"one on with its sound", {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {}, {}, kAlarmArmed},
        {"one on, all off", {0, 1, 0, 0, 0}, {}, {}, {}, kAlarmAllOff},
        {"all off but a phone holds it", {0, 1, 0, 0, 0}, {}, {}, {false, true}, kAlarmUnchanged},
        {"a later channel with all off does not disarm",
         {0, 1, 0, 1, 0},
         {0, 1, 0, 0, 0},
         {},
         {},
         kAlarmArmed},
        {"an earlier channel with all off does not either",
         {0, 1, 0, 1, 0},
         {0, 0, 0, 1, 0},
         {},
         {},
         kAlarmArmed},
        {"SMS counts as an alert", {0, 1, 0, 1, 0}, {}, {0, 0, 0, 1, 0}, {}, kAlarmArmed},
        {"cameras off do not count", {0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {}, {}, kAlarmArmed},
    };
    for (const Case& c : cases) {
        // Value-initialised, so every flag a case leaves out is 0 or false.
        PerChannel<ChannelOptions> options{};
        ChannelState channels;
        PerChannel<bool> hold{};
        // Only channels 1 to kChannels are copied; slot 0 of each case array is ignored.
        for (int ch = 1; ch <= kChannels; ++ch) {
            channels.cameraOn[ch] = static_cast<uint8_t>(c.cameraOn[ch]);
            options[ch].alarmSound = c.sound[ch];
            options[ch].sms = c.sms[ch];
            hold[ch] = c.hold[ch];
        }
        EXPECT_EQ(DecideAlarmState(options, channels, hold), c.state) << c.name;
    }
}

// The first argument gates the result: when it is false the result is None. Otherwise the result
// is Set when the second argument is false and the third true, Unlocked for the reverse, and None
// when they match.
TEST(SettingsReloadTest, AreaEventsOnlyForLiveCamerasThatChanged) {
    EXPECT_EQ(AreaEventOf(true, false, true), AreaEvent::Set);
    EXPECT_EQ(AreaEventOf(true, true, false), AreaEvent::Unlocked);
    EXPECT_EQ(AreaEventOf(true, true, true), AreaEvent::None);
    EXPECT_EQ(AreaEventOf(false, true, false), AreaEvent::None);
    EXPECT_EQ(AreaEventOf(false, false, true), AreaEvent::None);
}

}  // namespace
