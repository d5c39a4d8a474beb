#include "dvr/video/frame_road.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <vector>

#include "dvr/video/frame_format.h"
#include "tests/support/test_support.h"

using dvr::FrameRoad;
using testing_support::TempDir;

namespace {

struct RecordingConsumers : dvr::FrameConsumers {
    std::vector<int> recordThreadStarts, rotations, tints, resends;
    std::vector<std::pair<int, int>> snapshotSizes;
    int liveFrames = 0;
    void StartRecordThread(int ch) override { recordThreadStarts.push_back(ch); }
    void RotateRecordFile(int ch) override { rotations.push_back(ch); }
    bool tintPaints = false;  // the tint marks the first byte
    void TintMotionArea(uint8_t* frame, int ch) override {
        tints.push_back(ch);
        if (tintPaints) {
            frame[0] = 0xEE;
        }
    }
    void SendMobileSnapshot(int, const uint8_t*, const platform::BITMAPINFOHEADER& h) override {
        snapshotSizes.emplace_back(h.biWidth, h.biHeight);
    }
    void ResendMobileSnapshot(int ch) override { resends.push_back(ch); }
    void ShowLiveFrame(int, const uint8_t*, int, int) override { ++liveFrames; }
};

class FrameRoadTest : public ::testing::Test {
protected:
    FrameRoadTest() {
        tables.Init();
        for (int ch = 1; ch <= 4; ++ch) {
            channels.captureWidth[ch] = 320;
            channels.captureHeight[ch] = 240;
            remote.mobileSnapshotIdle[ch] = 1;
            remote.mobileResendIdle[ch] = 1;
            sync.recordEvent[ch] = std::make_unique<platform::AutoResetEvent>();
        }
        sync.webFrameEvent = std::make_unique<platform::AutoResetEvent>();
        Change([](dvr::RecorderSettings& next) {
            for (int ch = 1; ch <= 4; ++ch) {
                next.channel[ch].timeStamp = 0;
            }
        });
    }
    template <typename Edit>
    void Change(Edit edit) {
        settings.Update(edit);
    }
    void UseLarge(int ch) {
        channels.captureWidth[ch] = 640;
        channels.captureHeight[ch] = 480;
        Change([ch](dvr::RecorderSettings& next) { next.channel[ch].resolution = 2; });
    }
    std::vector<uint8_t> Frame(int ch, uint8_t fill = 0x40) {
        return std::vector<uint8_t>(
            std::size_t(channels.captureWidth[ch]) * channels.captureHeight[ch] * 3, fill);
    }
    void Send(int ch, double time, std::vector<uint8_t> frame) {
        road.OnFrame(ch, time, frame.data(), static_cast<long>(frame.size()));
    }
    void StartRecording(int ch, int recordRate) {
        channels.recording[ch] = 1;
        channels.recordThreadRun[ch] = 1;
        channels.recordThreadRunning[ch] = 1;
        channels.activeRecordRate[ch] = recordRate;
        channels.restartRecordSlots[ch] = 1;
        channels.snapshotCount[ch] = 2;  // no snapshot files in these cases
    }
    // What the recording thread does with a pending copy: the filledSlots it fills.
    int TakeCopy(int ch) {
        if (!channels.copyPending[ch]) {
            return 0;
        }
        channels.copyPending[ch] = 0;
        return channels.frameCopyRepeats[ch];
    }

    TempDir dir;
    dvr::ChannelState channels;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    dvr::CMotionDetector tables;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 31, 23, 59, 59)};
    RecordingConsumers consumers;
    FrameRoad road{{channels, settings, remote, sync}, tables, clock, dir.str() + "/", consumers};
};

TEST_F(FrameRoadTest, FrameOfTheWrongSizeIsDropped) {
    std::vector<uint8_t> frame(1000, 0);
    road.OnFrame(1, 0.0, frame.data(), 1000);
    road.OnFrame(1, 0.0, nullptr, 230400);
    road.OnFrame(7, 0.0, frame.data(), 1000);
    EXPECT_EQ(channels.frameSeen[1], 0);
    EXPECT_EQ(consumers.liveFrames, 0);
}

TEST_F(FrameRoadTest, FirstTwoFramesBecomeSnapshotFilesAtEitherSize) {
    UseLarge(2);
    for (int ch : {1, 2}) {
        for (int i = 0; i < 3; ++i) {
            Send(ch, i * 0.1, Frame(ch, uint8_t(10 + i)));
        }
        EXPECT_EQ(channels.snapshotCount[ch], 2);
        EXPECT_EQ(channels.frameSeen[ch], 1);
        const std::string path = dir.file("Imsi" + std::to_string(ch));
        EXPECT_EQ(std::filesystem::file_size(path), 230454u);
        QImage image(QString::fromStdString(path), "BMP");
        ASSERT_EQ(image.size(), QSize(320, 240));
        EXPECT_EQ(image.pixelColor(5, 5), QColor(11, 11, 11));  // the second frame
    }
    EXPECT_EQ(consumers.liveFrames, 6);
}

TEST_F(FrameRoadTest, TimeStampFollowsTheChannelSwitch) {
    channels.snapshotCount[1] = channels.snapshotCount[2] = 2;
    Change([](dvr::RecorderSettings& next) { next.channel[1].timeStamp = 1; });
    std::vector<uint8_t> stamped = Frame(1, 0);
    road.OnFrame(1, 0.0, stamped.data(), long(stamped.size()));
    std::vector<uint8_t> plain = Frame(2, 0);
    road.OnFrame(2, 0.0, plain.data(), long(plain.size()));
    // The month "12" begins with the centre bar of its "1", columns 152-153 from row 1 up.
    EXPECT_EQ(stamped[(1 * 320 + 152) * 3], 0x7D);
    EXPECT_EQ(stamped[(120 * 320 + 160) * 3], 0);
    EXPECT_EQ(plain, Frame(2, 0));
}

TEST_F(FrameRoadTest, RecordedFramesMatchTheRecordRateForAnyCaptureRate) {
    struct Case {
        int captureRate, recordRate;
    };
    for (const Case c : {Case{10, 5}, Case{10, 3}, Case{25, 7}, Case{30, 30}, Case{10, 15},
                         Case{10, 1}, Case{30, 3}, Case{30, 1}, Case{25, 5}, Case{3, 25}}) {
        StartRecording(1, c.recordRate);
        int filledSlots = 0;
        std::vector<int> takenFrames;
        for (int i = 0; i < c.captureRate * 10; ++i) {
            Send(1, 100.0 + double(i) / c.captureRate, Frame(1, uint8_t(i)));
            if (const int filled = TakeCopy(1)) {
                filledSlots += filled;
                takenFrames.push_back(i);
            }
        }
        // Ten seconds hold ten seconds' worth of filledSlots at the file's own rate.
        // A frame fills the slots up to its own; the last one's own time is not recorded yet.
        const int tail = c.recordRate > 2 * c.captureRate ? c.recordRate / c.captureRate + 1 : 1;
        EXPECT_NEAR(filledSlots, c.recordRate * 10, tail) << c.captureRate << "/" << c.recordRate;
        if (c.captureRate == 10 && c.recordRate == 5) {
            EXPECT_EQ(takenFrames[1], 2);  // a whole ratio keeps every second frame
            EXPECT_EQ(takenFrames[2], 4);
        }
    }
    EXPECT_TRUE(sync.recordEvent[1]->Wait(std::chrono::milliseconds(0)));
}

TEST_F(FrameRoadTest, ARecordRateBeyondTheSettingsIsHeldToThem) {
    // A rate the lists never offer would make one frame stand for millions of slots.
    StartRecording(1, 2147483647);
    Send(1, 0.0, Frame(1, 1));
    EXPECT_EQ(TakeCopy(1), 1);
    Send(1, 1.0, Frame(1, 2));
    EXPECT_EQ(TakeCopy(1), 30);  // a second at the highest rate there is
    Send(1, 60.0, Frame(1, 3));  // after a long stall the file simply goes on
    EXPECT_EQ(TakeCopy(1), 1);
}

TEST_F(FrameRoadTest, SlotsMissedWhileACopyWaitsAreCarriedByTheNext) {
    StartRecording(1, 10);
    Send(1, 0.0, Frame(1, 1));
    ASSERT_EQ(channels.copyPending[1], 1);
    Send(1, 0.1, Frame(1, 2));  // the copy still waits: this frame is not taken
    Send(1, 0.2, Frame(1, 3));
    EXPECT_EQ(channels.frameCopy[1][0], 1);
    EXPECT_EQ(TakeCopy(1), 1);
    Send(1, 0.3, Frame(1, 4));
    EXPECT_EQ(channels.frameCopy[1][0], 4);
    EXPECT_EQ(TakeCopy(1), 3);  // filledSlots 0.1, 0.2 and 0.3
}

// As the capture sources hand their buffers over: the frame taken for recording changes hands
// by swapping buffers, the caller gets the buffer the recording thread is done with.
TEST_F(FrameRoadTest, ARecordedFrameChangesHandsWithoutACopy) {
    StartRecording(1, 10);
    std::vector<uint8_t> first = Frame(1, 1);
    const uint8_t* firstBytes = first.data();
    road.OnFrame(1, 0.0, first);
    EXPECT_EQ(channels.frameCopy[1].data(), firstBytes);
    EXPECT_EQ(channels.frameCopy[1][0], 1);
    EXPECT_TRUE(first.empty());  // the recording had no buffer yet
    std::vector<uint8_t> waiting = Frame(1, 2);
    const uint8_t* waitingBytes = waiting.data();
    road.OnFrame(1, 0.1, waiting);  // the copy still waits: this frame stays with the caller
    EXPECT_EQ(waiting.data(), waitingBytes);
    EXPECT_EQ(channels.frameCopy[1].data(), firstBytes);
    EXPECT_EQ(TakeCopy(1), 1);
    road.OnFrame(1, 0.2, waiting);
    EXPECT_EQ(channels.frameCopy[1].data(), waitingBytes);
    EXPECT_EQ(waiting.data(), firstBytes);  // handed back to be filled again
    EXPECT_EQ(TakeCopy(1), 2);
    EXPECT_EQ(consumers.liveFrames, 3);  // every frame was shown before it changed hands

    // With the motion area tinted the recording takes a copy made before the tint.
    Change([](dvr::RecorderSettings& next) {
        next.channel[1].hasArea = true;
        next.channel[1].areaTint = 1;
    });
    consumers.tintPaints = true;
    std::vector<uint8_t> tinted = Frame(1, 3);
    const uint8_t* tintedBytes = tinted.data();
    road.OnFrame(1, 0.3, tinted);
    EXPECT_EQ(tinted.data(), tintedBytes);
    EXPECT_EQ(tinted[0], 0xEE);
    EXPECT_EQ(channels.frameCopy[1][0], 3);
    EXPECT_EQ(TakeCopy(1), 1);
}

TEST_F(FrameRoadTest, DiskFullStopsTakingFrames) {
    StartRecording(2, 5);
    channels.diskFullStopped[2] = 1;
    Send(2, 0.0, Frame(2));
    EXPECT_EQ(channels.copyPending[2], 0);
    // The shortage flag with the file still open: no frame is taken, but the recording thread
    // is started and woken, as it closes and names the file.
    channels.diskFullStopped[2] = 0;
    channels.recordDiskFull = 1;
    channels.recordThreadRunning[2] = 0;
    Send(2, 0.2, Frame(2));
    EXPECT_EQ(channels.copyPending[2], 0);
    EXPECT_EQ(consumers.recordThreadStarts, std::vector<int>{2});
    channels.recordThreadRunning[2] = 1;
    sync.recordEvent[2]->Reset();
    Send(2, 0.4, Frame(2));
    EXPECT_EQ(channels.copyPending[2], 0);
    EXPECT_TRUE(sync.recordEvent[2]->Wait(std::chrono::milliseconds(0)));
}

TEST_F(FrameRoadTest, FileTimeUsedUpChangesTheFileInsteadOfRecording) {
    StartRecording(3, 5);
    Change([](dvr::RecorderSettings& next) { next.fileHours = 1; });
    channels.fileMinutes[3] = 60;
    Send(3, 0.0, Frame(3));
    EXPECT_EQ(consumers.rotations, std::vector<int>{3});
    EXPECT_EQ(channels.fileMinutes[3], 0);
    EXPECT_EQ(channels.copyPending[3], 0);
    EXPECT_TRUE(channels.frameCopy[3].empty());
}

TEST_F(FrameRoadTest, StoppedRecordingThreadIsStartedAgain) {
    StartRecording(4, 5);
    channels.recordThreadRunning[4] = 0;
    Send(4, 0.0, Frame(4));
    EXPECT_EQ(consumers.recordThreadStarts, std::vector<int>{4});
    EXPECT_EQ(channels.copyPending[4], 0);
}

TEST_F(FrameRoadTest, MotionGetsA320FrameExceptDuringTheHoldOff) {
    UseLarge(1);
    channels.snapshotCount[1] = 2;
    channels.motionOn[1] = 1;
    Send(1, 1.0, Frame(1, 9));
    EXPECT_EQ(channels.motionFramePending[1], 1);
    EXPECT_EQ(channels.motionBuffer[1].size(), dvr::kSmallFrameBytes);
    EXPECT_EQ(channels.motionBuffer[1][100], 9);

    channels.motionFramePending[1] = 0;
    channels.motionBuffer[1].clear();
    channels.motionHoldOff[1] = 1;
    channels.motionReferenceCount[1] = 5;
    Send(1, 10.0, Frame(1));  // the hold-off starts counting here
    clock.AdvanceMonotonic(28.9);
    Send(1, 0.0, Frame(1));  // a restarted camera's sample times do not matter
    EXPECT_TRUE(channels.motionBuffer[1].empty());
    EXPECT_EQ(channels.motionHoldOff[1], 1);
    clock.AdvanceMonotonic(0.1);
    Send(1, 0.1, Frame(1));  // 29 seconds: detection starts a new reference
    EXPECT_EQ(channels.motionHoldOff[1], 0);
    EXPECT_EQ(channels.motionReferenceCount[1], 0);
    EXPECT_EQ(channels.motionBuffer[1].size(), dvr::kSmallFrameBytes);
}

TEST_F(FrameRoadTest, WebViewerGetsACopyOnlyWhenTheStreamWaits) {
    UseLarge(3);
    channels.snapshotCount[3] = 2;
    remote.webViewers = 1;
    remote.webWanted[3] = 1;
    Send(3, 0.0, Frame(3, 7));
    EXPECT_EQ(remote.webWanted[3], 1);  // the stream was busy: still wanted
    EXPECT_EQ(remote.webFrames[3].ready, 0);

    remote.webStreamReady = 1;
    Send(3, 0.1, Frame(3, 8));
    EXPECT_EQ(remote.webWanted[3], 0);
    EXPECT_EQ(remote.webFrames[3].ready, 1);
    EXPECT_EQ(remote.webFrames[3].frame.size(), dvr::kSmallFrameBytes);  // zoomed to 320x240
    EXPECT_EQ(remote.webFrames[3].frame[50], 8);
    EXPECT_EQ(remote.webFrameChannel, 3);
    EXPECT_TRUE(sync.webFrameEvent->Wait(std::chrono::milliseconds(0)));
}

TEST_F(FrameRoadTest, PhoneRequestsAndTheAreaTint) {
    channels.snapshotCount[1] = 2;
    const std::pair<int, std::pair<int, int>> cases[] = {
        {240, {240, 180}}, {160, {160, 120}}, {0, {120, 90}}};
    for (const auto& [width, size] : cases) {
        consumers.snapshotSizes.clear();
        remote.mobileSnapshotWidth = width;
        remote.mobileRequest[1] = 1;
        Send(1, 0.0, Frame(1));
        EXPECT_EQ(consumers.snapshotSizes, (std::vector<std::pair<int, int>>{size}));
        EXPECT_EQ(remote.mobileRequest[1], 0);
        EXPECT_EQ(remote.mobileSnapshotIdle[1], 1);
    }
    remote.mobileRequest[1] = 2;
    Change([](dvr::RecorderSettings& next) {
        next.channel[1].hasArea = true;
        next.channel[1].areaTint = 1;
    });
    Send(1, 0.0, Frame(1));
    EXPECT_EQ(consumers.resends, std::vector<int>{1});
    EXPECT_EQ(consumers.tints, std::vector<int>{1});
}

}  // namespace
