/*
 * Exercises SettingsStore::Load, which reads the profile file into LoadedSettings. Missing keys
 * take defaults; rates, thresholds and the file length are clamped; other bad or out-of-range
 * numbers fall back to the key's default. Every replaced value is named once in replaced as
 * "[SECTION] KEY=value -> used", and a first run writes a few keys back to the file. The helpers
 * Load relies on are tested directly: ApplyMotionArea and ComputeAreaRect turn area corners into
 * pixel limits and row bounds, ParseSoundRepeat reads repeat texts, and WholeNumber decides which
 * strings count as numbers.
 */
#include "dvr/core/settings_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <tuple>

#include "platform/strings.h"
#include "tests/support/ini_text.h"
#include "tests/support/test_support.h"

using dvr::LoadedSettings;
using dvr::SettingsStore;
using testing_support::TempDir;

namespace {

// Each Load opens the file at path anew, so a test writes its bytes first and then loads; dir is
// declared before path because path is built from it.
class SettingsStoreTest : public ::testing::Test {
protected:
    testing_support::ScopedEnglishTexts texts;
    LoadedSettings Load() {
        platform::ProfileFile file(path);
        SettingsStore store(file, dir.str() + "/");
        LoadedSettings loaded;
        store.Load(loaded);
        return loaded;
    }
    TempDir dir;
    std::string path = dir.file("DERUDUZI.dll");
};

TEST_F(SettingsStoreTest, FirstRunGivesDefaultsAndWritesTheLoadKeys) {
    // Nothing is written before the first load, so every value here is a default.
    const LoadedSettings loaded = Load();
    for (int ch = 1; ch <= 4; ++ch) {
        const auto& c = loaded.options.channel[ch];
        EXPECT_EQ(loaded.names[ch], "CH" + std::to_string(ch));
        EXPECT_EQ(c.recordRate, 5);
        EXPECT_EQ(c.displayRate, 10);
        // displayIntervalMs is 1000 divided by the display rate: 1000 / 10 = 100.
        EXPECT_EQ(c.displayIntervalMs, 100);
        EXPECT_EQ(c.resolution, 1);
        EXPECT_EQ(c.timeStamp, 1);
        EXPECT_FALSE(c.hasArea);
        EXPECT_EQ(c.detectorThreshold1, 30);
        EXPECT_EQ(c.detectorThreshold2, 16);
        for (int day = 1; day <= 7; ++day) {
            EXPECT_EQ(c.reservations[day].function, 100);
            EXPECT_EQ(c.reservations[day].start, 100);
        }
    }
    EXPECT_EQ(loaded.exitLabel.text, "None");
    EXPECT_EQ(loaded.exitLabel.colour, 0x323264u);
    EXPECT_EQ(loaded.options.fileHours, 1);
    EXPECT_EQ(loaded.options.rotationSeconds, 10);
    EXPECT_EQ(loaded.options.autoDelete, 1);
    EXPECT_FALSE(loaded.backupOn);
    EXPECT_EQ(loaded.maxWebClients, 1);
    EXPECT_EQ(loaded.options.alertMessage, "The intruder is appeared.");
    EXPECT_EQ(loaded.options.alarmSoundSeconds, 0);

    const std::string siren = dir.str() + "/sound/Siren1.wav";
    EXPECT_EQ(loaded.options.alarmSoundFile, siren);
    platform::ProfileFile file(path);
    // The first load writes the siren path it chose, plus a 0 CAMAREA and an automatic MOTIONAUTO
    // for each channel, and nothing else.
    EXPECT_EQ(file.Find("SIRENDIR", "DIR"), siren);
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string n = std::to_string(ch);
        EXPECT_EQ(file.Find("CAMAREA", "CAM" + n), "0");
        EXPECT_EQ(file.Find("CH" + n + "MOTION", "MOTIONAUTO"), "1");
    }
    // Only the load's own keys were written.
    EXPECT_FALSE(file.Find("CH1", "NAME").has_value());
}

TEST_F(SettingsStoreTest, StoredValuesAreReadWithTheirLimits) {
    testing_support::WriteFileBytes(
        path,
        "[CH1]\r\nNAME=ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nFRAME_RATE=15\r\n"
        "PREVIEW_RATE=0\r\nRESOLUTION=2\r\nFUNCTION3=1\r\n"
        "STARTTIME-3=8\r\nENDTIME2-3=17\r\n"
        "[OPTION]\r\nCloseHour=7\r\nCloseMin=5\r\nBACKUPUSE=3\r\n"
        "[CH2MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=25\r\nTHRESHOLD2=16\r\n"
        "[SIRENDIR]\r\nDIR=/srv/alarm.wav\r\n");
    // The name is cut, and a zero display rate becomes 1, so its interval is 1000 / 1 = 1000 ms.
    // Reservation 3's start and same-day end come from STARTTIME-3 and ENDTIME2-3.
    const LoadedSettings loaded = Load();
    EXPECT_EQ(loaded.names[1], "ABCDEFGHIJKLMNOPQRSTU");  // cut to 21 characters
    EXPECT_EQ(loaded.options.channel[1].recordRate, 15);
    EXPECT_EQ(loaded.options.channel[1].displayRate, 1);  // 0 would divide by zero
    EXPECT_EQ(loaded.options.channel[1].displayIntervalMs, 1000);
    EXPECT_EQ(loaded.options.channel[1].resolution, 2);
    EXPECT_EQ(loaded.options.channel[1].reservations[3].function, 1);
    EXPECT_EQ(loaded.options.channel[1].reservations[3].start, 8);
    EXPECT_EQ(loaded.options.channel[1].reservations[3].endSameDay, 17);
    // CloseHour 7 and CloseMin 5 are shown as two-digit hours and minutes.
    EXPECT_EQ(loaded.exitLabel.text, "07:05");
    EXPECT_EQ(loaded.exitLabel.colour, 0xFFFFFFu);
    // Any whole-number BACKUPUSE is kept, and 3 counts as on.
    EXPECT_TRUE(loaded.backupOn);
    EXPECT_EQ(loaded.options.channel[2].detectorThreshold1, 25);
    EXPECT_EQ(loaded.options.channel[2].detectorThreshold2, 16);
    // A stored SIRENDIR path is used as written instead of the default under dir.
    EXPECT_EQ(loaded.options.alarmSoundFile, "/srv/alarm.wav");
    platform::ProfileFile file(path);
    EXPECT_EQ(file.Find("CH2MOTION", "MOTIONAUTO"), "0");  // a manual choice is left alone
}

TEST_F(SettingsStoreTest, ManualMotionThresholdsAreClamped) {
    testing_support::WriteFileBytes(
        path,
        "[CH1MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=0\r\nTHRESHOLD2=0\r\n"
        "[CH2MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=999\r\nTHRESHOLD2=40\r\n"
        "[CH3MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=-7\r\nTHRESHOLD2=16\r\n"
        "[CH4MOTION]\r\nMOTIONAUTO=1\r\nTHRESHOLD1=0\r\nTHRESHOLD2=99\r\n");
    const LoadedSettings loaded = Load();
    // Slot 0 is padding so indexes match channel numbers. Manual THRESHOLD1 is clamped to 1 to 255
    // and THRESHOLD2 to 1 to 16, so 0/0 becomes 1/1, 999/40 becomes 255/16 and -7 becomes 1.
    // Channel 4 is automatic and gets 30 and 16 whatever is stored.
    const std::pair<int, int> expected[] = {{0, 0}, {1, 1}, {255, 16}, {1, 16}, {30, 16}};
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(loaded.options.channel[ch].detectorThreshold1, expected[ch].first) << ch;
        EXPECT_EQ(loaded.options.channel[ch].detectorThreshold2, expected[ch].second) << ch;
    }
}

TEST_F(SettingsStoreTest, MotionAreaCorners) {
    struct Case {
        int topX, topY, bottomX, bottomY;
        bool hasArea;
        int left, top, right, bottom;
    };
    // Corners may come in either order and are clamped to the 320 x 240 picture. An area exists
    // only when both sides are at least 4 pixels, so 14,14 to 10,10 (exactly 4 x 4) counts while a
    // side of 13 - 10 = 3 does not. 400,300 twice clamps to a single point.
    const Case cases[] = {
        {0, 0, 0, 0, false, 0, 0, 0, 0},
        {2, 1, 0, 0, false, 0, 0, 0, 0},
        {320, 240, 320, 240, false, 0, 0, 0, 0},
        {200, 30, 40, 100, true, 40, 30, 200, 100},
        {3, 0, 0, 0, false, 0, 0, 0, 0},      // smaller than one 4x4 block
        {10, 10, 13, 50, false, 0, 0, 0, 0},  // three pixels wide
        {60, 10, 10, 13, false, 0, 0, 0, 0},  // three pixels high
        {14, 14, 10, 10, true, 10, 10, 14, 14},
        {-50, 500, 999, -7, true, 0, 0, 320, 240},  // clamped to the picture
        {400, 300, 400, 300, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        dvr::ChannelOptions options;
        dvr::ApplyMotionArea(options, c.topX, c.topY, c.bottomX, c.bottomY);
        SCOPED_TRACE(std::to_string(c.topX) + "," + std::to_string(c.topY));
        EXPECT_EQ(options.hasArea, c.hasArea);
        if (c.hasArea) {
            EXPECT_EQ(options.area.left, c.left);
            EXPECT_EQ(options.area.top, c.top);
            EXPECT_EQ(options.area.right, c.right);
            EXPECT_EQ(options.area.bottom, c.bottom);
        }
    }
    dvr::ChannelOptions options;
    dvr::ApplyMotionArea(options, 200, 30, 40, 101);  // 160 x 71
    // 160 x 71 = 11360 pixels, and 90% of that is 10224. In 4x4 blocks the area is 40 x 17 (71 / 4
    // truncated) = 680, and 80% of that is 544.
    EXPECT_EQ(options.areaPixelLimit, static_cast<int>(160 * 71 * 0.9));
    EXPECT_EQ(options.blockLimit, static_cast<int>(40 * 17 * 0.8));
    // The stride is 320 x 3, and rows are counted from the bottom of the picture: y 101 is row 139
    // and y 30 is row 210.
    EXPECT_EQ(options.areaRect.stride, 960);
    EXPECT_EQ(options.areaRect.left, 40);
    EXPECT_EQ(options.areaRect.right, 200);
    EXPECT_EQ(options.areaRect.bottomRow, 240 - 101);
    EXPECT_EQ(options.areaRect.topRow, 240 - 30);
    // At resolution 2 the same area doubles: stride 1920 and bottom row 480 - 2 x 101 = 278.
    const dvr::AreaRect large = dvr::ComputeAreaRect(options.area, 2);
    EXPECT_EQ(large.stride, 1920);
    EXPECT_EQ(large.bottomRow, 480 - 202);
}

TEST_F(SettingsStoreTest, SoundRepeatForms) {
    // Digits followed by m give minutes times 60, and digits followed by s give seconds; a bare
    // number gives 0 and anything else gives -1.
    const std::pair<const char*, int> cases[] = {{"1", 0},    {"99999", 0}, {"05m", 300},
                                                 {"30s", 30}, {"01m", 60},  {"abc", -1},
                                                 {"5x", -1},  {"", -1},     {"s", -1}};
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(SettingsStore::ParseSoundRepeat(text), seconds) << text;
    }
    // Bare newlines are accepted as line ends, and 10m reads as 600 seconds.
    testing_support::WriteFileBytes(path, "[SOUNDREPEAT]\nREPEAT=10m\n");
    EXPECT_EQ(Load().options.alarmSoundSeconds, 600);
}

TEST_F(SettingsStoreTest, GarbageFileLoadsWithDefaults) {
    std::string garbage = "\x01\x02[CH1\n=\n[[]]\nNAME\n\xff\xfe";
    garbage += "\nJUNK=a" + std::string(1, '\0') +
               "b\n[CH2]\nFRAME_RATE=99999999999999999999\nNAME=" + std::string(5000, 'x') + "\n";
    testing_support::WriteFileBytes(path, garbage);
    // Bytes outside any section, a NUL inside a value and a section with no closing bracket do not
    // stop the load. The 5000-character name is cut to 21, and channel 3, never mentioned, keeps
    // its default.
    const LoadedSettings loaded = Load();
    EXPECT_EQ(loaded.names[1], "CH1");
    EXPECT_EQ(loaded.names[2], std::string(21, 'x'));
    EXPECT_GT(loaded.options.channel[2].recordRate, 0);  // clamped, not overflowed
    EXPECT_EQ(loaded.options.channel[3].recordRate, 5);
}

// Only the form the programs write is a whole number; a number beyond int's range is one that
// no rule allows, never a wrapped value.
TEST(WholeNumberTest, OnlyWhatTheProgramsWrite) {
    // Only an optional minus followed by digits with no leading zero is accepted. 0 is allowed but
    // -0, 05 and +5 are not, and values beyond int saturate to INT_MAX or INT_MIN.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},
        {"0", 0},
        {"-3", -3},
        {"100", 100},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", INT_MIN},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"4abc", std::nullopt},
        {"0x5", std::nullopt},
        {"1.5", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"+5", std::nullopt},
        {"05", std::nullopt},
        {"-0", std::nullopt},
        {"-", std::nullopt},
        {"- 3", std::nullopt},
        {"\xef\xbc\x95", std::nullopt},  // a full-width five
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(dvr::WholeNumber(text), value) << text;
    }
}

// Values the lists never offer are brought to what the recorder can use, and each is named so
// the start-up can log it.
TEST_F(SettingsStoreTest, ValuesOutsideWhatThePagesOfferAreReplaced) {
    struct Case {
        const char* fileTime;
        int fileHours;
    };
    // FileTime below 1 or unreadable becomes 1, and above 12 becomes 12; the same CH1 to CH3 lines
    // are written into every file.
    const Case cases[] = {{"0", 1},   {"-3", 1},        {"abc", 1},        {"12", 12},
                          {"99", 12}, {"35791395", 12}, {"2147483647", 12}};
    for (const Case& c : cases) {
        testing_support::WriteFileBytes(
            path, std::string("[OPTION]\r\nFileTime=") + c.fileTime +
                      "\r\n[CH1]\r\nRESOLUTION=3\r\nFRAME_RATE=2147483647\r\n"
                      "PREVIEW_RATE=1000\r\n[CH2]\r\nRESOLUTION=x\r\nFRAME_RATE=-4\r\n"
                      "[CH3]\r\nRESOLUTION=2\r\nFRAME_RATE=1\r\n");
        const LoadedSettings loaded = Load();
        EXPECT_EQ(loaded.options.fileHours, c.fileHours) << c.fileTime;
        // channel is indexed by channel number, with slot 0 unused.
        const dvr::ChannelOptions* channel = loaded.options.channel.data();
        EXPECT_EQ(channel[1].resolution, 1);
        // Rates are capped at 30 even from INT_MAX, and the interval follows as 1000 / 30 = 33
        // after truncation.
        EXPECT_EQ(channel[1].recordRate, 30);
        EXPECT_EQ(channel[1].displayRate, 30);
        EXPECT_EQ(channel[1].displayIntervalMs, 33);
        // RESOLUTION 3 and x are not clamped but take the default 1.
        EXPECT_EQ(channel[2].resolution, 1);
        EXPECT_EQ(channel[2].recordRate, 3);  // below 1 counts as 3
        EXPECT_EQ(channel[3].resolution, 2);  // within the bounds: as stored
        EXPECT_EQ(channel[3].recordRate, 1);
        // Compared in this exact order: CH1's frame rate, preview rate and resolution, then CH2's,
        // with FileTime last.
        std::vector<std::string> expected;
        expected.push_back("[CH1] FRAME_RATE=2147483647 -> 30");
        expected.push_back("[CH1] PREVIEW_RATE=1000 -> 30");
        expected.push_back("[CH1] RESOLUTION=3 -> 1");
        expected.push_back("[CH2] FRAME_RATE=-4 -> 3");
        expected.push_back("[CH2] RESOLUTION=x -> 1");
        // 12 is within range, so it is the only FileTime that is not named.
        if (std::string(c.fileTime) != "12") {
            expected.push_back(std::string("[OPTION] FileTime=") + c.fileTime + " -> " +
                               std::to_string(c.fileHours));
        }
        EXPECT_EQ(loaded.replaced, expected) << c.fileTime;
    }
}

}  // namespace

// Every numeric key the recorder reads: a value that is no whole number (letters, nothing, junk
// after the digits) or one outside the key's range reads as the key's default, and is named once
// with the value used. Rates, thresholds and the file length are brought within their bounds
// instead when they are whole numbers (above); the free-space limits by their drive.
TEST_F(SettingsStoreTest, ValuesThatAreNoWholeNumberInRangeReadAsTheDefault) {
    using Read = int (*)(const LoadedSettings&);
    // One row per numeric key: the out-of-range text to try, the default named in the note, and
    // how to read back the value the recorder kept. The kept value may differ from the default
    // when another key decides it.
    struct Key {
        const char* section;
        const char* key;
        const char* outOfRange;  // nullptr: every whole number is kept
        int used;                // the default, named in the note
        Read read;               // what the recorder keeps
        int kept;
    };
    const Key keys[] = {
        {"CH2", "TIMESHOW", "2", 1,
         [](const LoadedSettings& l) { return l.options.channel[2].timeStamp; }, 1},
        {"CH2", "FRAME_RATE", nullptr, 5,
         [](const LoadedSettings& l) { return l.options.channel[2].recordRate; }, 5},
        {"CH2", "PREVIEW_RATE", nullptr, 10,
         [](const LoadedSettings& l) { return l.options.channel[2].displayRate; }, 10},
        {"CH2", "RESOLUTION", "0", 1,
         [](const LoadedSettings& l) { return l.options.channel[2].resolution; }, 1},
        {"CH2", "FUNCTION4", "3", 100,
         [](const LoadedSettings& l) { return l.options.channel[2].reservations[4].function; },
         100},
        {"CH2", "STARTTIME-4", "25", 100,
         [](const LoadedSettings& l) { return l.options.channel[2].reservations[4].start; }, 100},
        {"CH2", "ENDTIME1-4", "-1", 100,
         [](const LoadedSettings& l) {
             return l.options.channel[2].reservations[4].endOverMidnight;
         },
         100},
        {"CH2", "ENDTIME2-4", "99", 100,
         [](const LoadedSettings& l) { return l.options.channel[2].reservations[4].endSameDay; },
         100},
        {"CONNECT", "CONNECTNUMBER", "4", 1,
         [](const LoadedSettings& l) { return l.maxWebClients; }, 1},
        {"WEBTIME", "TIME", "45", 0, [](const LoadedSettings& l) { return l.webTimeLimit; }, 0},
        {"OPTION", "CloseHour", "24", 100,
         [](const LoadedSettings& l) { return l.options.exitHour; }, 100},
        {"OPTION", "CloseMin", "60", 100,
         [](const LoadedSettings& l) { return l.options.exitMinute; }, 100},
        {"OPTION", "FileTime", nullptr, 1,
         [](const LoadedSettings& l) { return l.options.fileHours; }, 1},
        {"OPTION", "RotationTime", "0", 10,
         [](const LoadedSettings& l) { return l.options.rotationSeconds; }, 10},
        {"OPTION", "BACKUPUSE", nullptr, 0, [](const LoadedSettings& l) { return int(l.backupOn); },
         0},
        {"OPTION", "AUTO", "2", 1, [](const LoadedSettings& l) { return l.options.autoDelete; }, 1},
        {"OPTION", "AUTOBACKUP", "-1", 0,
         [](const LoadedSettings& l) { return l.options.autoDeleteBackup; }, 0},
        {"HDDSET", "HDD", nullptr, 1,
         [](const LoadedSettings& l) { return l.options.recordLimitGb; }, 1},
        {"HDDSET", "BACKUPHDD", nullptr, 1,
         [](const LoadedSettings& l) { return l.options.backupLimitGb; }, 1},
        {"CH3MOTION", "MOTIONAUTO", "2", 1,
         [](const LoadedSettings& l) { return l.options.channel[3].motionAuto; }, 1},
        {"CH1MOTION", "THRESHOLD1", nullptr, 15,
         [](const LoadedSettings& l) { return l.options.channel[1].detectorThreshold1; }, 15},
        {"CH1MOTION", "THRESHOLD2", nullptr, 15,
         [](const LoadedSettings& l) { return l.options.channel[1].detectorThreshold2; }, 15},
        // The other corners make an area from (0, 10) to (200, 100) once TOPX reads as 0.
        {"CH4MOTION", "TOPX", "321", 0,
         [](const LoadedSettings& l) { return l.options.channel[4].area.left; }, 0},
        {"CH3MOTION", "SOUND", "2", 0,
         [](const LoadedSettings& l) { return l.options.channel[3].alarmSound; }, 0},
        {"CH3MOTION", "MOTIONTRACKER", "-1", 0,
         [](const LoadedSettings& l) { return l.options.channel[3].areaTint; }, 0},
        {"CH3MOTION", "SMS", "10", 0,
         [](const LoadedSettings& l) { return l.options.channel[3].sms; }, 0},
        {"CH3MOTION", "VMS", "2", 0,
         [](const LoadedSettings& l) { return l.options.channel[3].vms; }, 0},
        // An interval that cannot be used leaves the hold-off to [SMSREPEAT] REPEAT.
        {"SMSGAP", "GAP", "31", 0,
         [](const LoadedSettings& l) { return l.options.alertHoldOffSeconds; }, 1},
        {"SMSREPEAT", "REPEAT", "86401", 1,
         [](const LoadedSettings& l) { return l.options.alertHoldOffSeconds; }, 1},
        // Read when an alarm comes; told at the start.
        {"ALARMDELAY", "GAP", "15", 0, nullptr, 0},
        {"ALARMDELAY", "SOUND_INCLUDING", "0", 2, nullptr, 0},
    };
    // One file per kind of bad value, every key in it at once: each is named exactly once.
    for (const int kind : {0, 1, 2, 3, 4, 5}) {
        // Channel 1 is made manual so its stored thresholds are used, and channel 4 gets three
        // valid corners so that a bad TOPX alone decides the area.
        std::map<std::string, std::string> sections = {
            {"CH1MOTION", "MOTIONAUTO=0\r\n"},
            {"CH4MOTION", "TOPY=10\r\nBOTTOMX=200\r\nBOTTOMY=100\r\n"}};
        std::vector<std::string> notes;
        std::vector<const Key*> used;
        for (const Key& k : keys) {
            const char* bad =
                kind < 5 ? std::array{"abc", "", "7x", "0x5", "1.5"}[kind] : k.outOfRange;
            if (bad == nullptr) {
                continue;
            }
            // Each bad value is appended under its section, and the matching note records what the
            // store should report for it.
            sections[k.section] += std::string(k.key) + "=" + bad + "\r\n";
            notes.push_back(std::string("[") + k.section + "] " + k.key + "=" + bad + " -> " +
                            std::to_string(k.used));
            used.push_back(&k);
        }
        // IniText assembles the sections into one file text, and SCOPED_TRACE shows that text on
        // any failure.
        const std::string text = testing_support::IniText(sections);
        SCOPED_TRACE(text);
        testing_support::WriteFileBytes(path, text);
        const LoadedSettings loaded = Load();
        for (const Key* k : used) {
            // Keys with no reader are checked only through the notes.
            if (k->read != nullptr) {
                EXPECT_EQ(k->read(loaded), k->kept) << k->section << " " << k->key;
            }
        }
        // Sorting both sides checks that each bad key is named exactly once with its default,
        // whatever order the store reads sections in.
        std::vector<std::string> replaced = loaded.replaced;
        std::sort(replaced.begin(), replaced.end());
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(replaced, notes);
    }
}

// Every value the administration sheet, the reservation dialog and the settings program write is
// read as written and named nowhere.
TEST_F(SettingsStoreTest, EveryValueTheProgramsWriteIsKept) {
    // Inclusive range from low to high in steps of step.
    const auto range = [](int low, int high, int step = 1) {
        std::vector<int> values;
        for (int v = low; v <= high; v += step) {
            values.push_back(v);
        }
        return values;
    };
    // Appends one value outside the range, such as 100 for the reservation and exit-time keys.
    const auto with = [](std::vector<int> values, int more) {
        values.push_back(more);
        return values;
    };
    // Each key with every value the writing programs can produce; CH2MOTION holds manual
    // thresholds and CH3MOTION automatic ones with zero thresholds.
    const std::vector<std::tuple<const char*, const char*, std::vector<int>>> written = {
        {"CH1", "TIMESHOW", {0, 1}},
        {"CH1", "FRAME_RATE", {3, 5, 7, 10, 15, 20, 25, 30}},
        {"CH1", "PREVIEW_RATE", {3, 5, 7, 10, 15, 20, 25, 30}},
        {"CH1", "RESOLUTION", {1, 2}},
        {"CH1", "FUNCTION1", with(range(0, 2), 100)},
        {"CH1", "STARTTIME-1", with(range(0, 24), 100)},
        {"CH1", "ENDTIME1-1", with(range(0, 24), 100)},
        {"CH1", "ENDTIME2-1", with(range(0, 24), 100)},
        {"CONNECT", "CONNECTNUMBER", range(0, 3)},
        {"WEBTIME", "TIME", range(0, 60, 10)},
        {"OPTION", "CloseHour", with(range(0, 23), 100)},
        {"OPTION", "CloseMin", with(range(0, 55, 5), 100)},
        {"OPTION", "FileTime", range(1, 12)},
        {"OPTION", "RotationTime", range(5, 60, 5)},
        {"OPTION", "BACKUPUSE", {0, 1}},
        {"OPTION", "AUTO", {0, 1}},
        {"OPTION", "AUTOBACKUP", {0, 1}},
        {"HDDSET", "HDD", {1, 5, 999}},
        {"CH2MOTION", "MOTIONAUTO", {0}},
        {"CH2MOTION", "THRESHOLD1", {20, 25, 30, 35, 40}},
        {"CH2MOTION", "THRESHOLD2", {16}},
        {"CH2MOTION", "TOPX", {0, 38, 320}},
        {"CH2MOTION", "TOPY", {0, 76, 240}},
        {"CH2MOTION", "SOUND", {0, 1}},
        {"CH2MOTION", "MOTIONTRACKER", {0, 1}},
        {"CH2MOTION", "SMS", {0, 1}},
        {"CH2MOTION", "VMS", {0, 1}},
        {"CH3MOTION", "MOTIONAUTO", {1}},
        {"CH3MOTION", "THRESHOLD1", {0}},
        {"CH3MOTION", "THRESHOLD2", {0}},
        {"ALARMDELAY", "GAP", range(0, 60, 10)},
        {"ALARMDELAY", "SOUND_INCLUDING", {1, 2}},
        {"SMSGAP", "GAP", range(1, 30)},
        {"SMSREPEAT", "REPEAT", {1, 60}},
    };
    // Thirty-one files cycle each list with i % size. The longest list, GAP 1 to 30, has 30
    // values, so every value of every key appears at least once.
    for (std::size_t i = 0; i < 31; ++i) {
        std::map<std::string, std::string> sections;
        for (const auto& [section, key, values] : written) {
            sections[section] +=
                std::string(key) + "=" + std::to_string(values[i % values.size()]) + "\r\n";
        }
        const std::string text = testing_support::IniText(sections);
        testing_support::WriteFileBytes(path, text);
        // No value the programs write may be named as replaced.
        EXPECT_EQ(Load().replaced, std::vector<std::string>{}) << text;
    }
}
