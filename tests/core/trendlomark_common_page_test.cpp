// The lists of the settings program's common page: which entry a stored value chooses, what
// an entry writes (by its place, whatever its text), and the confirmations.
#include <gtest/gtest.h>

#include <filesystem>

#include "settings_app/common_page_lists.h"
#include "tests/support/test_support.h"
#include "tests/support/trendlomark_test_support.h"

namespace {

using namespace trendlomark;

TEST(TrendlomarkCommonPage, StoredRepetitionsChooseTheirEntries) {
    const struct {
        const char* stored;
        int repeat;
    } repeats[] = {{"05s", 0}, {"55s", 7}, {"01m", 8}, {"60m", 15}, {"99999", 16},
                   {"1", 16},  {"5s", 16}, {"", 16},   {"Con.", 16}};
    // Only the exact padded forms match. "05s" is entry 0, "55s" entry 7, "01m" entry 8 and "60m"
    // entry 15. Anything else, including "99999", "5s" and "", chooses entry 16, the continuous
    // entry.
    for (const auto& c : repeats) {
        EXPECT_EQ(RepeatEntryFor(c.stored), c.repeat) << c.stored;
    }
}

// The interval and the delay are chosen by the number stored; a value the lists never write
// chooses the key's default entry and is named, once per reading.
TEST(TrendlomarkCommonPage, StoredNumbersChooseTheirEntries) {
    testing_support::TempDir dir;
    const std::string path = dir.file("DERUDUZI.dll");
    const struct {
        const char* gap;
        int entry;
        bool replaced;
    } intervals[] = {{"1", 0, false}, {"30", 29, false}, {"0", 0, true},
                     {"31", 0, true}, {"12x", 0, true},  {"", 0, true}};
    for (const auto& c : intervals) {
        // Each case rewrites the whole file, so no earlier value carries over.
        testing_support::WriteFileBytes(path, std::string("[SMSGAP]\nGAP=") + c.gap + "\n");
        std::vector<std::string> replaced;
        // The interval entry is the number minus 1: "1" gives 0 and "30" gives 29. "0", "31",
        // "12x" and "" fall back to entry 0 and are named as replaced by 1.
        EXPECT_EQ(ReadCommonPage(platform::ProfileFile(path), &replaced).intervalEntry, c.entry)
            << c.gap;
        EXPECT_EQ(replaced, c.replaced ? std::vector<std::string>{std::string("[SMSGAP] GAP=") +
                                                                  c.gap + " -> 1"}
                                       : std::vector<std::string>{})
            << c.gap;
    }
    const struct {
        const char* gap;
        int entry;
        bool replaced;
    } delays[] = {{"0", 0, false},  {"10", 1, false},      {"60", 6, false},
                  {"35", 0, true},  {"70", 0, true},       {"010", 0, true},
                  {"10s", 0, true}, {"사용안함", 0, false}};  // older programs' "none"
    // The delay entry is the seconds divided by 10: "10" gives 1 and "60" gives 6. "35", "70",
    // "010" and "10s" choose entry 0 and are named. The older programs' value chooses 0 silently.
    for (const auto& c : delays) {
        testing_support::WriteFileBytes(
            path, std::string("[ALARMDELAY]\nGAP=") + c.gap + "\nSOUND_INCLUDING=1\n");
        std::vector<std::string> replaced;
        const CommonPageValues values = ReadCommonPage(platform::ProfileFile(path), &replaced);
        EXPECT_EQ(values.alertDelayEntry, c.entry) << c.gap;
        // SOUND_INCLUDING=1 is written in every case, yet alertIncluded follows only whether the
        // entry is nonzero.
        EXPECT_EQ(values.alertIncluded, c.entry != 0) << c.gap;
        EXPECT_EQ(replaced.size(), c.replaced ? 1u : 0u) << c.gap;
    }
}

TEST(TrendlomarkCommonPage, TheContinuousEntryWritesTheSameValueInEveryLanguage) {
    for (auto language :
         {platform::Language::English, platform::Language::Korean, platform::Language::Japanese}) {
        testing_support::ScopedTrendlomarkTexts texts(language);
        // The written value depends only on the entry's place, not on the texts. Entry 9 writes
        // "05m", one step after "01m".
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
    // With no file, every value takes its default and the repeat is continuous.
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
    // "30s" chooses repeat entry 4, GAP=12 chooses interval entry 11, and a 40-second delay
    // chooses delay entry 4.
    EXPECT_EQ(values.repeatEntry, 4);
    EXPECT_EQ(values.intervalEntry, 11);
    EXPECT_EQ(values.alertDelayEntry, 4);
    EXPECT_TRUE(values.alertIncluded);
    EXPECT_EQ(FileNameOf(values.alarmPath), "Siren1.wav");
    // FileNameOf splits on both '/' and '\\'.
    EXPECT_EQ(FileNameOf("C:\\DVR\\sound\\a.wav"), "a.wav");
}

TEST(TrendlomarkCommonPage, ConfirmationsSayWhatWasChosen) {
    testing_support::ScopedTrendlomarkTexts texts;
    // Repeat entry 2 is 15 seconds and entry 13 is 40 minutes. Interval entry 4 is 5 minutes and
    // delay entry 2 is 20 seconds. The texts are compared exactly, double spaces included.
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
    // Only regular files ending in .wav, in any case, are listed, in byte order, so "A.WAV" comes
    // before "b.wav". A missing folder gives an empty list.
    EXPECT_EQ(ListAlarmSounds(dir.str()), (std::vector<std::string>{"A.WAV", "b.wav"}));
    EXPECT_TRUE(ListAlarmSounds(dir.file("missing")).empty());
}

}  // namespace
