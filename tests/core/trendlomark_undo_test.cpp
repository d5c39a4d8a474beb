// Cancel in the settings program: its own changes go, what the recorder wrote meanwhile stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile_file.h"
#include "settings_app/channel_motion_table.h"
#include "settings_app/settings_editor.h"
#include "settings_app/settings_writer.h"
#include "tests/support/test_support.h"

namespace {

using namespace trendlomark;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

// Written by hand: comments, blanks around "=", LF line ends, no line end at the close.
constexpr const char* kHandWritten =
    "; recorder settings\n[CAMAREA]\nCAM1 = 1\nCAM2=0\n\n[CH1MOTION]\nSOUND = 0\nSMS=0\n"
    "TOPX=40\n[SIRENDIR]\nDIR=/old/siren.wav";

class TrendlomarkCancel : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(settings(), kHandWritten); }
    std::string settings() const { return dir_.file("DERUDUZI.dll"); }
    std::string undoCopy() const { return dir_.file("DERUDUZI2.dll"); }

    TempDir dir_;
};

TEST_F(TrendlomarkCancel, UndoCopyAtStartAndCancelGivesTheStartingBytesBack) {
    SettingsWriter writer(settings(), undoCopy());
    EXPECT_EQ(ReadFileBytes(undoCopy()), kHandWritten);
    ChannelMotionTable table = LoadChannelMotionTable(writer.File());
    SettingsEditor editor(writer, table);
    editor.SetAlarm(1, true);
    editor.SaveArea(2, {10, 10, 100, 100});
    editor.SetRepeatEntry(3);
    editor.SetAlarmSoundPath("/new/a.wav");
    editor.SetAlarm(1, false);
    ASSERT_NE(ReadFileBytes(settings()), kHandWritten);
    writer.RestoreStart();
    EXPECT_EQ(ReadFileBytes(settings()), kHandWritten);
}

TEST_F(TrendlomarkCancel, CancelKeepsWhatTheRecorderWroteMeanwhile) {
    SettingsWriter writer(settings(), undoCopy());
    ChannelMotionTable table = LoadChannelMotionTable(writer.File());
    SettingsEditor editor(writer, table);
    editor.SetAlarm(1, true);            // CH1MOTION SOUND 0 -> 1, ours
    editor.SetSms(1, true);              // CH1MOTION SMS 0 -> 1, then the recorder's remote
    editor.SaveArea(3, {0, 0, 90, 90});  // a new section of ours

    // The recorder meanwhile: a camera comes on, a phone turns channel 1's SMS off again, and a
    // new key appears in a section of ours.
    platform::ProfileFile recorder(settings());
    recorder.WriteString("CAMAREA", "CAM2", "1");
    recorder.WriteString("CH1MOTION", "SMS", "0");
    recorder.WriteString("CH3MOTION", "SOUND", "1");

    writer.RestoreStart();
    const platform::ProfileFile after(settings());
    EXPECT_EQ(after.Find("CH1MOTION", "SOUND"), "0");  // ours, undone
    EXPECT_EQ(after.Find("CAMAREA", "CAM2"), "1");     // the recorder's, kept
    EXPECT_EQ(after.Find("CH1MOTION", "SMS"), "0");    // written after ours: the recorder's
    EXPECT_EQ(after.Find("CH3MOTION", "SOUND"), "1");
    EXPECT_EQ(after.Find("CH3MOTION", "TOPX"), std::nullopt);  // ours, removed
    EXPECT_EQ(after.Find("CAMAREA", "CAMNUMBER"), std::nullopt);
    EXPECT_EQ(after.Find("CH1MOTION", "TOPX"), "40");
    EXPECT_EQ(after.Find("SIRENDIR", "DIR"), "/old/siren.wav");
}

TEST_F(TrendlomarkCancel, SectionsOnlyThisProgramAddedGoAway) {
    SettingsWriter writer(settings(), undoCopy());
    ChannelMotionTable table = LoadChannelMotionTable(writer.File());
    SettingsEditor editor(writer, table);
    editor.SetIntervalEntry(4);
    editor.SetAlertMessage("hello");
    platform::ProfileFile(settings()).WriteString("CAMAREA", "CAM3", "1");
    writer.RestoreStart();
    const auto sections = platform::ProfileFile(settings()).SectionNames();
    EXPECT_EQ(sections, (std::vector<std::string>{"CAMAREA", "CH1MOTION", "SIRENDIR"}));
}

TEST(TrendlomarkCancelWithoutFile, NoFileAtStartNoFileAfterCancel) {
    TempDir dir;
    const std::string settings = dir.file("DERUDUZI.dll");
    SettingsWriter writer(settings, dir.file("DERUDUZI2.dll"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("DERUDUZI2.dll")));
    ChannelMotionTable table;
    SettingsEditor editor(writer, table);
    editor.SetAllAlarms(true);
    ASSERT_TRUE(std::filesystem::exists(settings));
    writer.RestoreStart();
    EXPECT_FALSE(std::filesystem::exists(settings));
}

}  // namespace
