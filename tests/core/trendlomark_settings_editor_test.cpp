// The settings program's key-writing rules: what each control writes, read back from the file,
// and nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/profile_file.h"
#include "settings_app/channel_motion_table.h"
#include "settings_app/settings_editor.h"
#include "tests/support/test_support.h"
#include "tests/support/trendlomark_test_support.h"

namespace {

using namespace trendlomark;
using testing_support::TempDir;

// Channel 1 has VMS on, channel 2 SMS on; manual thresholds; an area on channel 3.
constexpr const char* kStartFile =
    "[CAMAREA]\r\nCAM1=1\r\nCAM2=1\r\n"
    "[CH1MOTION]\r\nSOUND=0\r\nSMS=0\r\nVMS=1\r\nMOTIONAUTO=0\r\nTHRESHOLD1=25\r\nTHRESHOLD2=16\r\n"
    "[CH2MOTION]\r\nSMS=1\r\nVMS=0\r\n"
    "[CH3MOTION]\r\nTOPX=10\r\nTOPY=20\r\nBOTTOMX=110\r\nBOTTOMY=120\r\nMOTIONTRACKER=1\r\n";

// One row of the key-writing table: a label used as the failure trace, a call made on a freshly
// built editor, the exact keys the writer must have recorded with their final values, and the
// value the call must return. The result defaults to true, so rows for calls that return nothing
// need only list their keys.
struct Rule {
    const char* control;
    std::function<bool(SettingsEditor&)> change;  // returns what the call returned, or true
    // The loop below splits each key at its first slash into section and key; an empty map means
    // the call must write nothing at all and leave the file's bytes as they were.
    std::map<std::string, std::string> written;   // "SECTION/KEY" -> value, exactly these
    bool result = true;
};

class TrendlomarkKeyRules : public ::testing::Test {
protected:
    // Each test starts from kStartFile; the table test also rewrites it before every row, so no
    // row sees another row's writes.
    void SetUp() override { testing_support::WriteFileBytes(path(), kStartFile); }
    std::string path() const { return dir_.file("DERUDUZI.dll"); }

    TempDir dir_;
    testing_support::ScopedTrendlomarkTexts texts_;
};

// Each row gets a fresh start file, writer, table and editor. It is then checked four ways: its
// return value, every listed key's value in the file, whether the writer's recorded keys are
// exactly the listed ones, and whether the editor's table agrees with a reload of the file.
TEST_F(TrendlomarkKeyRules, EachControlWritesItsKeysAtOnceAndNoOthers) {
    // The SMS and VMS rows show the return rule. Turning one service on returns true only when
    // that channel's other service was on and gets written to 0, as with channel 1's VMS and
    // channel 2's SMS. Turning one on where the other was already off, or turning one off, returns
    // false and writes a single key.
    const Rule rules[] = {
        {"1022 Alarm On ch2",
         [](SettingsEditor& e) {
             // Channel 2 has no SOUND key in the start file, so the alarm creates it with value 1.
             e.SetAlarm(2, true);
             return true;
         },
         {{"CH2MOTION/SOUND", "1"}}},
        {"1028 Showing motion area ch3 off",
         [](SettingsEditor& e) {
             // Only MOTIONTRACKER changes; channel 3's stored corners stay as they are.
             e.SetAreaShown(3, false);
             return true;
         },
         {{"CH3MOTION/MOTIONTRACKER", "0"}}},
        {"1024 SMS ON ch1 turns its VMS off",
         [](SettingsEditor& e) { return e.SetSms(1, true); },
         {{"CH1MOTION/SMS", "1"}, {"CH1MOTION/VMS", "0"}}},
        {"1026 VMS ON ch2 turns its SMS off",
         [](SettingsEditor& e) { return e.SetVms(2, true); },
         {{"CH2MOTION/VMS", "1"}, {"CH2MOTION/SMS", "0"}}},
        {"1024 SMS ON ch3 alone",
         [](SettingsEditor& e) { return e.SetSms(3, true); },
         {{"CH3MOTION/SMS", "1"}},
         false},
        {"1024 SMS off ch2",
         [](SettingsEditor& e) { return e.SetSms(2, false); },
         {{"CH2MOTION/SMS", "0"}},
         false},
        {"1025 Auto Setting on",
         [](SettingsEditor& e) {
             // Auto on writes MOTIONAUTO 1 and clears both thresholds to 0, a pair that
             // SensitivityOf maps to no level.
             e.SetAutoSensitivity(1, true);
             return true;
         },
         {{"CH1MOTION/MOTIONAUTO", "1"},
          {"CH1MOTION/THRESHOLD1", "0"},
          {"CH1MOTION/THRESHOLD2", "0"}}},
        {"1025 Auto Setting off gives Normal",
         [](SettingsEditor& e) {
             // Channel 4 has no section in the start file. Turning auto off still writes all three
             // keys, with 30 and 16, the pair SensitivityOf reads as Normal.
             e.SetAutoSensitivity(4, false);
             return true;
         },
         {{"CH4MOTION/MOTIONAUTO", "0"},
          {"CH4MOTION/THRESHOLD1", "30"},
          {"CH4MOTION/THRESHOLD2", "16"}}},
        {"1009 Very High",
         [](SettingsEditor& e) {
             // Levels write only the two thresholds: VeryHigh 20, Normal 30, VeryLow 40, with
             // THRESHOLD2 always 16.
             e.SetSensitivity(2, Sensitivity::VeryHigh);
             return true;
         },
         {{"CH2MOTION/THRESHOLD1", "20"}, {"CH2MOTION/THRESHOLD2", "16"}}},
        {"1013 Very Low",
         [](SettingsEditor& e) {
             e.SetSensitivity(2, Sensitivity::VeryLow);
             return true;
         },
         {{"CH2MOTION/THRESHOLD1", "40"}, {"CH2MOTION/THRESHOLD2", "16"}}},
        {"1007 Save, 80 x 80 drawn backwards",
         [](SettingsEditor& e) {
             // The rectangle is given right-bottom first. The smaller x and y are written as TOP
             // (120, 70) and the larger as BOTTOM (200, 150), giving 80 by 80. CAMAREA/CAMNUMBER
             // is set to the channel.
             return e.SaveArea(4, {200, 150, 120, 70});
         },
         {{"CH4MOTION/TOPX", "120"},
          {"CH4MOTION/TOPY", "70"},
          {"CH4MOTION/BOTTOMX", "200"},
          {"CH4MOTION/BOTTOMY", "150"},
          {"CAMAREA/CAMNUMBER", "4"}}},
        {"1007 Save, 79 x 81 refused",
         [](SettingsEditor& e) {
             // A width of 79 is below the 80 of the accepted row. SaveArea therefore returns
             // false, writes no key and leaves the file's bytes as read into untouched.
             return e.SaveArea(4, {0, 0, 79, 81});
         },
         {},
         false},
        {"1008 Reset ch3",
         [](SettingsEditor& e) {
             // Reset zeroes the four corners and MOTIONTRACKER, although channel 3 had an area
             // shown.
             e.ResetArea(3);
             return true;
         },
         {{"CH3MOTION/TOPX", "0"},
          {"CH3MOTION/TOPY", "0"},
          {"CH3MOTION/BOTTOMX", "0"},
          {"CH3MOTION/BOTTOMY", "0"},
          {"CH3MOTION/MOTIONTRACKER", "0"}}},
        {"1066 alarm sound",
         [](SettingsEditor& e) {
             // The path is stored verbatim.
             e.SetAlarmSoundPath("/x/sound/b.wav");
             return true;
         },
         {{"SIRENDIR/DIR", "/x/sound/b.wav"}}},
        {"1001 first length",
         [](SettingsEditor& e) {
             // The entry index is written as the text of its entry, not as a number: entry 0 gives
             // "05s", entry 10 gives "10m" and entry 16 gives "99999".
             e.SetRepeatEntry(0);
             return true;
         },
         {{"SOUNDREPEAT/REPEAT", "05s"}}},
        {"1001 ten minutes",
         [](SettingsEditor& e) {
             e.SetRepeatEntry(10);
             return true;
         },
         {{"SOUNDREPEAT/REPEAT", "10m"}}},
        {"1001 continuous",
         [](SettingsEditor& e) {
             e.SetRepeatEntry(16);
             return true;
         },
         {{"SOUNDREPEAT/REPEAT", "99999"}}},
        {"1002 interval",
         [](SettingsEditor& e) {
             // Entry 29 writes "30", so the stored gap is not the index itself.
             e.SetIntervalEntry(29);
             return true;
         },
         {{"SMSGAP/GAP", "30"}}},
        {"1003 no delay",
         [](SettingsEditor& e) {
             // Entry 0 also writes SOUND_INCLUDING as 2, the same value the included-off row
             // writes, while entry 3 below writes only GAP.
             e.SetAlertDelayEntry(0);
             return true;
         },
         {{"ALARMDELAY/GAP", "0"}, {"ALARMDELAY/SOUND_INCLUDING", "2"}}},
        {"1003 thirty seconds",
         [](SettingsEditor& e) {
             e.SetAlertDelayEntry(3);
             return true;
         },
         {{"ALARMDELAY/GAP", "30"}}},
        {"1075 included on",
         [](SettingsEditor& e) {
             // On writes 1 and off writes 2, never 0.
             e.SetAlertIncluded(true);
             return true;
         },
         {{"ALARMDELAY/SOUND_INCLUDING", "1"}}},
        {"1075 included off",
         [](SettingsEditor& e) {
             e.SetAlertIncluded(false);
             return true;
         },
         {{"ALARMDELAY/SOUND_INCLUDING", "2"}}},
        {"1074 All Alarm On",
         [](SettingsEditor& e) {
             // Every channel's SOUND is written, including channels with no section yet.
             e.SetAllAlarms(true);
             return true;
         },
         {{"CH1MOTION/SOUND", "1"},
          {"CH2MOTION/SOUND", "1"},
          {"CH3MOTION/SOUND", "1"},
          {"CH4MOTION/SOUND", "1"}}},
        {"1073 SMS ON (all): ch1's VMS gives way",
         [](SettingsEditor& e) { return e.SetAllSms(true, false); },
         {{"CH1MOTION/SMS", "1"},
          {"CH2MOTION/SMS", "1"},
          {"CH3MOTION/SMS", "1"},
          {"CH4MOTION/SMS", "1"},
          {"CH1MOTION/VMS", "0"}},
         false},
        {"1073 SMS ON (all) while VMS ON (all) was on",
         [](SettingsEditor& e) { return e.SetAllSms(true, true); },
         {{"CH1MOTION/SMS", "1"},
          {"CH2MOTION/SMS", "1"},
          {"CH3MOTION/SMS", "1"},
          {"CH4MOTION/SMS", "1"},
          {"CH1MOTION/VMS", "0"},
          {"CH2MOTION/VMS", "0"},
          {"CH3MOTION/VMS", "0"},
          {"CH4MOTION/VMS", "0"}}},
        {"1072 VMS ON (all) off",
         [](SettingsEditor& e) { return e.SetAllVms(false, true); },
         {{"CH1MOTION/VMS", "0"},
          {"CH2MOTION/VMS", "0"},
          {"CH3MOTION/VMS", "0"},
          {"CH4MOTION/VMS", "0"}},
         false},
        {"1039 message",
         [](SettingsEditor& e) {
             // The text is stored verbatim under SMSMESSAGE/MSG.
             e.SetAlertMessage("Motion at the gate");
             return true;
         },
         {{"SMSMESSAGE/MSG", "Motion at the gate"}}},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.control);
        // Every row builds its own writer on the same path, so rewriting the start file here
        // undoes the previous row's writes.
        testing_support::WriteFileBytes(path(), kStartFile);
        // Kept so that a row which should write nothing can be checked byte for byte.
        const std::string untouched = testing_support::ReadFileBytes(path());
        // The second file is the writer's start copy, which RestoreStart goes back to in the
        // cancel tests.
        SettingsWriter writer(path(), dir_.file("DERUDUZI2.dll"));
        // Loaded from the writer's own file before the editor exists, so the editor starts from
        // the same values it will write over.
        ChannelMotionTable table = LoadChannelMotionTable(writer.File());
        SettingsEditor editor(writer, table);
        EXPECT_EQ(rule.change(editor), rule.result);

        std::set<std::string> expectedKeys;
        for (const auto& [key, value] : rule.written) {
            expectedKeys.insert(key);
            // Section is the text before the first slash, key the text after it.
            const auto slash = key.find('/');
            EXPECT_EQ(writer.File().Find(key.substr(0, slash), key.substr(slash + 1)), value)
                << key;
        }
        const auto keys = writer.WrittenKeys();
        // Comparing as sets makes any extra or missing key fail, while a key written twice counts
        // once.
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expectedKeys);
        if (rule.written.empty()) {
            // Only rows with no expected keys check the bytes, so a refused call must not rewrite
            // the file at all.
            EXPECT_EQ(testing_support::ReadFileBytes(path()), untouched);
        }
        // The table follows the file.
        EXPECT_EQ(LoadChannelMotionTable(writer.File()).sound, table.sound);
        EXPECT_EQ(LoadChannelMotionTable(writer.File()).sms, table.sms);
        EXPECT_EQ(LoadChannelMotionTable(writer.File()).vms, table.vms);
        EXPECT_EQ(LoadChannelMotionTable(writer.File()).topX, table.topX);
        EXPECT_EQ(LoadChannelMotionTable(writer.File()).threshold1, table.threshold1);
    }
}

// Only the three exact pairs the sensitivity radios write are recognised; a near miss such as (30,
// 15) and the auto pair (0, 0) return false.
TEST_F(TrendlomarkKeyRules, SensitivityOfMatchesOnlyTheRadiosPairs) {
    struct Case {
        int threshold1, threshold2;
        bool found;
        Sensitivity level;
    };
    const Case cases[] = {{20, 16, true, Sensitivity::VeryHigh},
                          {30, 16, true, Sensitivity::Normal},
                          {40, 16, true, Sensitivity::VeryLow},
                          {30, 15, false, {}},
                          {15, 15, false, {}},
                          {0, 0, false, {}}};
    for (const Case& c : cases) {
        // Preset to High, which no case expects, so a found case must overwrite it; after a miss
        // the level is not checked.
        Sensitivity level = Sensitivity::High;
        EXPECT_EQ(SensitivityOf(c.threshold1, c.threshold2, level), c.found) << c.threshold1;
        if (c.found) {
            EXPECT_EQ(level, c.level);
        }
    }
}

// Every value as the file holds it: what this program never writes reads as 0 and is named, and
// a long number is not cut into a shorter one.
TEST(TrendlomarkChannelTable, ReadsEveryValueAndZeroForWhatItNeverWrites) {
    TempDir dir;
    const std::string path = dir.file("DERUDUZI.dll");
    // Before any file exists at the path, every CAM value reads 0.
    EXPECT_EQ(LoadChannelMotionTable(platform::ProfileFile(path)).cam, ChannelValues{});
    // This file uses LF line ends, unlike kStartFile's CR LF, and several of its values are not
    // plain numbers.
    testing_support::WriteFileBytes(
        path,
        "[CAMAREA]\nCAM1=1\nCAM3=yes\nCAM4=1\n"
        "[CH2MOTION]\nTOPX=12345\nTOPY=30\nTHRESHOLD1=123456789\nSOUND=1\nMOTIONTRACKER=1\n"
        "[CH4MOTION]\nSMS=1\nVMS=x\nMOTIONAUTO=1\nTHRESHOLD2=16\n");
    std::vector<std::string> replaced;
    // Each value replaced by 0 is reported in replaced as "[SECTION] KEY=value -> 0".
    const ChannelMotionTable table = LoadChannelMotionTable(platform::ProfileFile(path), &replaced);
    EXPECT_EQ(table.cam, (ChannelValues{1, 0, 0, 1}));
    // TOPX=12345 becomes 0 and is reported, while THRESHOLD1's nine digits below are kept, so the
    // accepted length depends on the key.
    EXPECT_EQ(table.topX, ChannelValues{});  // not 1234
    EXPECT_EQ(table.topY, (ChannelValues{0, 30, 0, 0}));
    EXPECT_EQ(table.threshold1, (ChannelValues{0, 123456789, 0, 0}));
    EXPECT_EQ(table.sound, (ChannelValues{0, 1, 0, 0}));
    EXPECT_EQ(table.motionTracker, (ChannelValues{0, 1, 0, 0}));
    EXPECT_EQ(table.sms, (ChannelValues{0, 0, 0, 1}));
    // VMS=x reads 0.
    EXPECT_EQ(table.vms, ChannelValues{});
    EXPECT_EQ(table.motionAuto, (ChannelValues{0, 0, 0, 1}));
    EXPECT_EQ(table.threshold2, (ChannelValues{0, 0, 0, 16}));
    // CAM4=1 counts as on. CAM3=yes was replaced by 0, so camera 3 is off.
    EXPECT_TRUE(table.CameraOn(4));
    EXPECT_FALSE(table.CameraOn(3));
    // Channel 2 has TOPY 30 and MOTIONTRACKER 1 even though its TOPX reads 0; channel 1 has no
    // section at all.
    EXPECT_TRUE(table.HasStoredArea(2));
    EXPECT_FALSE(table.HasStoredArea(1));
    // The order is not the file's order: CAMAREA comes first in the file but last here.
    EXPECT_EQ(replaced,
              (std::vector<std::string>{"[CH2MOTION] TOPX=12345 -> 0", "[CH4MOTION] VMS=x -> 0",
                                        "[CAMAREA] CAM3=yes -> 0"}));
}

}  // namespace
