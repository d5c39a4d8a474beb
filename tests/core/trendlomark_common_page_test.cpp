// The lists of the settings program's common page: which entry a stored value chooses, what
// an entry writes (by its place, whatever its text), and the confirmations.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings_app/common_page_lists.h"
#include "tests/support/test_support.h"
#include "tests/support/trendlomark_test_support.h"

namespace {

using namespace trendlomark;

TEST(TrendlomarkCommonPage, StoredValuesChooseTheirEntries) {
    const struct {
        const char* stored;
        int repeat;
    } repeats[] = {{"05s", 0}, {"55s", 7}, {"01m", 8}, {"60m", 15}, {"99999", 16},
                   {"1", 16},  {"5s", 16}, {"", 16},   {"Con.", 16}};
    for (const auto& c : repeats) {
        EXPECT_EQ(RepeatEntryFor(c.stored), c.repeat) << c.stored;
    }
    EXPECT_EQ(IntervalEntryFor("1"), 0);
    EXPECT_EQ(IntervalEntryFor("30"), 29);
    EXPECT_EQ(IntervalEntryFor("0"), -1);
    EXPECT_EQ(IntervalEntryFor("31"), -1);
    const struct {
        const char* stored;
        int entry;
    } delays[] = {{"0", 0}, {"10", 1}, {"60", 6}, {"35", 0}, {"사용안함", 0}, {"010", 0}};
    for (const auto& c : delays) {
        EXPECT_EQ(AlertDelayEntryFor(c.stored), c.entry) << c.stored;
    }
}

TEST(TrendlomarkCommonPage, TheContinuousEntryWritesTheSameValueInEveryLanguage) {
    for (auto language :
         {platform::Language::English, platform::Language::Korean, platform::Language::Japanese}) {
        testing_support::ScopedTrendlomarkTexts texts(language);
        EXPECT_EQ(RepeatEntryValue(kRepeatContinuous), "99999");
        EXPECT_EQ(RepeatEntryValue(9), "05m");
        EXPECT_EQ(RepeatEntryFor(RepeatEntryValue(kRepeatContinuous)), kRepeatContinuous);
    }
    testing_support::ScopedTrendlomarkTexts korean(platform::Language::Korean);
    EXPECT_EQ(RepeatEntryText(kRepeatContinuous), "계속");
}

TEST(TrendlomarkCommonPage, CommonPageReadsItsValues) {
    testing_support::TempDir dir;
    const std::string path = dir.file("DERUDUZI.dll");
    CommonPageValues none = ReadCommonPage(platform::ProfileFile(path));
    EXPECT_EQ(none.alarmPath, "");
    EXPECT_EQ(none.repeatEntry, kRepeatContinuous);
    EXPECT_EQ(none.intervalEntry, 0);
    EXPECT_EQ(none.alertDelayEntry, 0);
    EXPECT_FALSE(none.alertIncluded);
    testing_support::WriteFileBytes(
        path,
        "[SIRENDIR]\nDIR=/p/sound/Siren1.wav\n[SOUNDREPEAT]\nREPEAT=30s\n"
        "[SMSGAP]\nGAP=12\n[ALARMDELAY]\nGAP=40\nSOUND_INCLUDING=1\n");
    const CommonPageValues values = ReadCommonPage(platform::ProfileFile(path));
    EXPECT_EQ(values.alarmPath, "/p/sound/Siren1.wav");
    EXPECT_EQ(values.repeatEntry, 4);
    EXPECT_EQ(values.intervalEntry, 11);
    EXPECT_EQ(values.alertDelayEntry, 4);
    EXPECT_TRUE(values.alertIncluded);
    EXPECT_EQ(FileNameOf(values.alarmPath), "Siren1.wav");
    EXPECT_EQ(FileNameOf("C:\\DVR\\sound\\a.wav"), "a.wav");
}

TEST(TrendlomarkCommonPage, ConfirmationsSayWhatWasChosen) {
    testing_support::ScopedTrendlomarkTexts texts;
    EXPECT_EQ(RepeatConfirmation(2), "The time of Alarm  : 15 Second");
    EXPECT_EQ(RepeatConfirmation(13), "The time of Alarm  : 40 Minute");
    EXPECT_EQ(RepeatConfirmation(kRepeatContinuous), "The time of Alarm  : Continues");
    EXPECT_EQ(IntervalConfirmation(4), "SMS Receiving  phone interval: : 5 Minute");
    EXPECT_EQ(AlertDelayWarning(2),
              "Note: No SMS or VMS alert is sent during the alert delay.\n(Alert delay: 20 sec)");
}

TEST(TrendlomarkCommonPage, AlarmSoundsAreTheWaveFilesOfTheFolder) {
    testing_support::TempDir dir;
    for (const char* name : {"b.wav", "A.WAV", "notes.txt", "c.wave", "wav"}) {
        testing_support::WriteFileBytes(dir.file(name), "x");
    }
    std::filesystem::create_directory(dir.path() / "folder.wav");
    EXPECT_EQ(ListAlarmSounds(dir.str()), (std::vector<std::string>{"A.WAV", "b.wav"}));
    EXPECT_TRUE(ListAlarmSounds(dir.file("missing")).empty());
}

}  // namespace
