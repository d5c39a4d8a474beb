#include "platform/storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "dvr/video/disk_space.h"
#include "platform/child_process.h"
#include "tests/support/fake_storage.h"
#include "tests/support/test_support.h"

namespace {

TEST(StorageTest, StoredPathsMapToThisSystem) {
    const std::string home = std::getenv("HOME");
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\VEXOBACKUP", home + "/VEXOBACKUP"},
        {"D:\\Rec\\Media_Data", home + "/Rec/Media_Data"},
        {"e:/x", home + "/x"},
        {"C:\\", home},
        {"/srv/video", "/srv/video"},
        {"/srv\\odd", "/srv/odd"},
        {"", ""},
    };
    for (const auto& [stored, mapped] : cases) {
        EXPECT_EQ(platform::MapStoredPath(stored), mapped) << stored;
    }
}

TEST(StorageTest, FixedDrivesAreAbsoluteLocalPaths) {
    testing_support::TempDir dir;
    const platform::Storage& storage = platform::SystemStorage();
    EXPECT_TRUE(storage.IsFixedDrive(dir.str()));
    EXPECT_TRUE(storage.IsFixedDrive(dir.str() + "/not/yet/made"));
    EXPECT_FALSE(storage.IsFixedDrive("relative/path"));
    EXPECT_FALSE(storage.IsFixedDrive(""));
    EXPECT_TRUE(storage.QueryFree(dir.str()).has_value());
    EXPECT_FALSE(storage.QueryFree(dir.str() + "/missing").has_value());
}

TEST(StorageTest, FolderAndRenameRules) {
    testing_support::TempDir dir;
    EXPECT_TRUE(platform::CreateFolder(dir.file("a")));
    EXPECT_TRUE(platform::CreateFolder(dir.file("a")));     // existing is no error
    EXPECT_FALSE(platform::CreateFolder(dir.file("b/c")));  // only the last level
    testing_support::WriteFileBytes(dir.file("f"), "x");
    EXPECT_FALSE(platform::CreateFolder(dir.file("f")));

    testing_support::WriteFileBytes(dir.file("from"), "new");
    testing_support::WriteFileBytes(dir.file("to"), "old");
    EXPECT_FALSE(platform::RenameNoReplace(dir.file("from"), dir.file("to")));
    EXPECT_EQ(testing_support::ReadFileBytes(dir.file("to")), "old");
    EXPECT_TRUE(platform::RenameNoReplace(dir.file("from"), dir.file("fresh")));
    EXPECT_EQ(testing_support::ReadFileBytes(dir.file("fresh")), "new");
}

TEST(DiskSpaceTest, CountsWholeBlocksTimesTheFactor) {
    testing_support::FakeStorage storage;
    dvr::CDiskSpace disk(storage);
    struct Case {
        uint64_t freeBytes;
        int factor;
        int units;
    };
    const Case cases[] = {{1'000'000'000, 10, 90},
                          {1'024'000'000, 100, 1000},
                          {1'023'999'999, 100, 900},
                          {102'399'999, 100, 0},
                          {uint64_t(1) << 62, 100, 2147483647}};
    for (const Case& c : cases) {
        storage.freeBytes = c.freeBytes;
        EXPECT_EQ(disk.GetFreeSpace("/x", c.factor), c.units) << c.freeBytes;
    }
    storage.freeBytes = std::nullopt;
    EXPECT_EQ(disk.GetFreeSpace("/x", 100), 0);
    EXPECT_FALSE(disk.QueryFreeSpace("/x", 100).has_value());
}

TEST(ChildProcessTest, OnlyExecutableFilesAreStarted) {
    testing_support::TempDir dir;
    EXPECT_EQ(platform::StartProgram(dir.file("missing")), 0);
    testing_support::WriteFileBytes(dir.file("plain"), "not a program");
    EXPECT_EQ(platform::StartProgram(dir.file("plain")), 0);
    EXPECT_EQ(platform::StartProgram(dir.str()), 0);
}

}  // namespace
