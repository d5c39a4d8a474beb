/*
 * Tests CAviRecorder, which takes raw frames by channel number and writes each channel's main and
 * backup AVI file. The fixture first builds the bitmap headers and the compression options for
 * channels 1 to 4. Each test then follows the same order: OpenFile or OpenBackupFile for a
 * channel, then WriteFrame or the backup writer for that channel, then CloseFile or
 * CloseBackupFile. The written files are decoded and compared with the frames that went in. Frame
 * counts go back to zero on close or reopen, and writes after a close fail. Full-disk tests run in
 * a forked child, and one test drives all four channels from four threads on one shared recorder.
 */
#include "dvr/video/avi_recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/avi_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using avi_testing::ExpectPlays;
using dvr::CAviRecorder;
using testing_support::Numbered;
using testing_support::TempDir;

using Frames = std::vector<std::vector<uint8_t>>;

// The phase offsets the pattern index, so two sets of frames can differ. For example, phase 50
// with count 4 gives patterns 50 to 53, while the first file of the reopen test uses 0 to 6, so a
// frame landing in the wrong file would show up.
Frames MakeFrames(int width, int height, int count, int phase = 0) {
    Frames frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(avi_testing::SmoothFrame(width, height, phase + i));
    }
    return frames;
}

// The recorder's write methods take the length as a long, as the Writer member-pointer type below
// spells out.
long Size(const std::vector<uint8_t>& frame) {
    return long(frame.size());
}

// Each test gets a fresh temporary folder and recorder. The constructor makes the headers and the
// 320x240 options for channels 1 to 4 before any test opens a file.
class AviRecorderTest : public ::testing::Test {
protected:
    AviRecorderTest() {
        avi_.InitBitmapHeaders();
        for (int channel = 1; channel <= 4; ++channel) {
            avi_.InitCompressOptions(320, 240, channel);
        }
    }

    // Keeps a trailing slash because OpenFile takes the folder and the file name apart, and tests
    // join them back by plain concatenation. The "main" and "backup" folders are never created
    // here, so a successful open shows the recorder makes the last folder itself.
    std::string Folder(const std::string& name) const { return dir_.str() + "/" + name + "/"; }

    TempDir dir_;
    CAviRecorder avi_;
};

// Checks the small and large bitmap headers, and the options of channels 0 to 4, against fixed
// values.
TEST_F(AviRecorderTest, HeadersAndOptionsAreTheStandardOnes) {
    struct Case {
        const platform::BITMAPINFOHEADER& header;
        int width, height;
        uint32_t size;
    } cases[] = {{avi_.SmallHeader(), 320, 240, 230400}, {avi_.LargeHeader(), 640, 480, 921600}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.header.biSize, 40u);
        EXPECT_EQ(c.header.biWidth, c.width);
        EXPECT_EQ(c.header.biHeight, c.height);
        EXPECT_EQ(c.header.biPlanes, 1);
        EXPECT_EQ(c.header.biBitCount, 24);
        EXPECT_EQ(c.header.biCompression, platform::BI_RGB);
        EXPECT_EQ(c.header.biSizeImage, c.size);
        EXPECT_EQ(c.header.biClrUsed, 256u);
    }
    for (int channel = 0; channel <= 4; ++channel) {
        const CAviRecorder::CompressOptions options = avi_.Options(channel);
        EXPECT_EQ(options.streamType, platform::MakeFourCC('v', 'i', 'd', 's'));
        EXPECT_EQ(options.handler, platform::MakeFourCC('M', 'P', '4', '3'));
        EXPECT_EQ(options.keyFrameEvery, 20);
        EXPECT_EQ(options.quality, 10000);
        EXPECT_EQ(options.flags, 12u);
    }
}

// Resolution 1 maps to 320x240 and resolution 2 to 640x480. The rate given as the last open
// argument is the rate the files play at.
TEST_F(AviRecorderTest, MainAndBackupFilesPlayWithTheFramesWritten) {
    struct Case {
        int resolution, width, height, rate, frames;
    } cases[] = {{1, 320, 240, 15, 23}, {2, 640, 480, 6, 21}};
    for (const Case& c : cases) {
        // Each WriteFrame call is followed by a null-frame call, which must return true yet leave
        // the count unchanged, so both counts end at c.frames and not twice that.
        SCOPED_TRACE(Numbered("resolution ", c.resolution));
        const std::string name = Numbered("clip", c.resolution) + ".avi";
        const Frames frames = MakeFrames(c.width, c.height, c.frames);
        avi_.OpenFile(25.0f, Folder("main"), name, 2, c.resolution, c.rate);
        avi_.OpenBackupFile(Folder("backup"), name, 2, c.resolution, c.rate);
        ASSERT_FALSE(avi_.LastOpenFailed(2));
        ASSERT_FALSE(avi_.LastBackupOpenFailed(2));
        for (int i = 0; i < c.frames; ++i) {
            ASSERT_TRUE(avi_.WriteFrame(frames[i].data(), 2, Size(frames[i])));
            ASSERT_TRUE(avi_.WriteBackupFrameCh2(frames[i].data(), 2, Size(frames[i])));
            // A missing frame is no failure and no frame.
            ASSERT_TRUE(avi_.WriteFrame(nullptr, 2, Size(frames[i])));
            ASSERT_TRUE(avi_.WriteBackupFrameCh2(nullptr, 2, Size(frames[i])));
        }
        EXPECT_EQ(avi_.MainFrameCount(2), c.frames);
        EXPECT_EQ(avi_.BackupFrameCount(2), c.frames);
        // A frame of the other size is refused and not counted.
        const std::vector<uint8_t> other(c.resolution == 1 ? 921600 : 230400);
        EXPECT_FALSE(avi_.WriteFrame(other.data(), 2, Size(other)));
        EXPECT_FALSE(avi_.WriteBackupFrameCh2(other.data(), 2, Size(other)));
        // A negative length is refused just like a wrong size.
        EXPECT_FALSE(avi_.WriteFrame(frames[0].data(), 2, -1));
        EXPECT_EQ(avi_.MainFrameCount(2), c.frames);
        EXPECT_EQ(avi_.BackupFrameCount(2), c.frames);

        // Closing resets both counts to zero, and a later write fails until the slot is opened
        // again.
        avi_.CloseFile(2);
        avi_.CloseBackupFile(2);
        EXPECT_EQ(avi_.MainFrameCount(2), 0);
        EXPECT_EQ(avi_.BackupFrameCount(2), 0);
        EXPECT_FALSE(avi_.WriteFrame(frames[0].data(), 2, Size(frames[0])));
        ExpectPlays(Folder("main") + name, c.width, c.height, c.rate, frames);
        ExpectPlays(Folder("backup") + name, c.width, c.height, c.rate, frames);
    }
}

// Channels -1, 5 and 1000 are ignored rather than failed: LastOpenFailed stays false, writes
// return false even for a null frame, and no file appears in the main folder.
TEST_F(AviRecorderTest, ChannelsOutsideTheSlotsAndOtherBackupWritersAreRefused) {
    const std::vector<uint8_t> frame = avi_testing::SmoothFrame(320, 240, 0);
    for (int channel : {-1, 5, 1000}) {
        avi_.OpenFile(25.0f, Folder("main"), "x.avi", channel, 1, 15);
        avi_.OpenBackupFile(Folder("backup"), "x.avi", channel, 1, 15);
        EXPECT_FALSE(avi_.WriteFrame(frame.data(), channel, Size(frame))) << channel;
        EXPECT_FALSE(avi_.WriteFrame(nullptr, channel, Size(frame))) << channel;
        EXPECT_EQ(avi_.MainFrameCount(channel), 0);
        EXPECT_FALSE(avi_.LastOpenFailed(channel));
        avi_.CloseFile(channel);
        avi_.CloseBackupFile(channel);
    }
    EXPECT_FALSE(std::filesystem::exists(Folder("main") + "x.avi"));

    avi_.OpenBackupFile(Folder("backup"), "ch2.avi", 2, 1, 15);
    using Writer = bool (CAviRecorder::*)(const uint8_t*, int, long);
    const Writer writers[] = {
        &CAviRecorder::WriteBackupFrameCh1, &CAviRecorder::WriteBackupFrameCh2,
        &CAviRecorder::WriteBackupFrameCh3, &CAviRecorder::WriteBackupFrameCh4};
    for (int own = 1; own <= 4; ++own) {
        EXPECT_EQ((avi_.*writers[own - 1])(frame.data(), 2, Size(frame)), own == 2) << own;
    }
    EXPECT_EQ(avi_.BackupFrameCount(2), 1);
    avi_.CloseBackupFile(2);
}

// Three ways an open fails: a parent folder that does not exist, resolution 3 which has no picture
// size, and a rate of 0. Each leaves LastOpenFailed set, later writes refused, and the count at 0.
TEST_F(AviRecorderTest, AnOpenThatFailsIsRememberedAndLaterWritesFail) {
    const std::vector<uint8_t> frame = avi_testing::SmoothFrame(320, 240, 0);
    struct Case {
        const char* name;
        std::string folder;
        int resolution;
        int rate;
    } cases[] = {
        {"missing parent", dir_.str() + "/no/such/", 1, 15},
        {"no picture size", Folder("main"), 3, 15},
        {"no rate", Folder("main"), 1, 0},
    };
    for (const Case& c : cases) {
        avi_.OpenFile(25.0f, c.folder, "x.avi", 3, c.resolution, c.rate);
        EXPECT_TRUE(avi_.LastOpenFailed(3)) << c.name;
        EXPECT_FALSE(avi_.WriteFrame(frame.data(), 3, Size(frame))) << c.name;
        EXPECT_EQ(avi_.MainFrameCount(3), 0) << c.name;
        avi_.CloseFile(3);
    }
    // A failed open with a missing parent creates nothing: only one folder level is made, so "/no"
    // is never created.
    EXPECT_FALSE(std::filesystem::exists(dir_.str() + "/no"));
    avi_.OpenBackupFile(dir_.str() + "/no/such/", "x.avi", 3, 1, 15);
    EXPECT_TRUE(avi_.LastBackupOpenFailed(3));
    EXPECT_FALSE(avi_.WriteBackupFrameCh3(frame.data(), 3, Size(frame)));

    // The next open that works clears the mark; the backup takes any size but 2 as the small one.
    avi_.OpenFile(25.0f, Folder("main"), "y.avi", 3, 1, 15);
    avi_.OpenBackupFile(Folder("backup"), "y.avi", 3, 7, 15);
    EXPECT_FALSE(avi_.LastOpenFailed(3));
    EXPECT_FALSE(avi_.LastBackupOpenFailed(3));
    EXPECT_TRUE(avi_.WriteFrame(frame.data(), 3, Size(frame)));
    EXPECT_TRUE(avi_.WriteBackupFrameCh3(frame.data(), 3, Size(frame)));
}

// Opening channel 1 again without closing it finishes "first.avi" with its 7 frames, still
// playable, and starts "second.avi" with the count back at 0.
TEST_F(AviRecorderTest, ReopeningASlotFinishesTheFileItHeld) {
    const Frames first = MakeFrames(320, 240, 7);
    const Frames second = MakeFrames(320, 240, 4, 50);
    avi_.OpenFile(25.0f, Folder("main"), "first.avi", 1, 1, 15);
    for (const auto& frame : first) {
        ASSERT_TRUE(avi_.WriteFrame(frame.data(), 1, Size(frame)));
    }
    avi_.OpenFile(25.0f, Folder("main"), "second.avi", 1, 1, 15);
    EXPECT_EQ(avi_.MainFrameCount(1), 0);
    for (const auto& frame : second) {
        ASSERT_TRUE(avi_.WriteFrame(frame.data(), 1, Size(frame)));
    }
    avi_.CloseFile(1);
    ExpectPlays(Folder("main") + "first.avi", 320, 240, 15, first);
    ExpectPlays(Folder("main") + "second.avi", 320, 240, 15, second);
}

// Reinitialising channel 2's options to 320x240 at frame 12 must not touch channel 1. Channel 1's
// open 640x480 files keep every frame and still play at 10 frames a second.
TEST_F(AviRecorderTest, ResettingOptionsLeavesOpenFilesIntact) {
    const Frames frames = MakeFrames(640, 480, 30);
    avi_.OpenFile(25.0f, Folder("main"), "ch1.avi", 1, 2, 10);
    avi_.OpenBackupFile(Folder("backup"), "ch1.avi", 1, 2, 10);
    for (int i = 0; i < 30; ++i) {
        if (i == 12) {
            // Another channel's resolution changes while channel 1 records.
            avi_.InitCompressOptions(320, 240, 2);
        }
        ASSERT_TRUE(avi_.WriteFrame(frames[i].data(), 1, Size(frames[i])));
        ASSERT_TRUE(avi_.WriteBackupFrameCh1(frames[i].data(), 1, Size(frames[i])));
    }
    EXPECT_EQ(avi_.MainFrameCount(1), 30);
    avi_.CloseFile(1);
    avi_.CloseBackupFile(1);
    ExpectPlays(Folder("main") + "ch1.avi", 640, 480, 10, frames);
    ExpectPlays(Folder("backup") + "ch1.avi", 640, 480, 10, frames);
}

// The child caps file size at 60000 bytes and ignores SIGXFSZ, so an oversized write fails with an
// error instead of killing the process. The exit status carries the number of frames written,
// which is below 60 and so fits in a status byte; 255 means a check inside the child failed.
TEST_F(AviRecorderTest, NoRoomLeftStopsTheFileAndKeepsWhatWasWritten) {
    const Frames frames = MakeFrames(320, 240, 60);
    const std::string folder = Folder("main");
    // In a child: the file size limit stands in for a full disk.
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{60000, 60000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CAviRecorder avi;
        avi.OpenFile(25.0f, folder, "full.avi", 4, 1, 15);
        int written = 0;
        // Writes until the first refusal. MainDiskFull must then be set, the count must equal the
        // frames accepted, and any further write must be refused.
        while (written < 60 && avi.WriteFrame(frames[written].data(), 4, Size(frames[written]))) {
            ++written;
        }
        const bool told = avi.MainDiskFull(4) && avi.MainFrameCount(4) == written &&
                          !avi.WriteFrame(frames[0].data(), 4, Size(frames[0]));
        avi.CloseFile(4);
        ::_exit(told && written < 60 ? written : 255);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int written = WEXITSTATUS(status);
    ASSERT_GT(written, 0);
    ASSERT_LT(written, 60);
    // The false argument checks the file as it was cut off, without an index, the same way the
    // writer tests check a file that ran out of room.
    ExpectPlays(folder + "full.avi", 320, 240, 15, Frames(frames.begin(), frames.begin() + written),
                false);

    // The next file of the channel starts afresh.
    avi_.OpenFile(25.0f, folder, "next.avi", 4, 1, 15);
    // A new open on channel 4 in this process reports no full disk and accepts frames. The limit
    // was set only in the child.
    EXPECT_FALSE(avi_.MainDiskFull(4));
    EXPECT_TRUE(avi_.WriteFrame(frames[0].data(), 4, Size(frames[0])));
}

// Each thread owns one channel and one slot of ok, so the flags need no lock, and they are read
// only after every join.
TEST_F(AviRecorderTest, FourChannelsRecordAtOnce) {
    constexpr int kFrames = 25;
    std::vector<Frames> frames;
    for (int channel = 1; channel <= 4; ++channel) {
        frames.push_back(MakeFrames(320, 240, kFrames, channel * 10));
    }
    using Writer = bool (CAviRecorder::*)(const uint8_t*, int, long);
    const Writer backupWriters[] = {
        &CAviRecorder::WriteBackupFrameCh1, &CAviRecorder::WriteBackupFrameCh2,
        &CAviRecorder::WriteBackupFrameCh3, &CAviRecorder::WriteBackupFrameCh4};
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int channel = 1; channel <= 4; ++channel) {
        threads.emplace_back([&, channel] {
            const std::string name = Numbered("ch", channel) + ".avi";
            avi_.OpenFile(25.0f, Folder("main"), name, channel, 1, 15);
            avi_.OpenBackupFile(Folder("backup"), name, channel, 1, 15);
            bool all = !avi_.LastOpenFailed(channel) && !avi_.LastBackupOpenFailed(channel);
            for (const auto& frame : frames[channel - 1]) {
                // The write comes before "&& all", so a failed frame does not skip the writes that
                // follow it.
                all = avi_.WriteFrame(frame.data(), channel, Size(frame)) && all;
                all = (avi_.*backupWriters[channel - 1])(frame.data(), channel, Size(frame)) && all;
            }
            all = all && avi_.MainFrameCount(channel) == kFrames &&
                  avi_.BackupFrameCount(channel) == kFrames;
            avi_.CloseFile(channel);
            avi_.CloseBackupFile(channel);
            ok[channel - 1] = all;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int channel = 1; channel <= 4; ++channel) {
        SCOPED_TRACE(Numbered("channel ", channel));
        EXPECT_TRUE(ok[channel - 1]);
        const std::string name = Numbered("ch", channel) + ".avi";
        ExpectPlays(Folder("main") + name, 320, 240, 15, frames[channel - 1]);
        ExpectPlays(Folder("backup") + name, 320, 240, 15, frames[channel - 1]);
    }
}

}  // namespace
