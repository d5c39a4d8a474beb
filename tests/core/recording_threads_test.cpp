// The recording, poll and capture threads together, as they run in the recorder: frames come
// without waiting for the threads that take them, files change, motion detection runs in the
// combined mode, settings change under the threads, and what escapes a thread stops its channel
// in order. Run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"
#include "dvr/video/motion_processing.h"
#include "dvr/video/recording_control.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorder_parts.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

using Consumers = testing_support::RecorderConsumers;
using Events = testing_support::RecordedEvents;

struct Alarms : dvr::MotionAlarms {
    std::atomic<int> detected{0};
    std::atomic<bool> failing{false};
    void MotionDetected(int, const std::string&, const std::string&) override {
        ++detected;
        if (failing) {
            throw std::runtime_error("the alarm device is gone");
        }
    }
    void MotionStopped(int) override {}
};

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file()) {
            names.push_back(it->path().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RecordingThreadsTest : public ::testing::Test {
protected:
    RecordingThreadsTest() {
        detector.Init();
        testing_support::PrepareFourChannels(channels, sync, options, paths, avi, root.str());
        consumers.recording = &recording;
        clock.Set(platform::LocalTimeToEpoch(2026, 5, 1, 10, 0, 0));
        Publish();
    }
    ~RecordingThreadsTest() override {
        motion.StopPollThread();
        recording.StopRecordThreads();
    }
    void Publish() {
        settings.Publish(dvr::CollectRecorderSettings(channels.name, options, paths));
    }
    // One frame a fifth of a second after the last; fill tells the frames apart.
    void Send(int ch, uint8_t fill) {
        sampleTime[ch] += 0.2;
        std::vector<uint8_t> frame(dvr::kSmallFrameBytes, fill);
        road.OnFrame(ch, sampleTime[ch], frame.data(), long(frame.size()));
    }
    // A grey picture with a bright square: motion against a grey reference.
    void SendSquare(int ch) {
        sampleTime[ch] += 0.2;
        std::vector<uint8_t> frame(dvr::kSmallFrameBytes, 128);
        for (int row = 100; row < 140; ++row) {
            for (int column = 100; column < 140; ++column) {
                std::fill_n(frame.begin() + (row * 320 + column) * 3, 3, uint8_t(255));
            }
        }
        road.OnFrame(ch, sampleTime[ch], frame.data(), long(frame.size()));
    }
    void ExpectNoOpenFiles() {
        for (const std::string& file : FilesUnder(root.str())) {
            EXPECT_EQ(fs::path(file).extension(), ".VEXO") << file;
        }
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir root;
    dvr::ChannelState channels;
    dvr::ChannelSync sync;
    dvr::StoragePaths paths;
    dvr::OperatingOptions options;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::CMotionDetector detector;
    dvr::CAviRecorder avi;
    platform::ManualClock clock;
    testing_support::FakeStorage storage;
    dvr::CDiskSpace disk{storage};
    Events events;
    Consumers consumers;
    Alarms alarms;
    dvr::RecordingControl recording{{channels, sync, settings}, avi, clock, disk, events};
    dvr::FrameRoad road{
        {channels, settings, remote, sync}, detector, clock, root.str() + "/", consumers};
    dvr::MotionProcessing motion{channels, sync, detector, recording, clock, events, alarms};
    dvr::PerChannel<double> sampleTime{};
};

// In the combined mode a file change turns motion detection off while the old file closes; a
// close held up long enough lets the poll thread see no channel and end. It must run again.
TEST_F(RecordingThreadsTest, CombinedModeKeepsDetectingAfterAFileChangeWhoseCloseIsHeldUp) {
    channels.motionDuringRecording[1] = 1;
    recording.BeginRecording(1, 1);
    motion.StartMotionDetection(1);
    Send(1, 50);
    ASSERT_TRUE(
        WaitFor([&] { return !channels.copyPending[1] && !channels.motionFramePending[1]; }));
    {
        std::unique_lock<platform::CriticalSection> heldUp(dvr::g_csAvi);
        channels.fileMinutes[1] = 60;
        Send(1, 51);  // the file time is up: the recording thread changes the file
        ASSERT_TRUE(WaitFor([&] { return channels.pollThreadRunning == 0; }));
    }
    ASSERT_TRUE(WaitFor([&] { return channels.motionOn[1] == 1; }));
    EXPECT_TRUE(WaitFor([&] { return channels.pollThreadRunning == 1; }));
    Send(1, 52);
    EXPECT_TRUE(WaitFor([&] { return channels.motionFramePending[1] == 0; }));
    recording.ToggleRecording(1, "", "", true);
    EXPECT_EQ(FilesUnder(paths.recordRoot).size(), 2u);
    ExpectNoOpenFiles();
}

// The poll thread takes the motion lock to evaluate the waiting frame: while the grabber is
// still copying, no frame may be marked as waiting, or the old one would be evaluated.
TEST_F(RecordingThreadsTest, MotionFrameWaitsOnlyOnceItsCopyIsWhole) {
    channels.motionOn[1] = 1;
    channels.motionBuffer[1].assign(dvr::kSmallFrameBytes, 7);  // the frame evaluated last
    std::thread grabber;
    {
        std::unique_lock<platform::CriticalSection> evaluating(sync.motion[1]);
        grabber = std::thread([&] { Send(1, 99); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(channels.motionFramePending[1], 0);
    }
    grabber.join();
    EXPECT_EQ(channels.motionFramePending[1], 1);
    EXPECT_EQ(channels.motionBuffer[1][1000], 99);
}

// Motion detection switched on while the poll thread is ending: the start either keeps the
// thread or finds it gone and starts another, never a channel left without a thread.
TEST_F(RecordingThreadsTest, MotionSwitchedOnAsThePollThreadEndsIsPolled) {
    std::atomic<bool> first{true};
    std::atomic<bool> started{false};
    std::thread starter;
    motion.SetPollThreadEndingHook([&] {
        if (!first.exchange(false)) {
            return;
        }
        starter = std::thread([&] {
            motion.StartMotionDetection(1);
            started = true;
        });
        WaitFor([&] { return started.load(); }, 300);
    });
    motion.StartMotionDetection(1);
    motion.StopMotionDetection(1);  // the thread sees no channel and ends
    ASSERT_TRUE(WaitFor([&] { return !first && started; }));
    starter.join();
    motion.SetPollThreadEndingHook(nullptr);
    ASSERT_EQ(channels.motionOn[1], 1);
    EXPECT_TRUE(WaitFor([&] { return channels.pollThreadRunning == 1; }));
    Send(1, 30);
    EXPECT_TRUE(WaitFor([&] { return channels.motionFramePending[1] == 0; }));
}

// Frames keep coming at full speed, without waiting for the recording thread, while files
// change: the copy the recording thread writes is never the one the grabber is filling.
TEST_F(RecordingThreadsTest, FileChangesWhileFramesKeepComing) {
    options.channel[1].recordRate = 25;
    Publish();
    recording.BeginRecording(0, 1);
    for (int i = 0; i < 400; ++i) {
        sampleTime[1] += 0.04;
        std::vector<uint8_t> frame(dvr::kSmallFrameBytes, uint8_t(i));
        road.OnFrame(1, sampleTime[1], frame.data(), long(frame.size()));
        if (i % 8 == 4) {
            channels.fileMinutes[1] = 60;
        }
        // Frames at no steady pace, so the end of a file change meets every part of a frame's
        // hand-off sooner or later.
        std::this_thread::sleep_for(std::chrono::microseconds((i * 397) % 1500));
    }
    ASSERT_TRUE(WaitFor([&] { return !channels.copyPending[1] && !channels.rotateRequested[1]; }));
    recording.ToggleRecording(1, "", "", false);
    const auto files = FilesUnder(paths.recordRoot);
    EXPECT_GE(files.size(), 2u);
    ExpectNoOpenFiles();
    for (const std::string& file : files) {
        EXPECT_TRUE(avi_testing::DecodeFile(file).ok) << file;
    }
}

// A writer on another thread changes names and roots while four channels record and change
// files: every file lands whole under one root and one name, never a torn one.
TEST_F(RecordingThreadsTest, SettingsWriterWhileFourChannelsRecord) {
    const std::string roots[] = {root.str() + "/A", root.str() + "/B"};
    const std::string names[] = {"Front door", "Back yard"};
    paths.recordRoot = roots[0];
    Publish();
    for (int ch = 1; ch <= 4; ++ch) {
        recording.BeginRecording(0, ch);
    }
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; !done; ++i) {
            settings.Update([&](dvr::RecorderSettings& next) {
                next.recordRoot = roots[i % 2];
                for (int ch = 1; ch <= 4; ++ch) {
                    next.channel[ch].name = names[(i + ch) % 2] + " " + std::to_string(ch);
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> grabbers;
    for (int ch = 1; ch <= 4; ++ch) {
        grabbers.emplace_back([&, ch] {
            for (int i = 0; i < 150; ++i) {
                Send(ch, uint8_t(i));
                if (i % 50 == 25) {
                    channels.fileMinutes[ch] = 60;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (auto& grabber : grabbers) {
        grabber.join();
    }
    done = true;
    writer.join();
    for (int ch = 1; ch <= 4; ++ch) {
        ASSERT_TRUE(
            WaitFor([&] { return !channels.copyPending[ch] && !channels.rotateRequested[ch]; }));
        recording.ToggleRecording(ch, "", "", false);
    }
    ExpectNoOpenFiles();
    const auto files = FilesUnder(root.str());
    EXPECT_GE(files.size(), 8u);
    for (const std::string& file : files) {
        const fs::path channelFolder = fs::path(file).parent_path().filename();
        const std::string name = channelFolder.string();
        const bool known = name.rfind("Front door ", 0) == 0 || name.rfind("Back yard ", 0) == 0 ||
                           (name.size() == 3 && name.rfind("CH", 0) == 0);  // the first files
        EXPECT_TRUE(known) << file;
        EXPECT_TRUE(avi_testing::DecodeFile(file).ok) << file;
    }
}

// What escapes a recording thread stops that channel in order: its file closed and named.
TEST_F(RecordingThreadsTest, RecordingThreadFailureClosesAndNamesTheFile) {
    recording.BeginRecording(0, 2);
    Send(2, 10);
    ASSERT_TRUE(WaitFor([&] { return !channels.copyPending[2]; }));
    events.throwOn = "File created";
    clock.Advance(60);
    channels.fileMinutes[2] = 60;
    Send(2, 11);  // the file change fails after its new file is open
    ASSERT_TRUE(WaitFor([&] { return channels.recordThreadRunning[2] == 0; }));
    EXPECT_EQ(channels.recording[2], 0);
    EXPECT_TRUE(events.Has("2:2:Stopped after an error: the log is gone"));
    EXPECT_EQ(FilesUnder(paths.recordRoot).size(), 2u);
    ExpectNoOpenFiles();
    Send(2, 12);  // nothing records and nothing restarts the thread
    EXPECT_EQ(channels.recordThreadRunning[2], 0);
}

// What escapes the evaluation of a channel stops its motion detection and closes its clip.
TEST_F(RecordingThreadsTest, PollThreadFailureStopsMotionDetectionAndNamesTheClip) {
    alarms.failing = true;
    motion.StartMotionDetection(3);
    for (int i = 0; i < 3; ++i) {  // the reference
        Send(3, 128);
        ASSERT_TRUE(WaitFor([&] { return channels.motionFramePending[3] == 0; }));
    }
    SendSquare(3);
    ASSERT_TRUE(WaitFor([&] { return channels.motionOn[3] == 0; }));
    EXPECT_EQ(alarms.detected, 1);
    EXPECT_TRUE(events.Has("3:3:Stopped after an error: the alarm device is gone"));
    // The flag goes first; the clip is closed and named right after it on the poll thread.
    ASSERT_TRUE(WaitFor([&] {
        const auto files = FilesUnder(paths.recordRoot);
        return files.size() == 1u && files[0].ends_with("M.VEXO");
    })) << (FilesUnder(paths.recordRoot).empty() ? "" : FilesUnder(paths.recordRoot)[0]);
    EXPECT_TRUE(WaitFor([&] { return channels.recording[3] == 0; }));
    // The thread goes on for the other channels.
    alarms.failing = false;
    motion.StartMotionDetection(4);
    Send(4, 60);
    EXPECT_TRUE(WaitFor([&] { return channels.motionFramePending[4] == 0; }));
}

// What escapes the work on a frame goes to the window, which stops the channel; the camera's
// streaming thread goes on.
TEST_F(RecordingThreadsTest, CaptureFailureIsHandedOnInsteadOfEscaping) {
    struct Failing : Consumers {
        std::vector<std::pair<int, std::string>> failures;
        void ShowLiveFrame(int, const uint8_t*, int, int) override {
            throw std::runtime_error("no pane");
        }
        void FrameFailed(int ch, const std::string& what) override {
            failures.emplace_back(ch, what);
        }
    } failing;
    dvr::FrameRoad failingRoad{
        {channels, settings, remote, sync}, detector, clock, root.str() + "/", failing};
    std::vector<uint8_t> frame(dvr::kSmallFrameBytes, 1);
    EXPECT_NO_THROW(failingRoad.OnFrame(4, 0.0, frame.data(), long(frame.size())));
    EXPECT_EQ(failing.failures, (std::vector<std::pair<int, std::string>>{{4, "no pane"}}));
}

// The reference the detector compares against, as four cameras meet it: the first three frames
// after the start are only taken as the reference; a change of the whole picture (a light
// switched, a camera knocked) keeps the old reference four times in a row and the fifth makes
// the new picture the reference; a quiet frame in between starts the count again. One row per
// channel, all four watched at once: G a grey picture, B a black one, S grey with a bright
// square (motion against grey, a whole change against black).
TEST_F(RecordingThreadsTest, MotionReferenceFramesAndWholePictureChanges) {
    struct Row {
        const char* name;
        std::string frames;
        int firstMotion;  // 1-based frame that logs motion, 0 none
    };
    const Row rows[dvr::kChannels] = {
        {"the first three frames are only the reference", "GSGSG", 4},
        {"four whole changes keep the reference", "GGGBBBBS", 8},
        {"the fifth whole change resets it", "GGGBBBBBS", 0},
        {"a quiet frame restarts the count", "GGGBBBGBBBBS", 12},
    };
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        motion.StartMotionDetection(ch);
    }
    dvr::PerChannel<int> firstMotion{};
    for (size_t step = 0; step < 12; ++step) {
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            const std::string& frames = rows[ch - 1].frames;
            if (step >= frames.size()) {
                continue;
            }
            if (frames[step] == 'S') {
                SendSquare(ch);
            } else {
                Send(ch, frames[step] == 'G' ? 128 : 0);
            }
        }
        ASSERT_TRUE(WaitFor([&] {
            for (int ch = 1; ch <= dvr::kChannels; ++ch) {
                if (channels.motionFramePending[ch]) {
                    return false;
                }
            }
            return true;
        }));
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            if (firstMotion[ch] == 0 &&
                events.Has("3:" + std::to_string(ch) + ":Motion is detected")) {
                firstMotion[ch] = int(step) + 1;
            }
        }
    }
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        EXPECT_EQ(firstMotion[ch], rows[ch - 1].firstMotion) << rows[ch - 1].name;
        motion.StopMotionDetection(ch);
    }
    ExpectNoOpenFiles();
}

// The disk-shortage flag does not hold back motion evidence: a clip opens and records until the
// disk is really full. Without a root there is still no clip.
TEST_F(RecordingThreadsTest, MotionClipOpensWhileTheDiskShortageFlagIsUp) {
    recording.SetRecordDiskFull(true);
    ASSERT_TRUE(recording.OpenMotionClip(1));
    EXPECT_EQ(channels.recording[1], 1);
    for (int i = 0; i < 4; ++i) {
        Send(1, uint8_t(20 * i));
        ASSERT_TRUE(WaitFor([&] { return !channels.copyPending[1]; }));
    }
    recording.CloseMotionClip(1, platform::Clock::LocalTime(clock.Now()));
    const auto files = FilesUnder(paths.recordRoot);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 6), "M.VEXO");
    EXPECT_EQ(avi_testing::DecodeFile(files[0]).frames.size(), 4u);

    paths.recordRoot.clear();
    Publish();
    EXPECT_FALSE(recording.OpenMotionClip(2));
    EXPECT_EQ(channels.recording[2], 0);
}

}  // namespace
