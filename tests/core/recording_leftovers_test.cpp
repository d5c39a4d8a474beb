// Files a crash left open: found before anything new is recorded, repaired and named on a
// worker with a log line each, and left alone (never aborting the program) where they cannot be
// repaired, renamed, or hold no frame.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "dvr/video/leftover_files.h"
#include "dvr/video/unnamed_recordings.h"
#include "platform/avi_file_writer.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorder_parts.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The day log, with the lines read under its lock.
struct Events : testing_support::RecordedEvents {
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

void LeaveOpenFile(const std::string& folder, const std::string& name, int frames) {
    avi_testing::LeaveOpenAviFile(folder, name, frames);
}

std::vector<std::string> Files(const std::string& root) {
    return testing_support::FilesBelow(root);
}

class RecordingLeftoversTest : public ::testing::Test {
protected:
    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir dir;
    std::string root = dir.str() + "/Media_Data";
    Events events;
};

// Start lists the files at once and hands the repairs to a worker: the caller (the window)
// goes on while a large file is still being repaired. Each file gets a log line.
TEST_F(RecordingLeftoversTest, RepairsRunOnAWorkerWithALineForEachFile) {
    LeaveOpenFile(root + "/2026050110/CH1", "2026-05-01 10h00m00s.avi", 6);
    LeaveOpenFile(root + "/2026050110/CH2", "2026-05-01 10h00m00s.avi", 4);
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::atomic<int> repairs{0};
    dvr::LeftoverRepair repair(events, [&](const std::string& path) {
        ++repairs;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return released; });  // a very large file
        return platform::RepairAviFile(path);
    });
    EXPECT_EQ(repair.Start({root, dir.str() + "/no backup"}), 2);
    EXPECT_EQ(events.Lines(),
              std::vector<std::string>{
                  "12:0: The program did not end normally last time. Files left open: 2"});
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    repair.Wait();
    EXPECT_EQ(repairs, 2);
    EXPECT_EQ(repair.Finished(), 2);
    const auto files = Files(root);
    ASSERT_EQ(files.size(), 2u);
    const auto lines = events.Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].substr(files[i].size() - 6), "S.VEXO");
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "12:0: Recording repaired " + root + "/" + files[i]),
                  lines.end())
            << files[i];
        EXPECT_EQ(avi_testing::DecodeFile(root + "/" + files[i]).frames.size(), i == 0 ? 6u : 4u);
    }
    // Nothing is left for the next start.
    EXPECT_EQ(repair.Start({root}), 0);
}

// A leftover without a whole frame holds no footage: what a writer leaves that died before its
// first frame is removed with one line in the log, and the next start finds nothing (no abnormal
// end is logged). A file of another kind that only has the open name is no leftover: left alone,
// never counted.
TEST_F(RecordingLeftoversTest, ALeftoverWithoutAWholeFrameIsRemovedAndLoggedOnce) {
    const std::string folder = root + "/2026050110/CH3/";
    fs::create_directories(folder);
    testing_support::WriteFileBytes(folder + "2026-05-01 10h00m00s.avi", "RIFF");
    testing_support::WriteFileBytes(folder + "2026-05-01 10h01m00s.avi", "");
    LeaveOpenFile(folder, "2026-05-01 10h02m00s.avi", 0);  // headers only
    LeaveOpenFile(folder, "2026-05-01 10h03m00s.avi", 1);
    const std::string oneFrame =
        testing_support::ReadFileBytes(folder + "2026-05-01 10h03m00s.avi");
    // The first frame cut short: a power cut inside it.
    testing_support::WriteFileBytes(folder + "2026-05-01 10h03m00s.avi",
                                    oneFrame.substr(0, oneFrame.size() - 100));
    testing_support::WriteFileBytes(folder + "2026-05-01 10h04m00s.avi", std::string(5000, 'x'));
    {
        dvr::LeftoverRepair repair(events);
        EXPECT_EQ(repair.Start({root}), 4);
    }
    EXPECT_EQ(Files(root), std::vector<std::string>{"2026050110/CH3/2026-05-01 10h04m00s.avi"});
    const auto lines = events.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "12:0: The program did not end normally last time. Files left open: 4");
    for (const char* stem : {"10h00m00s", "10h01m00s", "10h02m00s", "10h03m00s"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             "12:0: Recording without a whole frame removed " + folder +
                                 "2026-05-01 " + stem + ".avi"),
                  1)
            << stem;
    }
    // The next start: nothing left open, nothing logged.
    dvr::LeftoverRepair again(events);
    EXPECT_EQ(again.Start({root}), 0);
    EXPECT_EQ(events.Lines().size(), 5u);
}

// Only what a run of this user left open counts: a file that a running recorder holds under its
// lock is neither repaired nor counted, and a start after a normal end logs no abnormal end.
TEST_F(RecordingLeftoversTest, FilesHeldOpenByARunningRecorderAreNoLeftovers) {
    const std::string folder = root + "/2026050110/CH1/";
    fs::create_directories(folder);
    platform::AviFileWriter writer;
    platform::AviStreamSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.frameRate = 5;
    ASSERT_TRUE(writer.Open(folder + "2026-05-01 10h00m00s.avi", settings));
    const auto frame = avi_testing::SmoothFrame(320, 240, 0);
    ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size()), platform::AviWriteResult::kWritten);
    EXPECT_TRUE(dvr::FindLeftoverFiles(root).empty());
    {
        dvr::LeftoverRepair repair(events);
        EXPECT_EQ(repair.Start({root}), 0);
    }
    EXPECT_TRUE(events.Lines().empty());
    EXPECT_EQ(Files(root), std::vector<std::string>{"2026050110/CH1/2026-05-01 10h00m00s.avi"});
    ASSERT_TRUE(writer.Close());
}

// A root on a read-only file system (a child process mounts one for itself): the start-up goes
// on, the files stay as they are.
TEST_F(RecordingLeftoversTest, LeftoversOnAReadOnlyRootAreLeftAlone) {
    LeaveOpenFile(root + "/2026050110/CH1", "2026-05-01 10h00m00s.avi", 3);
    const auto before = Files(root);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(root.c_str(), root.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                0) {
            ::_exit(77);  // no mount namespace here
        }
        Events quiet;
        dvr::LeftoverRepair repair(quiet);
        repair.Start({root});
        repair.Wait();
        const auto lines = quiet.Lines();
        const bool told = lines.size() == 2 &&
                          lines[1].find("Recording could not be repaired") != std::string::npos;
        ::_exit(repair.Finished() == 0 && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot mount a read-only root here";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Files(root), before);
}

// The list of files an exit could not name, as the next start reads it: lines that are no entry
// (an edited or damaged list) are dropped, a file whose folder is back is named with its own end
// and kind, one whose folder is back without it is dropped, one whose folder is still away stays.
TEST_F(RecordingLeftoversTest, TheNextStartNamesWhatTheListHoldsAndKeepsWhatIsStillAway) {
    const std::string hour = root + "/2026050110/";
    LeaveOpenFile(hour + "CH1", "2026-05-01 10h00m00s.avi", 3);
    fs::create_directories(hour + "CH2");
    const std::string list = dir.file("UNNAMED.lst");
    testing_support::WriteFileBytes(
        list, "S\t2026-05-01 10:20:30\t" + hour + "CH1/2026-05-01 10h00m00s\n" +
                  "M\t2026-05-01 10:21:00\t" + hour + "CH2/2026-05-01 10h05m00s\n" +
                  "M\t2026-05-01 10:22:00\t" + root + "/2026050111/CH3/2026-05-01 11h00m00s\n" +
                  "garbage\n\nX\t2026-05-01 10:20:30\t/a/b\nS\tnot a time\t/a/b\n" +
                  "S\t2026-05-01 10:20:30\trelative/b\nS\t2026-05-01 10:20:30\t\n" +
                  "S\t2026-05-01 25:20:30\t/a/b\n");
    dvr::UnnamedRecordings unnamed(events);
    unnamed.KeepIn(list);
    EXPECT_EQ(unnamed.Count(), 3);
    EXPECT_EQ(unnamed.NameWhatIsBack(), 1);
    EXPECT_EQ(Files(root), std::vector<std::string>{
                               "2026050110/CH1/2026-05-01 10h00m00s-05-01 10h20m30sS.VEXO"});
    EXPECT_EQ(events.Lines(),
              std::vector<std::string>{"12:0: Recording named now that its folder is back: " +
                                       hour + "CH1/2026-05-01 10h00m00s-05-01 10h20m30sS.VEXO"});
    const std::string away = root + "/2026050111/CH3/2026-05-01 11h00m00s";
    EXPECT_EQ(unnamed.Count(), 1);
    EXPECT_TRUE(unnamed.Holds(away + ".avi"));
    EXPECT_EQ(testing_support::ReadFileBytes(list), "M\t2026-05-01 10:22:00\t" + away + "\n");

    // Back now, and named as the clip it was.
    LeaveOpenFile(root + "/2026050111/CH3", "2026-05-01 11h00m00s.avi", 3);
    EXPECT_EQ(unnamed.NameWhatIsBack(), 1);
    EXPECT_TRUE(fs::exists(away + "-05-01 10h22m00sM.VEXO"));
    EXPECT_EQ(unnamed.Count(), 0);
    EXPECT_FALSE(fs::exists(list));
}

}  // namespace
