// What survives a power cut: every open recording is flushed to the disk at least once a second
// on the recorder's flush thread, and a file cut anywhere (as a power cut leaves it: at any byte
// the disk had, at the latest at its last flush) is repaired at the next start to a file that
// plays every whole frame before the cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "dvr/video/avi_recorder.h"
#include "dvr/video/leftover_files.h"
#include "dvr/video/recording_names.h"
#include "platform/avi_file_writer.h"
#include "platform/avi_reader.h"
#include "platform/file_flusher.h"
#include "platform/file_lock.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/recorder_parts.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// What the flush thread reports: each file's flushed sizes, in order.
struct FlushLog {
    std::mutex mutex;
    std::map<std::string, std::vector<int64_t>> sizes;
    platform::FileFlusher::Observer Observer() {
        return [this](const std::string& path, int64_t size) {
            std::lock_guard<std::mutex> lock(mutex);
            sizes[path].push_back(size);
        };
    }
    std::vector<int64_t> Of(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return sizes[path];
    }
};

// Four channels recording at 10 frames a second for 2.5 seconds: every file is flushed at least
// once in every second it is open, while the writers go on; a closed file is let go.
TEST(RecordingDurability, EveryOpenFileIsFlushedAtLeastOnceASecond) {
    TempDir dir;
    dvr::CAviRecorder avi;
    avi.InitBitmapHeaders();
    FlushLog flushes;
    avi.Flusher().SetObserver(flushes.Observer());
    const std::string folder = dir.str() + "/2026121301/";
    for (int ch = 1; ch <= 4; ++ch) {
        avi.OpenFile(10, folder, "CH" + std::to_string(ch) + ".avi", ch, 1, 10);
        ASSERT_FALSE(avi.LastOpenFailed(ch));
        EXPECT_TRUE(platform::FileHeldOpen(folder + "CH" + std::to_string(ch) + ".avi"));
    }
    const auto frame = avi_testing::SmoothFrame(320, 240, 1);
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    while (seconds() < 2.5) {
        for (int ch = 1; ch <= 4; ++ch) {
            ASSERT_TRUE(avi.WriteFrame(frame.data(), ch, long(frame.size())));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const double open = seconds();
    for (int ch = 1; ch <= 4; ++ch) {
        avi.CloseFile(ch);
    }
    EXPECT_EQ(avi.Flusher().Files(), 0u);
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string path = folder + "CH" + std::to_string(ch) + ".avi";
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::FileHeldOpen(path));
        const std::vector<int64_t> sizes = flushes.Of(path);
        EXPECT_GE(double(sizes.size()), open - 1.0);  // at least one flush a second
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
        ASSERT_FALSE(sizes.empty());
        EXPECT_GT(sizes.back(), sizes.front());  // the flushes followed the writing
    }
}

// The files as a power cut may leave them. A live file (frames written, flushed ten times a
// second) is cut at 50 random bytes and just after each flush; each cut copy is put where a
// crashed recorder leaves its files, and the start-up repair makes of each a named file that
// plays exactly the whole frames before the cut, or removes it when there is none.
TEST(RecordingDurability, PowerCutCopiesAreRepairedToEveryWholeFrameBeforeTheCut) {
    testing_support::ScopedEnglishTexts texts;
    TempDir dir;
    const std::string live = dir.file("live.avi");
    constexpr int kFrames = 40;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(avi_testing::SmoothFrame(320, 240, i * 3));
    }
    platform::FileFlusher flusher(std::chrono::milliseconds(100));
    FlushLog flushes;
    flusher.SetObserver(flushes.Observer());
    platform::AviFileWriter writer;
    writer.SetFlusher(&flusher);
    platform::AviStreamSettings settings;
    settings.width = 320;
    settings.height = 240;
    settings.frameRate = 10;
    ASSERT_TRUE(writer.Open(live, settings));
    std::vector<int64_t> frameEnds;  // where each frame's chunk ends in the file
    for (const auto& frame : frames) {
        ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size()),
                  platform::AviWriteResult::kWritten);
        frameEnds.push_back(int64_t(fs::file_size(live)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The file as the disk holds it while the writer still has it open: no index, no sizes.
    const std::string bytes = testing_support::ReadFileBytes(live);
    ASSERT_EQ(int64_t(bytes.size()), frameEnds.back());
    std::vector<int64_t> cuts = flushes.Of(live);
    ASSERT_GE(cuts.size(), 3u);
    std::mt19937 random(30);
    std::uniform_int_distribution<int64_t> anywhere(0, int64_t(bytes.size()));
    for (int i = 0; i < 50; ++i) {
        cuts.push_back(anywhere(random));
    }

    const std::string root = dir.str() + "/Media_Data";
    const std::string folder = root + "/2026121301/CH1/";
    fs::create_directories(folder);
    std::vector<std::string> stems;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        char stem[64];
        std::snprintf(stem, sizeof(stem), "2026-12-13 01h%02zum%02zus", i / 60, i % 60);
        stems.push_back(stem);
        testing_support::WriteFileBytes(folder + stem + ".avi", bytes.substr(0, size_t(cuts[i])));
    }
    testing_support::RecordedEvents events;
    dvr::LeftoverRepair repair(events);
    EXPECT_EQ(repair.Start({root}), int(cuts.size()));
    repair.Wait();

    for (std::size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE("cut at " + std::to_string(cuts[i]) + " of " + std::to_string(bytes.size()));
        const int whole =
            int(std::upper_bound(frameEnds.begin(), frameEnds.end(), cuts[i]) - frameEnds.begin());
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(stems[i], 0) == 0) {
                left.push_back(name);
            }
        }
        if (whole == 0) {
            EXPECT_TRUE(left.empty());  // no footage: removed
            continue;
        }
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(left[0].substr(left[0].size() - 6), "S.VEXO");
        const std::string path = folder + left[0];
        // The player counts every whole frame, and the last one shows what was written.
        platform::AviReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.Error();
        EXPECT_EQ(reader.FrameCount(), whole);
        ASSERT_TRUE(reader.SeekToFrame(whole - 1));
        std::vector<uint8_t> last;
        ASSERT_TRUE(reader.Picture(last));
        EXPECT_GE(avi_testing::Psnr(last, frames[size_t(whole - 1)]), 30.0);
        EXPECT_FALSE(reader.ReadNext());  // and nothing after it
    }
    writer.Close();
}

}  // namespace
