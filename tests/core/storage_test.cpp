/*
 * Tests the platform storage helpers: mapping stored drive-letter paths onto this system,
 * fixed-drive and free-space checks, one-level folder creation, renaming without replacing,
 * refusing to start files that cannot run, and telling local from network file systems by their
 * mount entries. CDiskSpace is tested against a FakeStorage whose freeBytes each case sets,
 * including an unknown value. The other tests work on real files inside a TempDir, which is
 * removed afterwards.
 */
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
    // A drive letter with its colon is dropped and the rest goes under HOME with backslashes
    // turned into slashes. For example, D:\Rec\Media_Data becomes HOME/Rec/Media_Data, and a drive
    // root maps to HOME itself. Paths that are already absolute keep their place with only
    // backslashes changed, and empty stays empty.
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

// Any absolute path counts as a fixed drive, even one not created yet. Relative and empty paths do
// not. Free space, however, can only be queried for a path that exists.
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

// CreateFolder makes one level only. It succeeds if the folder is already there and fails if the
// parent is missing or the name belongs to a file. RenameNoReplace fails and leaves the target
// untouched if the target already exists.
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

// The cases fix the block size at 102,400,000 bytes. 1,024,000,000 bytes is 10 whole blocks, times
// 100 gives 1000. One byte less is 9 blocks, giving 900. 102,399,999 bytes is no whole block,
// giving 0. 1,000,000,000 bytes at factor 10 is 9 blocks, giving 90. 2^62 bytes is capped at the
// largest int.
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
    // When free space is unknown, GetFreeSpace gives 0 and QueryFreeSpace gives no value.
    storage.freeBytes = std::nullopt;
    EXPECT_EQ(disk.GetFreeSpace("/x", 100), 0);
    EXPECT_FALSE(disk.QueryFreeSpace("/x", 100).has_value());
}

// StartProgram returns 0 for a missing path, a file that is not executable, and a directory.
TEST(ChildProcessTest, OnlyExecutableFilesAreStarted) {
    testing_support::TempDir dir;
    EXPECT_EQ(platform::StartProgram(dir.file("missing")), 0);
    testing_support::WriteFileBytes(dir.file("plain"), "not a program");
    EXPECT_EQ(platform::StartProgram(dir.file("plain")), 0);
    EXPECT_EQ(platform::StartProgram(dir.str()), 0);
}

// FUSE on a block device of this machine (ntfs-3g, exfat-fuse mount as "fuseblk") is a fixed
// drive; FUSE elsewhere (sshfs) and the network file systems are not.
TEST(StorageTest, LocalFuseDisksAreFixedNetworkOnesAreNot) {
    // File system magic values. They are passed with the mount type, and the magic is checked
    // first.
    constexpr long kFuse = 0x65735546;
    constexpr long kNfs = 0x6969;
    constexpr long kExt4 = 0xEF53;
    // Mount lines use the mountinfo format. The mount point is the fifth field, the type follows "
    // - ", and "\040" in the fourth line is a space. The last line mounts over /media/usb again
    // and hides the entry from the second line.
    const std::string mountInfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/usb rw,relatime shared:20 - fuseblk /dev/sdb1 rw,user_id=0\n"
        "41 22 0:44 / /mnt/remote rw,nosuid shared:21 - fuse.sshfs me@host:/srv rw\n"
        "42 41 8:33 / /mnt/remote/disk\\040two rw shared:22 - fuseblk /dev/sdc1 rw\n"
        "43 22 0:45 / /media/usb rw shared:23 - fuse.sshfs other:/x rw\n";
    struct Case {
        const char* path;
        long magic;
        const char* type;
        bool fixed;
    };
    // "/mnt/remotely" falls back to the root ext4 mount, so a mount point matches only whole path
    // components. "/srv/nfs" gets the root type ext4 but is still not local, because its magic
    // marks it as a network file system. With the FUSE magic, only the fuseblk type counts as
    // local.
    const Case cases[] = {
        {"/home/user/Media_Data", kExt4, "ext4", true},
        {"/mnt/remote/video", kFuse, "fuse.sshfs", false},
        {"/mnt/remote/disk two/rec", kFuse, "fuseblk", true},
        {"/mnt/remotely", kExt4, "ext4", true},          // a name that only starts like a mount
        {"/media/usb/rec", kFuse, "fuse.sshfs", false},  // the later mount lies on top
        {"/srv/nfs", kNfs, "ext4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MountTypeOf(c.path, mountInfo), c.type) << c.path;
        EXPECT_EQ(platform::IsLocalFilesystem(c.magic, platform::MountTypeOf(c.path, mountInfo)),
                  c.fixed)
            << c.path;
    }
    // Empty mount info gives an empty type. The FUSE magic with an unknown type is treated as not
    // local.
    EXPECT_EQ(platform::MountTypeOf("/x", ""), "");
    EXPECT_FALSE(platform::IsLocalFilesystem(kFuse, ""));
}

}  // namespace
