#include "dvr/video/recording_control.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dvr/playback/recording_search.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"
#include "dvr/video/leftover_files.h"
#include "dvr/video/recording_names.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorder_parts.h"
#include "tests/support/test_support.h"

using dvr::RecordingControl;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

using Consumers = testing_support::RecorderConsumers;
using Events = testing_support::RecordedEvents;

std::vector<std::string> Files(const std::string& root) {
    return testing_support::FilesBelow(root);
}

template <typename Condition>
bool WaitFor(Condition condition) {
    for (int i = 0; i < 3000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class RecordingTest : public ::testing::Test {
protected:
    RecordingTest() {
        tables.Init();
        testing_support::PrepareFourChannels(channels, sync, options, paths, avi, root.str());
        consumers.recording = &recording;
        Publish();
    }
    // What the main window does after changing its copies: the threads see them from now on.
    void Publish() {
        settings.Publish(dvr::CollectRecorderSettings(channels.name, options, paths));
    }
    ~RecordingTest() override { recording.StopRecordThreads(); }

    void SetTime(int y, int mo, int d, int h, int mi, int s) {
        clock.Set(platform::LocalTimeToEpoch(y, mo, d, h, mi, s));
    }
    // Sends one frame a record slot apart and waits until the recording thread took it.
    void Frame(int ch) {
        sampleTime[ch] += 0.2;
        std::vector<uint8_t> frame = avi_testing::SmoothFrame(320, 240, int(sampleTime[ch] * 5));
        road.OnFrame(ch, sampleTime[ch], frame.data(), long(frame.size()));
        ASSERT_TRUE(
            WaitFor([&] { return !channels.copyPending[ch] && !channels.rotateRequested[ch]; }));
        // A file change clears its request under the record lock: once the lock is free again,
        // the change is done.
        std::lock_guard<platform::CriticalSection> lock(sync.record[ch]);
    }
    // The clock's minute steps up to (and including) the given minute of the current hour.
    void CountMinutes(int minutes) {
        for (int i = 0; i < minutes; ++i) {
            clock.Advance(60);
            recording.CountFileMinutes();
        }
    }

    testing_support::ScopedEnglishTexts texts;
    TempDir root;
    dvr::ChannelState channels;
    dvr::ChannelSync sync;
    dvr::StoragePaths paths;
    dvr::OperatingOptions options;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::CMotionDetector tables;
    dvr::CAviRecorder avi;
    platform::ManualClock clock;
    testing_support::FakeStorage storage;
    dvr::CDiskSpace disk{storage};
    Events events;
    Consumers consumers;
    RecordingControl recording{{channels, sync, settings}, avi, clock, disk, events};
    dvr::FrameRoad road{
        {channels, settings, remote, sync}, tables, clock, root.str() + "/", consumers};
    dvr::PerChannel<double> sampleTime{};
};

TEST_F(RecordingTest, NamesFollowTheClockThroughHourDayAndFileChange) {
    struct Case {
        int y, mo, d, h, mi, s;  // start
        int fileHours;
        const char* name;
        const char* firstFile;   // relative to the record root, after the change
        const char* secondFile;  // after the stop
    };
    const Case cases[] = {
        {2024, 3, 5, 14, 7, 9, 1, "CH2",
         "2024030514/CH2/2024-03-05 14h07m09s-03-05 15h07m09sS.VEXO",
         "2024030515/CH2/2024-03-05 15h07m09s-03-05 15h08m09sS.VEXO"},
        {2026, 12, 31, 23, 30, 0, 1, "Front door",
         "2026123123/Front door/2026-12-31 23h30m00s-01-01 00h30m00sS.VEXO",
         "2027010100/Front door/2027-01-01 00h30m00s-01-01 00h31m00sS.VEXO"},
        {2025, 6, 1, 8, 0, 30, 2, "a/b",
         "2025060108/a_b/2025-06-01 08h00m30s-06-01 10h00m30sS.VEXO",
         "2025060110/a_b/2025-06-01 10h00m30s-06-01 10h01m30sS.VEXO"},
    };
    int ch = 0;
    for (const Case& c : cases) {
        ch = ch % 4 + 1;
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.recordRoot);
        channels.name[ch] = c.name;
        options.fileHours = c.fileHours;
        Publish();
        SetTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
        recording.BeginRecording(0, ch);
        ASSERT_EQ(channels.recording[ch], 1);
        for (int i = 0; i < 3; ++i) {
            Frame(ch);
        }
        CountMinutes(c.fileHours * 60);  // the file time is up ...
        Frame(ch);                       // ... so this frame changes the file
        Frame(ch);
        CountMinutes(1);
        recording.ToggleRecording(ch, "", "", false);
        EXPECT_EQ(Files(paths.recordRoot), (std::vector<std::string>{c.firstFile, c.secondFile}));
    }
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_NE(std::find(events.lines.begin(), events.lines.end(), "10:1:File created"),
              events.lines.end());
}

TEST_F(RecordingTest, FilesOfARecordingPlayWithEveryFrame) {
    SetTime(2026, 5, 1, 10, 0, 0);
    recording.BeginRecording(0, 1);
    std::vector<std::vector<uint8_t>> written;
    for (int i = 0; i < 25; ++i) {
        sampleTime[1] += 0.2;
        written.push_back(avi_testing::SmoothFrame(320, 240, i));
        std::vector<uint8_t> frame = written.back();
        road.OnFrame(1, sampleTime[1], frame.data(), long(frame.size()));
        ASSERT_TRUE(WaitFor([&] { return !channels.copyPending[1]; }));
    }
    clock.Advance(30);
    recording.ToggleRecording(1, "", "", false);
    const auto files = Files(paths.recordRoot);
    ASSERT_EQ(files.size(), 1u);
    avi_testing::ExpectPlays(paths.recordRoot + "/" + files[0], 320, 240, 5, written);
}

TEST_F(RecordingTest, FullDiskClosesAndNamesTheFileThenResumesInANewOne) {
    SetTime(2026, 5, 1, 10, 0, 0);
    recording.BeginRecording(0, 3);
    Frame(3);
    clock.Advance(5);
    recording.SetRecordDiskFull(true);  // the recording thread closes and names the file
    ASSERT_TRUE(WaitFor([&] { return channels.diskFullStopped[3] == 1; }));
    EXPECT_EQ(
        Files(paths.recordRoot),
        std::vector<std::string>{"2026050110/CH3/2026-05-01 10h00m00s-05-01 10h00m05sS.VEXO"});
    Frame(3);  // no frame is taken while stopped
    EXPECT_EQ(channels.copyPending[3], 0);

    recording.SetRecordDiskFull(false);
    storage.freeBytes = uint64_t(10) << 30;
    CountMinutes(1);  // room again: a new file with a new stem
    EXPECT_EQ(channels.diskFullStopped[3], 0);
    Frame(3);
    recording.ToggleRecording(3, "", "", false);
    EXPECT_EQ(
        Files(paths.recordRoot),
        (std::vector<std::string>{"2026050110/CH3/2026-05-01 10h00m00s-05-01 10h00m05sS.VEXO",
                                  "2026050110/CH3/2026-05-01 10h01m05s-05-01 10h01m05sS.VEXO"}));
}

TEST_F(RecordingTest, BackupSetGetsTheSameNames) {
    paths.backupRoot = root.str() + "/Backup";
    paths.backupOn = 1;
    Publish();
    SetTime(2026, 5, 1, 10, 0, 0);
    recording.BeginRecording(0, 2);
    Frame(2);
    Frame(2);
    clock.Advance(61);
    recording.ToggleRecording(2, "", "", false);
    const std::vector<std::string> expected{
        "2026050110/CH2/2026-05-01 10h00m00s-05-01 10h01m01sS.VEXO"};
    EXPECT_EQ(Files(paths.recordRoot), expected);
    EXPECT_EQ(Files(paths.backupRoot), expected);
    EXPECT_EQ(avi_testing::DecodeFile(paths.backupRoot + "/" + expected[0]).frames.size(), 2u);
}

TEST_F(RecordingTest, FourChannelsRecordAtOnce) {
    SetTime(2026, 5, 1, 10, 0, 0);
    for (int ch = 1; ch <= 4; ++ch) {
        recording.BeginRecording(0, ch);
    }
    std::vector<std::thread> grabbers;
    for (int ch = 1; ch <= 4; ++ch) {
        grabbers.emplace_back([this, ch] {
            for (int i = 0; i < 20; ++i) {
                Frame(ch);
            }
        });
    }
    for (auto& grabber : grabbers) {
        grabber.join();
    }
    for (int ch = 1; ch <= 4; ++ch) {
        recording.ToggleRecording(ch, "", "", false);
    }
    const auto files = Files(paths.recordRoot);
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& file : files) {
        EXPECT_EQ(avi_testing::DecodeFile(paths.recordRoot + "/" + file).frames.size(), 20u)
            << file;
    }
}

TEST_F(RecordingTest, FilesLeftOpenByACrashAreFinishedAtStartUp) {
    const std::string folder = paths.recordRoot + "/2026050110/CH1/";
    fs::create_directories(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        dvr::CAviRecorder dying;
        dying.InitBitmapHeaders();
        dying.InitCompressOptions(320, 240, 1);
        dying.OpenFile(5, folder, "2026-05-01 10h00m00s.avi", 1, 1, 5);
        for (int i = 0; i < 12; ++i) {
            auto frame = avi_testing::SmoothFrame(320, 240, i);
            dying.WriteFrame(frame.data(), 1, long(frame.size()));
        }
        ::_exit(0);  // no close: as if the program was killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string open = folder + "2026-05-01 10h00m00s.avi";
    ASSERT_TRUE(fs::exists(open));
    struct stat info {};
    ASSERT_EQ(::stat(open.c_str(), &info), 0);
    // The end stamp is the file's last change, in local time.
    const std::string ended = dvr::EndStamp(platform::Clock::LocalTime(info.st_mtime));

    EXPECT_EQ(recording.FinishLeftoverFiles(paths.recordRoot), 1);
    const auto files = Files(paths.recordRoot);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], "2026050110/CH1/2026-05-01 10h00m00s-" + ended + "S.VEXO");
    EXPECT_EQ(avi_testing::DecodeFile(paths.recordRoot + "/" + files[0]).frames.size(), 12u);
    EXPECT_EQ(recording.FinishLeftoverFiles(paths.recordRoot), 0);
}

// Motion clips stay clips: one open at the program's exit is closed as a clip, and one a kill
// left open (its file and the marker beside it, as the disk holds them) is named a clip by the
// next start. The player's motion filter lists both; nothing is left beside them.
TEST_F(RecordingTest, MotionClipsStayClipsThroughExitAndCrash) {
    SetTime(2026, 12, 13, 1, 10, 0);
    ASSERT_TRUE(recording.OpenMotionClip(1));
    ASSERT_TRUE(recording.OpenMotionClip(2));
    for (int i = 0; i < 6; ++i) {
        Frame(1);
        Frame(2);
    }
    // Killed now: a copy of channel 2's folder is what a kill leaves.
    const std::string crashed = root.str() + "/crashed";
    fs::create_directories(crashed + "/2026121301");
    fs::copy(paths.recordRoot + "/2026121301/CH2", crashed + "/2026121301/CH2",
             fs::copy_options::recursive);
    clock.Advance(20);
    for (int ch = 1; ch <= 4; ++ch) {
        recording.ShutDownChannel(ch);  // the program's exit
    }
    testing_support::RecordedEvents quiet;
    dvr::LeftoverRepair repair(quiet);
    EXPECT_EQ(repair.Start({crashed}), 1);
    repair.Wait();
    EXPECT_EQ(repair.Finished(), 1);

    const auto motionClips = [](const std::string& at) {
        std::vector<std::string> names;
        dvr::SearchRequest request{at, {2026121300, 2026121323}, "", dvr::RecordingKind::Motion};
        dvr::ListRecordings(
            request, [] { return true; },
            [&](dvr::RecordingRow&& row) { names.push_back(row.channel + "/" + row.fileName); });
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(motionClips(paths.recordRoot),
              (std::vector<std::string>{"CH1/2026-12-13 01h10m00s-12-13 01h10m20sM.VEXO",
                                        "CH2/2026-12-13 01h10m00s-12-13 01h10m20sM.VEXO"}));
    const auto repaired = motionClips(crashed);
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].substr(0, 25), "CH2/2026-12-13 01h10m00s-");
    EXPECT_EQ(repaired[0].substr(repaired[0].size() - 6), "M.VEXO");
    EXPECT_EQ(avi_testing::DecodeFile(crashed + "/2026121301/" + repaired[0]).frames.size(), 6u);
    // No marker stays behind anywhere.
    EXPECT_EQ(Files(paths.recordRoot).size(), 2u);
    EXPECT_EQ(Files(crashed).size(), 1u);
}

// The slots keep every file's declared rate true to the time its frames took, whatever the
// camera delivers, and a frame standing for several slots is encoded once.
TEST_F(RecordingTest, FilesKeepWallTimeAtEveryPairOfRates) {
    struct Case {
        int live, record, seconds;
    };
    const Case cases[] = {{10, 1, 12}, {30, 3, 6}, {25, 7, 4}, {10, 5, 4}, {5, 15, 3}, {3, 25, 3}};
    int ch = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::Numbered("live ", c.live) +
                     testing_support::Numbered(" record ", c.record));
        ch = ch % 4 + 1;
        fs::remove_all(paths.recordRoot);
        options.channel[ch].recordRate = c.record;
        Publish();
        recording.BeginRecording(0, ch);
        const int frames = c.live * c.seconds;
        for (int i = 0; i < frames; ++i) {
            sampleTime[ch] += 1.0 / c.live;
            std::vector<uint8_t> frame(dvr::kSmallFrameBytes, uint8_t(i * 3));
            road.OnFrame(ch, sampleTime[ch], frame.data(), long(frame.size()));
            // Faster than real time the copies would stall the file beyond what is filled.
            while (channels.copyPending[ch]) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        recording.ToggleRecording(ch, "", "", false);
        const auto files = Files(paths.recordRoot);
        ASSERT_EQ(files.size(), 1u);
        const auto decoded = avi_testing::DecodeFile(paths.recordRoot + "/" + files[0]);
        ASSERT_TRUE(decoded.ok);
        // Within a slot and a frame: a slot may be taken a quarter early, and the last frame's
        // own time is the capture's.
        const double played = double(decoded.frameTimes) / c.record;
        const double took = double(frames) / c.live;
        EXPECT_NEAR(played, took, 1.25 / c.record + 1.0 / c.live);
        EXPECT_LE(decoded.frames.size(), std::size_t(frames));
    }
}

// A file that cannot be opened: no "Record" for the channel, and the reason in the log.
TEST_F(RecordingTest, AFileThatCannotBeOpenedLeavesTheChannelIdle) {
    testing_support::WriteFileBytes(root.file("plain"), "x");
    paths.recordRoot = root.file("plain") + "/Media_Data";
    Publish();
    SetTime(2026, 5, 1, 10, 0, 0);
    recording.BeginRecording(0, 1);
    EXPECT_EQ(channels.recording[1], 0);
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(std::find(events.lines.begin(), events.lines.end(), "2:1:Video recording start"),
              events.lines.end());
    EXPECT_NE(std::find_if(events.lines.begin(), events.lines.end(),
                           [](const std::string& line) { return line.rfind("2:1: ", 0) == 0; }),
              events.lines.end());
}

// "File created" is logged for a file that was created; a change that cannot open the next
// file leaves the channel recording and tries again at the next minute.
TEST_F(RecordingTest, FileCreatedIsLoggedOnlyWhenAFileWasCreated) {
    SetTime(2026, 5, 1, 10, 59, 0);
    recording.BeginRecording(0, 1);
    Frame(1);
    const std::string blocked = paths.recordRoot + "/2026050111";  // the next hour's folder
    testing_support::WriteFileBytes(blocked, "not a folder");
    CountMinutes(60);
    Frame(1);  // the file change
    // The recording thread takes the request before it changes the file: wait for the change.
    EXPECT_TRUE(WaitFor([&] { return channels.diskFullStopped[1] == 1; }));
    {
        std::lock_guard<std::mutex> lock(events.mutex);
        EXPECT_EQ(std::count(events.lines.begin(), events.lines.end(), "10:1:File created"), 0);
    }
    EXPECT_EQ(channels.recording[1], 1);

    fs::remove(blocked);
    CountMinutes(1);
    EXPECT_EQ(channels.diskFullStopped[1], 0);
    Frame(1);
    recording.ToggleRecording(1, "", "", false);
    EXPECT_EQ(
        Files(paths.recordRoot),
        (std::vector<std::string>{"2026050110/CH1/2026-05-01 10h59m00s-05-01 11h59m00sS.VEXO",
                                  "2026050112/CH1/2026-05-01 12h00m00s-05-01 12h00m00sS.VEXO"}));
}

// On the last Sunday of October the hour from 02:00 comes twice: both hours fall in one hour
// folder, and the names still tell the files apart.
TEST_F(RecordingTest, HourFoldersAndNamesThroughTheAutumnClockChange) {
    struct ZoneBack {
        ~ZoneBack() { ::tzset(); }
    } zoneBack;
    testing_support::ScopedEnv zone("TZ", "Europe/Berlin");
    ::tzset();
    // 01:30 summer time, then an hour on: 02:30 summer time.
    clock.Set(platform::LocalTimeToEpoch(2026, 10, 25, 1, 30, 0) + 3600);
    ASSERT_EQ(dvr::RecordingStem(platform::Clock::LocalTime(clock.Now())), "2026-10-25 02h30m00s");
    recording.BeginRecording(0, 1);
    Frame(1);
    CountMinutes(60);  // 02:30 again, in winter time
    Frame(1);          // changes the file
    Frame(1);
    CountMinutes(45);  // 03:15 winter time
    recording.ToggleRecording(1, "", "", false);
    EXPECT_EQ(
        Files(paths.recordRoot),
        (std::vector<std::string>{"2026102502/CH1/2026-10-25 02h30m00s-10-25 02h30m00sS.VEXO",
                                  "2026102502/CH1/2026-10-25 02h30m00s-10-25 03h15m00sS.VEXO"}));
}

}  // namespace
