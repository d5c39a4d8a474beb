// A record root that goes away while channels record (a disk unplugged, a share gone, the
// folder moved): the minute's disk check finds no space there and closes the files, which cannot
// get their final names. Each is logged; once the root is back the clock's minute step names
// it, and what an exit left unnamed the next start names, without calling that exit a crash.
// Once with the root's folder moved away and back, once with the root's disk unmounted and
// mounted again in a mount namespace of its own (as root only; skipped where not allowed).
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "dvr/core/storage_roots.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/video/unnamed_recordings.h"
#include "platform/avi_reader.h"
#include "platform/message_box.h"
#include "platform/registry_store.h"
#include "tests/support/event_pump.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildFolder = "NORVI_VANISHED_ROOT_FOLDER";

// How the root goes and comes back. `hidden` is where its files can be seen while it is gone.
struct Disappearance {
    std::function<std::string()> vanish;  // an error text, empty when it went
    std::function<std::string()> back;
    std::string hidden;
};

using testing_support::FilesBelowWith;

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

// Every open file below root holds a few frames.
bool Writing(const std::string& root, std::size_t files) {
    return testing_support::PumpUntil(
        [&] {
            const auto open = FilesBelowWith(root, ".avi");
            return open.size() == files &&
                   std::all_of(open.begin(), open.end(), [&](const std::string& file) {
                       std::error_code error;
                       return fs::file_size(root + "/" + file, error) > 10'000;
                   });
        },
        std::chrono::seconds(20));
}

class Recorder {
public:
    Recorder(const std::string& folder, platform::ManualClock& clock) {
        dvr::DvrEnvironment env(folder + "/", platform::RegistryStore(folder + "/registry.ini"));
        env.clock = &clock;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
        started = dialog->OnInitDialog();
    }
    std::unique_ptr<dvr::CDvrMainDlg> dialog;
    bool started = false;
};

// Channel 1 records, channel 2 records motion clips (its picture always moves). The root goes
// away twice: the first time it comes back while the recorder runs, the second time only after
// an exit and a start without it.
void RecordWhileTheRootGoesAway(const std::string& folder, const std::string& root,
                                const Disappearance& disk) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    std::vector<std::string> boxes;
    platform::ScopedMessageBoxAnswerer answerer([&](const platform::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return platform::IDOK;
    });
    testing_support::WriteFileBytes(folder + "/DERUDUZI.dll", "[OPTION]\r\nAUTO=0\r\n");
    ASSERT_TRUE(platform::RegistryStore(folder + "/registry.ini")
                    .OpenOrCreateKey(dvr::kRecordRootKey)
                    ->SetValue("DATA", root));
    const std::string list = folder + "/" + dvr::kUnnamedRecordingsFile;
    const auto log = [&] { return testing_support::ReadFileBytes(folder + "/LOG/20240305.dat"); };
    const std::string notNamed =
        "SYS- Recording could not be named, its folder cannot be reached: ";
    const std::string named = "SYS- Recording named now that its folder is back: ";
    const std::string hour = root + "/2024030514/";
    platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9)};
    {
        Recorder recorder(folder, clock);
        ASSERT_TRUE(recorder.started);
        dvr::CDvrMainDlg& dialog = *recorder.dialog;
        dialog.OnChannel(1);
        dialog.OnCameraOn();
        dialog.OnRecord();
        dialog.OnChannel(2);
        dialog.OnCameraOn();
        dialog.OnMotion();
        ASSERT_TRUE(Writing(root, 2));
        dialog.OnClockTick();  // the first tick only takes the time

        ASSERT_EQ(disk.vanish(), "");
        clock.Advance(60);
        dialog.OnClockTick();  // 14:08:09: no space can be found there; channel 1 stops
        const std::string first = hour + "CH1/2024-03-05 14h07m09s";
        ASSERT_TRUE(testing_support::PumpUntil([&] {
            return log().find(notNamed + first + ".avi\r\n") != std::string::npos;
        })) << log();
        EXPECT_EQ(FilesBelowWith(disk.hidden, ".avi").size(), 2u);  // the clip goes on

        ASSERT_EQ(disk.back(), "");
        clock.Advance(60);
        dialog.OnClockTick();  // 14:09:09: named with the time it was closed; a new file
        EXPECT_TRUE(fs::exists(first + "-03-05 14h08m09sS.VEXO"));
        EXPECT_NE(log().find(named + first + "-03-05 14h08m09sS.VEXO\r\n"), std::string::npos)
            << log();
        ASSERT_TRUE(Writing(root, 2));

        ASSERT_EQ(disk.vanish(), "");
        clock.Advance(60);
        dialog.OnClockTick();  // 14:10:09
        ASSERT_TRUE(testing_support::PumpUntil([&] { return Count(log(), notNamed) == 2; }))
            << log();
        dialog.CloseInOrder();  // the clip cannot be named either
        EXPECT_EQ(Count(log(), notNamed), 3u) << log();
    }
    const std::string afterExit = log();
    const std::string exit = "SYS- program exit\r\n";
    EXPECT_EQ(afterExit.substr(afterExit.size() - exit.size()), exit) << afterExit;
    EXPECT_EQ(Count(testing_support::ReadFileBytes(list), "\n"), 2u);

    // A start while the root is still away names nothing and keeps the list.
    clock.Advance(60);
    {
        Recorder recorder(folder, clock);
        ASSERT_TRUE(recorder.started);
    }
    EXPECT_EQ(Count(log(), named), 1u) << log();
    EXPECT_EQ(Count(testing_support::ReadFileBytes(list), "\n"), 2u);

    // The next start with the root back names both, each with its own kind and end.
    ASSERT_EQ(disk.back(), "");
    clock.Advance(60);
    {
        Recorder recorder(folder, clock);
        ASSERT_TRUE(recorder.started);
    }
    const std::string all = log();
    EXPECT_EQ(Count(all, named), 3u) << all;
    EXPECT_NE(all.find(named + hour + "CH1/2024-03-05 14h09m09s-03-05 14h10m09sS.VEXO\r\n"),
              std::string::npos)
        << all;
    EXPECT_EQ(Count(all, "did not end normally"), 0u) << all;
    EXPECT_FALSE(fs::exists(list));
    EXPECT_TRUE(FilesBelowWith(root, ".avi").empty());
    const auto finished = FilesBelowWith(root, ".VEXO");
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(std::count_if(finished.begin(), finished.end(),
                            [](const std::string& file) {
                                return file.find("/CH2/") != std::string::npos &&
                                       file.ends_with("-03-05 14h10m09sM.VEXO");
                            }),
              1);
    for (const std::string& file : finished) {
        SCOPED_TRACE(file);
        platform::AviReader reader;
        ASSERT_TRUE(reader.Open(root + "/" + file)) << reader.Error();
        ASSERT_GT(reader.FrameCount(), 0);
        EXPECT_TRUE(reader.SeekToFrame(reader.FrameCount() - 1));
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(VanishedRecordRootTest, FolderMovedAwayAndBack) {
    testing_support::TempDir dir;
    const std::string disk = dir.str() + "/disk";
    const std::string away = dir.str() + "/away";
    fs::create_directories(disk);
    const auto move = [](const std::string& from, const std::string& to) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? std::string()
                                                          : std::string(std::strerror(errno));
    };
    RecordWhileTheRootGoesAway(
        dir.str(), disk + "/Media_Data",
        {[&] { return move(disk, away); }, [&] { return move(away, disk); }, away + "/Media_Data"});
}

// Runs only inside the child the test below starts in a mount namespace of its own: the root's
// disk is a folder mounted at "disk", unmounted while the recorder records.
TEST(VanishedRecordRootChild, DiskUnmountedAndMountedAgain) {
    const char* folder = std::getenv(kChildFolder);
    if (folder == nullptr) {
        GTEST_SKIP() << "runs only in the mount namespace the unmount test makes";
    }
    const std::string store = std::string(folder) + "/store";
    const std::string disk = std::string(folder) + "/disk";
    fs::create_directories(store);
    fs::create_directories(disk);
    const auto error = [](int result) {
        return result == 0 ? std::string() : std::string(std::strerror(errno));
    };
    const auto mount = [&] {
        return error(::mount(store.c_str(), disk.c_str(), nullptr, MS_BIND, nullptr));
    };
    ASSERT_EQ(mount(), "");
    RecordWhileTheRootGoesAway(
        folder, disk + "/Media_Data",
        {[&] { return error(::umount2(disk.c_str(), MNT_DETACH)); }, mount, store + "/Media_Data"});
    ::umount2(disk.c_str(), MNT_DETACH);
}

TEST(VanishedRecordRootTest, DiskUnmountedAndMountedAgain) {
    testing_support::TempDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, QString::fromStdString(dir.str()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // A private mount namespace: nothing mounted there is seen outside, and it goes with the
    // child.
    child.start("unshare", {"--mount", "--propagation", "private", "--",
                            QCoreApplication::applicationFilePath(),
                            "--gtest_filter=VanishedRecordRootChild.*"});
    if (!child.waitForStarted(10000)) {
        GTEST_SKIP() << "unshare cannot be run here";
    }
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string out = child.readAll().toStdString();
    if (out.find("unshare failed") != std::string::npos ||
        out.find("unshare: ") != std::string::npos) {
        GTEST_SKIP() << "no mount namespace of its own can be made here (it needs root): " << out;
    }
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
