/*
 * Checks the helpers that name the recorder's folders and files, and the one that renames on disk.
 * An hour folder is the root plus a YYYYMMDDHH key, with or without a trailing slash on the root.
 * A finished name is stem, dash, end stamp, kind letter and .VEXO. GiveFinalName moves stem.avi to
 * that name, adding -2, then -3, when the name is taken, and fails once no .avi is left.
 */
#include "dvr/video/recording_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "tests/support/test_support.h"

using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Goes to epoch seconds and back, so the fields are exactly those LocalTime yields for that local
// instant.
std::tm At(int y, int mo, int d, int h, int mi, int s) {
    return platform::Clock::LocalTime(platform::LocalTimeToEpoch(y, mo, d, h, mi, s));
}

TEST(RecordingNamesTest, FoldersStemsAndStamps) {
    const std::tm open = At(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(dvr::HourFolder("/rec/Media_Data", open), "/rec/Media_Data/2024030514");
    EXPECT_EQ(dvr::HourFolder("/rec/Media_Data/", open), "/rec/Media_Data/2024030514");
    EXPECT_EQ(dvr::ChannelFolder("/r/2024030514", "CH2"), "/r/2024030514/CH2/");
    EXPECT_EQ(dvr::RecordingStem(open), "2024-03-05 14h07m09s");
    EXPECT_EQ(dvr::EndStamp(At(2024, 3, 5, 15, 7, 0)), "03-05 15h07m00s");
    const std::string finalName =
        dvr::FinalName("/r/CH2/2024-03-05 14h07m09s", "03-05 15h07m00s", 'S');
    // 20 characters of stem, the dash, 15 of end stamp and the kind letter make the 37; .VEXO adds
    // the other 5.
    EXPECT_EQ(finalName, "/r/CH2/2024-03-05 14h07m09s-03-05 15h07m00sS.VEXO");
    // The player reads stem, end stamp and kind from the first 37 characters of the name.
    EXPECT_EQ(std::filesystem::path(finalName).filename().string().size(), 37u + 5u);
}

// Slashes and tabs become underscores, and a name that is empty or only dots gets a leading
// underscore.
TEST(RecordingNamesTest, ChannelNamesBecomeSafeFolderNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"CH1", "CH1"},  {"Front door", "Front door"},
        {"a/b", "a_b"},  {"..", "_.."},
        {".", "_."},     {"", "_"},
        {"x\ty", "x_y"}, {"\xEC\xA0\x95", "\xEC\xA0\x95"},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(dvr::SafeFolderName(name), safe) << name;
    }
}

TEST(RecordingNamesTest, ExistingFinalNamesAreNeverOverwritten) {
    TempDir dir;
    const std::string stem = dir.file("2024-03-05 14h07m09s");
    const std::tm end = At(2024, 3, 5, 15, 7, 0);
    for (int i = 0; i < 3; ++i) {
        WriteFileBytes(stem + ".avi", "file " + std::to_string(i));
        // Each round writes a new .avi under the same stem, which the rename then moves away.
        ASSERT_TRUE(dvr::GiveFinalName(stem, end, 'S'));
    }
    const std::string base = stem + "-03-05 15h07m00sS";
    EXPECT_EQ(testing_support::ReadFileBytes(base + ".VEXO"), "file 0");
    EXPECT_EQ(testing_support::ReadFileBytes(base + "-2.VEXO"), "file 1");
    EXPECT_EQ(testing_support::ReadFileBytes(base + "-3.VEXO"), "file 2");
    EXPECT_FALSE(dvr::GiveFinalName(stem, end, 'S'));  // nothing left to name
}

}  // namespace
