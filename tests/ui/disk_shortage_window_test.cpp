// A disk running short while four synthetic cameras record: the clock's disk check closes and
// names every open file at once, each channel logs its stop, and when there is room again each
// channel goes on in a new file that starts at the time it resumed. Once with a storage whose
// free space the test sets, once on a small tmpfs driven into shortage and then full (as root
// only; skipped where it cannot be mounted).
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "dvr/core/storage_roots.h"
#include "platform/avi_reader.h"
#include "platform/registry_store.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/event_pump.h"
#include "tests/ui/alarm_window_fixture.h"

namespace fs = std::filesystem;

namespace {

using alarm_testing::AlarmWindowTest;

using testing_support::FilesBelowWith;

void StartFourChannelsRecording(dvr::CDvrMainDlg& dialog) {
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        dialog.OnChannel(ch);
        dialog.OnCameraOn();
        dialog.OnRecord();
    }
}

// Waits until every channel writes its file, then lets them record for a while.
bool RecordSomeFrames(const std::string& root) {
    const bool writing = testing_support::PumpUntil(
        [&] {
            const auto open = FilesBelowWith(root, ".avi");
            return open.size() == 4 &&
                   std::all_of(open.begin(), open.end(), [&](const std::string& file) {
                       std::error_code error;
                       // The first key frame of 320x240 alone is over ten kilobytes.
                       return fs::file_size(root + "/" + file, error) > 10'000;
                   });
        },
        std::chrono::seconds(20));
    testing_support::PumpFor(std::chrono::milliseconds(1000));
    return writing;
}

// What the player sees: the file opens, and its last frame can be reached and decoded.
void ExpectPlaysToLastFrame(const std::string& path) {
    SCOPED_TRACE(path);
    platform::AviReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    ASSERT_GT(reader.FrameCount(), 0);
    EXPECT_TRUE(reader.SeekToFrame(reader.FrameCount() - 1));
    std::vector<uint8_t> picture;
    EXPECT_TRUE(reader.Picture(picture));
}

// "<stem>-MM-DD HHhMMmSSsS.VEXO" -> the seconds of the day at its start and at its end.
std::pair<int, int> StartAndEndSeconds(const std::string& file) {
    const std::string name = fs::path(file).filename().string();
    const auto seconds = [&](std::size_t hour) {
        return std::stoi(name.substr(hour, 2)) * 3600 + std::stoi(name.substr(hour + 3, 2)) * 60 +
               std::stoi(name.substr(hour + 6, 2));
    };
    return {seconds(11), seconds(27)};
}

TEST_F(AlarmWindowTest, AShortDiskClosesAndNamesEveryFileAndRecordingResumesInNewOnes) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "4");
    // No automatic deletion: its worker would read the free space while the test changes it.
    auto dialog = Start("[OPTION]\r\nAUTO=0\r\n");
    const std::string root = dialog->m_paths.recordRoot;
    StartFourChannelsRecording(*dialog);
    ASSERT_TRUE(RecordSomeFrames(root));
    dialog->OnClockTick();  // the first tick only takes the time

    storage.freeBytes = 921'599'999;
    clock.Advance(60);
    dialog->OnClockTick();  // 14:08:09: the disk check finds the shortage
    // Every file is closed and named at once, without waiting for another frame's turn; each
    // recording thread logs its stop right after it has named its file.
    const auto stopLogged = [&] {
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            if (!Logged(":CH" + std::to_string(ch) +
                        "-Video recording stop: default recording space shortage\r\n")) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return FilesBelowWith(root, ".VEXO").size() == 4 && stopLogged(); },
        std::chrono::seconds(5)));
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        EXPECT_TRUE(Logged(":CH" + std::to_string(ch) +
                           "-Video recording stop: default recording space shortage\r\n"))
            << Log();
    }
    const std::vector<std::string> stopped = FilesBelowWith(root, ".VEXO");
    for (const std::string& file : stopped) {
        EXPECT_NE(file.find("-03-05 14h08m09sS.VEXO"), std::string::npos) << file;
        ExpectPlaysToLastFrame(root + "/" + file);
    }
    // Nothing is written while the disk is short.
    testing_support::PumpFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());

    // Two minutes later there is room again: each channel goes on in a file of its own that
    // starts now, so the pause stays in the time line.
    clock.Advance(60);
    dialog->OnClockTick();
    storage.freeBytes = uint64_t(50) << 30;
    clock.Advance(60);
    dialog->OnClockTick();  // 14:10:09
    const auto resumed = FilesBelowWith(root, ".avi");
    ASSERT_EQ(resumed.size(), 4u);
    for (const std::string& file : resumed) {
        EXPECT_NE(file.find("2024-03-05 14h10m09s.avi"), std::string::npos) << file;
    }
    ASSERT_TRUE(RecordSomeFrames(root));
    dialog->CloseInOrder();
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());
    const auto all = FilesBelowWith(root, ".VEXO");
    EXPECT_EQ(all.size(), 8u);
    for (const std::string& file : all) {
        ExpectPlaysToLastFrame(root + "/" + file);
    }
}

// A record disk whose free space cannot be read (a drive gone, a network share that no longer
// answers) is treated as full: recording must not go on writing where nothing says there is
// room. Two channels record and a backup copy is made; the minute's check cannot measure
// either disk: both shortages are logged, every file is closed and named, and once the disks
// answer again with room the channels go on in new files.
TEST_F(AlarmWindowTest, AFreeSpaceQueryThatFailsCountsAsAShortage) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    const std::string backupRoot = program.str() + "/Backup";
    ASSERT_TRUE(platform::RegistryStore(registryFile)
                    .OpenOrCreateKey(dvr::kBackupRootKey)
                    ->SetValue("DATA", backupRoot));
    auto dialog = Start("[OPTION]\r\nAUTO=0\r\nBACKUPUSE=1\r\n");
    const std::string root = dialog->m_paths.recordRoot;
    for (int ch = 1; ch <= 2; ++ch) {
        dialog->OnChannel(ch);
        dialog->OnCameraOn();
        dialog->OnRecord();
    }
    // Frames in both files before the check.
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] {
            const auto open = FilesBelowWith(root, ".avi");
            return open.size() == 2 &&
                   std::all_of(open.begin(), open.end(), [&](const std::string& file) {
                       std::error_code error;
                       return fs::file_size(root + "/" + file, error) > 10'000;
                   });
        },
        std::chrono::seconds(20)));
    dialog->OnClockTick();  // the first tick only takes the time

    storage.freeBytes.reset();  // every query fails
    clock.Advance(60);
    dialog->OnClockTick();  // 14:08:09
    EXPECT_EQ(dialog->m_channels.recordDiskFull, 1);
    EXPECT_EQ(dialog->m_channels.backupDiskFull, 1);
    EXPECT_TRUE(Logged("2024-03-05 14:08:09:SYS- default recording space shortage\r\n")) << Log();
    EXPECT_TRUE(Logged("2024-03-05 14:08:09:SYS- Backup storage space shortage\r\n")) << Log();
    // Each recording thread closes and names its file, then logs its stop.
    const auto stopLogged = [&](int ch) {
        return Logged(":CH" + std::to_string(ch) +
                      "-Video recording stop: default recording space shortage\r\n");
    };
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] {
            return FilesBelowWith(root, ".avi").empty() &&
                   FilesBelowWith(root, ".VEXO").size() == 2 && stopLogged(1) && stopLogged(2);
        },
        std::chrono::seconds(5)))
        << Log();
    // Still unreadable at the next minute: nothing resumes.
    clock.Advance(60);
    dialog->OnClockTick();
    testing_support::PumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());

    storage.freeBytes = uint64_t(50) << 30;
    clock.Advance(60);
    dialog->OnClockTick();  // 14:10:09
    EXPECT_EQ(dialog->m_channels.recordDiskFull, 0);
    EXPECT_EQ(dialog->m_channels.backupDiskFull, 0);
    EXPECT_EQ(FilesBelowWith(root, ".avi").size(), 2u);
    dialog->CloseInOrder();
}

// A tmpfs mounted for the test and resized to drive the disk short, full and back; unmounted
// at the end. Mounting needs root: Mounted() says whether it worked.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(std::string folder) : folder_(std::move(folder)) {
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1100m,mode=0755") == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~ScopedTmpfs() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    std::string Error() const { return std::strerror(error_); }
    // Makes the file system hold what it holds now plus freeBytes of room.
    bool LeaveFree(uint64_t freeBytes) const {
        struct statvfs info {};
        if (::statvfs(folder_.c_str(), &info) != 0) {
            return false;
        }
        const uint64_t used = uint64_t(info.f_blocks - info.f_bfree) * info.f_frsize;
        const std::string options = "size=" + std::to_string((used + freeBytes) / 1024) + "k";
        return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
    }

private:
    std::string folder_;
    bool mounted_ = false;
    int error_ = 0;
};

// The whole recorder on the real clock and the real free space of a small tmpfs.
TEST(DiskShortageOnTmpfsTest, FilesNamedAtTheShortageAndResumedFilesKeepTheWallClock) {
    testing_support::TempDir program;
    ScopedTmpfs disk(program.str());
    if (!disk.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
    }
    testing_support::ScopedEnglishTexts texts;
    testing_support::RecordedMessageBoxes boxes;
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "4");
    const std::string root = program.str() + "/Media_Data";
    {
        dvr::DvrEnvironment env(program.str() + "/",
                                platform::RegistryStore(program.file("registry.ini")));
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        dvr::CDvrMainDlg dialog(std::move(env));
        ASSERT_TRUE(dialog.OnInitDialog());
        StartFourChannelsRecording(dialog);
        ASSERT_TRUE(RecordSomeFrames(root));

        // Short: below 921,600,000 bytes free. The minute's disk check closes every file.
        ASSERT_TRUE(disk.LeaveFree(900'000'000));
        dialog.OnDiskShortage();
        ASSERT_TRUE(testing_support::PumpUntil(
            [&] { return FilesBelowWith(root, ".VEXO").size() == 4; }, std::chrono::seconds(5)));
        EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());
        testing_support::PumpFor(std::chrono::milliseconds(1500));  // a pause

        // Room again: at the next minute each channel goes on in a new file.
        ASSERT_TRUE(disk.LeaveFree(1'100'000'000));
        dialog.OnDiskShortage();
        dialog.CountFileMinutes();
        ASSERT_EQ(FilesBelowWith(root, ".avi").size(), 4u);
        ASSERT_TRUE(RecordSomeFrames(root));

        // Full before the minute's check sees it: the writers stop on the full disk, and each
        // file still gets its name.
        ASSERT_TRUE(disk.LeaveFree(64 * 1024));
        ASSERT_TRUE(testing_support::PumpUntil([&] { return FilesBelowWith(root, ".avi").empty(); },
                                               std::chrono::seconds(20)));
        ASSERT_TRUE(disk.LeaveFree(1'100'000'000));
        testing_support::PumpFor(std::chrono::milliseconds(1200));
        dialog.OnDiskShortage();
        dialog.CountFileMinutes();
        ASSERT_EQ(FilesBelowWith(root, ".avi").size(), 4u);
        ASSERT_TRUE(RecordSomeFrames(root));
        dialog.CloseInOrder();
    }
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());
    const auto files = FilesBelowWith(root, ".VEXO");
    ASSERT_EQ(files.size(), 12u);
    std::map<std::string, std::vector<std::string>> byChannel;
    for (const std::string& file : files) {
        byChannel[fs::path(file).parent_path().filename().string()].push_back(file);
    }
    for (auto& [channel, channelFiles] : byChannel) {
        ASSERT_EQ(channelFiles.size(), 3u) << channel;
        std::sort(channelFiles.begin(), channelFiles.end());
        int previousEnd = -1;
        for (const std::string& file : channelFiles) {
            SCOPED_TRACE(file);
            ExpectPlaysToLastFrame(root + "/" + file);
            // The time the frames stand for is the time between the file's stamps (one second
            // of rounding at each end, a slot of lateness).
            const auto decoded = avi_testing::DecodeFile(root + "/" + file);
            ASSERT_TRUE(decoded.ok);
            ASSERT_GT(decoded.rateNum, 0);
            // From the stream's length, or where a file closed on a full disk has none, from
            // the last frame's time.
            const int64_t frameTimes =
                std::max<int64_t>(decoded.frameTimes,
                                  decoded.packetTimes.empty() ? 0 : decoded.packetTimes.back() + 1);
            const double played = double(frameTimes) * decoded.rateDen / decoded.rateNum;
            EXPECT_GE(played, 1.0);
            const auto [start, end] = StartAndEndSeconds(file);
            EXPECT_NEAR(played, end - start, 1.5);
            // A resumed file starts after the last one ended: the pause is not squeezed out.
            EXPECT_GE(start, previousEnd);
            if (previousEnd >= 0) {
                EXPECT_GE(start - previousEnd, 1);
            }
            previousEnd = end;
        }
    }
}

}  // namespace
