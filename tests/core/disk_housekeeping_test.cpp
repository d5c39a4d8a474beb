// Automatic deletion on a temporary tree whose drive reports free space by how many hour folders
// are left, so each deletion frees a known amount.
#include "dvr/video/disk_housekeeping.h"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "platform/file_lock.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using dvr::DiskHousekeeping;
using dvr::HousekeepingRoot;
using dvr::HousekeepingSettings;
using testing_support::TempDir;

namespace {

constexpr uint64_t kBlock = dvr::CDiskSpace::kBlockBytes;  // 10 units of factor 10

// Free = capacity minus one block per hour folder still under the root.
class TreeStorage : public platform::Storage {
public:
    std::optional<platform::DiskFree> QueryFree(const std::string& path) const override {
        if (failing) {
            return std::nullopt;
        }
        uint64_t used = 0;
        for (const auto& entry : fs::directory_iterator(path)) {
            if (entry.is_directory() &&
                DiskHousekeeping::IsHourFolderName(entry.path().filename().string())) {
                used += kBlock;
            }
        }
        return platform::DiskFree{capacityBlocks * kBlock - used, capacityBlocks * kBlock};
    }
    uint64_t capacityBlocks = 0;
    bool failing = false;
};

void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    testing_support::WriteFileBytes(file.string(), "x");
}

std::set<std::string> Entries(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class HousekeepingTest : public ::testing::Test {
protected:
    HousekeepingTest() {
        // Now is 2024-03-05 11:30: 2024030511 is the current hour.
        for (const char* hour : {"2024030508", "2024030509", "2024030510", "2024030511"}) {
            Touch(root.path() / hour / "CH1" / "2024-03-05 08h00m00s-03-05 08h59m59sS.VEXO");
        }
        // Still open: its writer holds it under a lock.
        Touch(root.path() / "2024030507" / "CH2" / "2024-03-05 07h10m00s.avi");
        writer = platform::FileLock::Acquire(
            (root.path() / "2024030507" / "CH2" / "2024-03-05 07h10m00s.avi").string());
        Touch(root.path() / "2024030512" / "CH1" / "later.VEXO");  // a later hour: clock went back
        for (const char* other : {"LOG", "Log", "notes", "20240305", "20240305066"}) {
            fs::create_directories(root.path() / other);
        }
        Touch(root.path() / "2024030501");  // a file, not a folder
        settings.autoDelete = true;
        settings.recordLimitGb = 1;
        settings.recordRoot = root.str();
    }
    DiskHousekeeping Make() {
        return DiskHousekeeping(
            disk, clock, diskLock,
            {[this](HousekeepingRoot which) {
                 started.push_back(which == HousekeepingRoot::Record ? 'R' : 'B');
             },
             [this](HousekeepingRoot, const std::string& text) { skipped.push_back(text); },
             [this] { ++gaugeUpdates; }});
    }
    // Free space (units of factor 10) before the pass.
    void FreeUnits(int units) {
        const int hourFolders = 6;  // 07 to 12
        storage.capacityBlocks = uint64_t(units / 10 + hourFolders);
    }

    testing_support::ScopedEnglishTexts texts;
    TempDir root;
    std::optional<platform::FileLock> writer;
    TreeStorage storage;
    dvr::CDiskSpace disk{storage};
    platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 11, 30, 0)};
    platform::CriticalSection diskLock;
    HousekeepingSettings settings;
    std::string started;
    std::vector<std::string> skipped;
    int gaugeUpdates = 0;
    std::function<bool()> never = [] { return false; };
};

TEST_F(HousekeepingTest, DeletesOldestHourFoldersUntilTheLimitIsFree) {
    FreeUnits(80);  // two folders short of 100 units
    DiskHousekeeping housekeeping = Make();
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 2);
    EXPECT_EQ(Entries(root.path()),
              (std::set<std::string>{"2024030507", "2024030510", "2024030511", "2024030512", "LOG",
                                     "Log", "notes", "20240305", "20240305066", "2024030501"}));
    EXPECT_EQ(started, "R");
    EXPECT_EQ(gaugeUpdates, 1);
}

TEST_F(HousekeepingTest, AShortDriveKeepsTheCurrentHourOpenFilesAndOtherFolders) {
    FreeUnits(0);
    DiskHousekeeping housekeeping = Make();
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 3);
    EXPECT_EQ(Entries(root.path()),
              (std::set<std::string>{"2024030507", "2024030511", "2024030512", "LOG", "Log",
                                     "notes", "20240305", "20240305066", "2024030501"}));
    // The open file's folder goes once its file has its final name.
    fs::rename(root.path() / "2024030507/CH2/2024-03-05 07h10m00s.avi",
               root.path() / "2024030507/CH2/2024-03-05 07h10m00s-03-05 07h30m00sS.VEXO");
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 1);
    EXPECT_FALSE(fs::exists(root.path() / "2024030507"));
}

// An ".avi" that no writer holds is what a crash left (one without a frame, or one that could not
// be repaired): old footage all the same, it does not keep its hour folder for ever.
TEST_F(HousekeepingTest, AStaleOpenNameDoesNotKeepItsFolder) {
    Touch(root.path() / "2024030508" / "CH3" / "2024-03-05 08h20m00s.avi");
    writer.reset();  // the recorder closed the file in 2024030507 too, but could not rename it
    FreeUnits(0);
    DiskHousekeeping housekeeping = Make();
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 4);
    EXPECT_FALSE(fs::exists(root.path() / "2024030507"));
    EXPECT_FALSE(fs::exists(root.path() / "2024030508"));
}

TEST_F(HousekeepingTest, WhenEachPassRunsAndStops) {
    struct Case {
        const char* name;
        bool backup;
        int limitGb;
        int freeUnits;
        int deleted;
    };
    const Case cases[] = {
        // HDD 4 with 1,000,000,000 bytes free (90 units) is short.
        {"record, 90 of 400", false, 4, 90, 3},
        {"record, free at the limit", false, 1, 100, 1},
        {"record, free above the limit", false, 1, 110, 0},
        {"record, one folder short", false, 1, 90, 1},
        {"backup, free at the limit", true, 1, 100, 1},
        {"backup, at the margin", true, 1, 110, 0},
    };
    for (const Case& c : cases) {
        TempDir fresh;
        fs::copy(root.path(), fresh.path(), fs::copy_options::recursive);
        // The copy's open file is held by its writer as the original is.
        const auto held = platform::FileLock::Acquire(
            (fresh.path() / "2024030507" / "CH2" / "2024-03-05 07h10m00s.avi").string());
        HousekeepingSettings s;
        s.recordLimitGb = s.backupLimitGb = c.limitGb;
        (c.backup ? s.backupRoot : s.recordRoot) = fresh.str();
        FreeUnits(c.freeUnits);
        started.clear();
        DiskHousekeeping housekeeping = Make();
        const int deleted = c.backup ? housekeeping.CleanBackupDisk(s, never)
                                     : housekeeping.CleanRecordDisk(s, never);
        EXPECT_EQ(deleted, c.deleted) << c.name;
        EXPECT_EQ(started, c.freeUnits <= 100 * c.limitGb ? (c.backup ? "B" : "R") : "") << c.name;
    }
}

TEST_F(HousekeepingTest, AnUnreadableDriveOrNoRootSkipsThePassWithOneLine) {
    storage.failing = true;
    DiskHousekeeping housekeeping = Make();
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 0);
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 0);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], " Auto-deletion skipped: the free space cannot be read: " + root.str());
    EXPECT_EQ(Entries(root.path()).size(), 12u);

    // Once the drive answers again, a later fault is reported again.
    storage.failing = false;
    FreeUnits(500);
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, never), 0);
    storage.failing = true;
    housekeeping.CleanRecordDisk(settings, never);
    EXPECT_EQ(skipped.size(), 2u);

    settings.backupRoot.clear();
    EXPECT_EQ(housekeeping.CleanBackupDisk(settings, never), 0);
    EXPECT_EQ(skipped.back(), " Auto-deletion skipped: no folder is set.");
    EXPECT_EQ(started, "");
}

TEST_F(HousekeepingTest, AStopBetweenFoldersEndsThePass) {
    FreeUnits(0);
    DiskHousekeeping housekeeping = Make();
    int asked = 0;
    // Asked before 07 (open, kept), 08 (deleted) and 09, where the stop comes.
    EXPECT_EQ(housekeeping.CleanRecordDisk(settings, [&] { return ++asked > 2; }), 1);
    EXPECT_TRUE(fs::exists(root.path() / "2024030509"));
}

TEST_F(HousekeepingTest, OneRunAtATimeOnTheWorkerHoldingTheDiskLock) {
    FreeUnits(80);
    settings.autoDeleteBackup = true;
    settings.backupRoot = root.str();
    std::promise<void> entered, release;
    std::shared_future<void> go = release.get_future().share();
    DiskHousekeeping housekeeping(disk, clock, diskLock,
                                  {[&](HousekeepingRoot) {
                                       if (started.empty()) {
                                           entered.set_value();
                                           go.wait();
                                       }
                                       started += 'x';
                                   },
                                   {},
                                   {}});
    ASSERT_TRUE(housekeeping.Start(settings));
    entered.get_future().wait();
    EXPECT_TRUE(housekeeping.Running());
    EXPECT_FALSE(housekeeping.Start(settings));
    EXPECT_FALSE(std::async(std::launch::async, [&] {
                     const bool got = diskLock.try_lock();
                     if (got) {
                         diskLock.unlock();
                     }
                     return got;
                 }).get());
    release.set_value();
    for (int i = 0; i < 500 && housekeeping.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(housekeeping.Running());
    // The record pass freed 100 units; the backup pass (same drive) still wanted 110.
    EXPECT_EQ(started, "xx");
    EXPECT_FALSE(fs::exists(root.path() / "2024030510"));
    EXPECT_TRUE(housekeeping.Start(settings));
    housekeeping.Stop();
    EXPECT_FALSE(housekeeping.Running());
}

}  // namespace
