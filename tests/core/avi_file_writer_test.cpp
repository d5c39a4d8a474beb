#include "platform/avi_file_writer.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/video_encoder.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using avi_testing::ExpectPlays;
using platform::AviFileWriter;
using platform::AviStreamSettings;
using platform::AviWriteResult;
using testing_support::Numbered;
using testing_support::TempDir;

AviStreamSettings Stream(int width, int height, int rate) {
    AviStreamSettings settings;
    settings.width = width;
    settings.height = height;
    settings.frameRate = rate;
    return settings;
}

std::vector<std::vector<uint8_t>> Frames(int width, int height, int count) {
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back(avi_testing::SmoothFrame(width, height, i));
    }
    return frames;
}

TEST(AviFileWriter, FilesPlayAtTheirRateWithKeyFramesEvery20) {
    struct Case {
        int width, height, rate, frames;
    } cases[] = {{320, 240, 15, 41}, {640, 480, 25, 21}, {320, 240, 1, 1}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(Numbered("width ", c.width) + Numbered(" rate ", c.rate));
        const std::string path = dir.file(Numbered("clip", c.width) + ".avi");
        const auto frames = Frames(c.width, c.height, c.frames);
        AviFileWriter writer;
        ASSERT_TRUE(writer.Open(path, Stream(c.width, c.height, c.rate))) << writer.Error();
        for (const auto& frame : frames) {
            ASSERT_EQ(writer.WriteFrame(frame.data(), frame.size()), AviWriteResult::kWritten);
        }
        EXPECT_EQ(writer.FramesWritten(), c.frames);
        EXPECT_TRUE(writer.Close()) << writer.Error();
        EXPECT_FALSE(writer.IsOpen());
        ExpectPlays(path, c.width, c.height, c.rate, frames);
    }
}

TEST(AviFileWriter, BadFramesAreRefusedAndTheFileGoesOn) {
    TempDir dir;
    const std::string path = dir.file("clip.avi");
    const auto frames = Frames(320, 240, 3);
    AviFileWriter writer;
    EXPECT_EQ(writer.WriteFrame(frames[0].data(), frames[0].size()), AviWriteResult::kFailed);
    EXPECT_FALSE(writer.Close());
    ASSERT_TRUE(writer.Open(path, Stream(320, 240, 15)));
    EXPECT_EQ(writer.WriteFrame(frames[0].data(), frames[0].size()), AviWriteResult::kWritten);
    EXPECT_EQ(writer.WriteFrame(nullptr, frames[1].size()), AviWriteResult::kFailed);
    EXPECT_EQ(writer.WriteFrame(frames[1].data(), frames[1].size() - 1), AviWriteResult::kFailed);
    EXPECT_EQ(writer.WriteFrame(frames[1].data(), 640 * 480 * 3), AviWriteResult::kFailed);
    EXPECT_EQ(writer.WriteFrame(frames[1].data(), frames[1].size()), AviWriteResult::kWritten);
    EXPECT_EQ(writer.WriteFrame(frames[2].data(), frames[2].size()), AviWriteResult::kWritten);
    EXPECT_EQ(writer.FramesWritten(), 3);
    EXPECT_TRUE(writer.Close());
    ExpectPlays(path, 320, 240, 15, frames);
}

TEST(AviFileWriter, OpenRefusesWhatCannotBeWritten) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        AviStreamSettings settings;
    } cases[] = {
        {"missing folder", dir.file("none/clip.avi"), Stream(320, 240, 15)},
        {"odd width", dir.file("a.avi"), Stream(321, 240, 15)},
        {"no height", dir.file("b.avi"), Stream(320, 0, 15)},
        {"no rate", dir.file("c.avi"), Stream(320, 240, 0)},
        {"negative rate", dir.file("d.avi"), Stream(320, 240, -5)},
        {"unknown compressor", dir.file("e.avi"),
         [] {
             AviStreamSettings s = Stream(320, 240, 15);
             s.fourCC = platform::MakeFourCC('X', 'X', 'X', 'X');
             return s;
         }()},
        {"a full device", "/dev/full", Stream(320, 240, 15)},
    };
    for (const Case& c : cases) {
        AviFileWriter writer;
        EXPECT_FALSE(writer.Open(c.path, c.settings)) << c.name;
        EXPECT_FALSE(writer.Error().empty()) << c.name;
        EXPECT_FALSE(writer.IsOpen()) << c.name;
    }
}

// Runs body in a child process and gives back its exit status (or -1 when it did not exit).
template <typename Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(AviFileWriter, AWriterThatDiesLeavesAFileThatRepairCompletes) {
    TempDir dir;
    const std::string path = dir.file("killed.avi");
    constexpr int kFrames = 45;
    const auto frames = Frames(320, 240, kFrames);
    const int status = InChild([&] {
        AviFileWriter writer;
        if (!writer.Open(path, Stream(320, 240, 15))) {
            return 1;
        }
        for (const auto& frame : frames) {
            if (writer.WriteFrame(frame.data(), frame.size()) != AviWriteResult::kWritten) {
                return 2;
            }
        }
        return 0;  // dies without closing: no index, no sizes
    });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(platform::RepairAviFile(path), platform::AviRepair::kRepaired);
    ExpectPlays(path, 320, 240, 15, frames);
    // Nothing is left beside it, and a second repair changes nothing a player sees.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    ASSERT_EQ(platform::RepairAviFile(path), platform::AviRepair::kRepaired);
    ExpectPlays(path, 320, 240, 15, frames);
}

TEST(AviFileWriter, RepairLeavesWhatItCannotReadAlone) {
    TempDir dir;
    const std::string noise = dir.file("noise.avi");
    testing_support::WriteFileBytes(noise, std::string(5000, 'x'));
    const std::string empty = dir.file("empty.avi");
    testing_support::WriteFileBytes(empty, "");
    // Headers but no frame: a writer that died before its first frame.
    const std::string headersOnly = dir.file("headers.avi");
    {
        AviFileWriter writer;
        ASSERT_TRUE(writer.Open(headersOnly, Stream(320, 240, 15)));
        ASSERT_TRUE(writer.Close());
    }
    const std::string headerBytes = testing_support::ReadFileBytes(headersOnly);
    for (const std::string& path : {noise, empty, headersOnly}) {
        const std::string before = testing_support::ReadFileBytes(path);
        EXPECT_EQ(platform::RepairAviFile(path), platform::AviRepair::kNoFrame) << path;
        EXPECT_EQ(testing_support::ReadFileBytes(path), before) << path;
    }
    EXPECT_EQ(platform::RepairAviFile(dir.file("missing.avi")), platform::AviRepair::kNoFrame);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(AviFileWriter, NoRoomLeftIsToldApartAndTheFramesWrittenStayPlayable) {
    TempDir dir;
    const std::string path = dir.file("full.avi");
    const auto frames = Frames(320, 240, 60);
    // The file size limit stands in for a full disk: the write fails part-way through a frame.
    const int written = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{60000, 60000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AviFileWriter writer;
        if (!writer.Open(path, Stream(320, 240, 15))) {
            return 200;
        }
        int count = 0;
        for (const auto& frame : frames) {
            const AviWriteResult result = writer.WriteFrame(frame.data(), frame.size());
            if (result == AviWriteResult::kNoSpace) {
                // Also later frames are refused the same way, and closing says it fell short.
                if (writer.WriteFrame(frame.data(), frame.size()) != AviWriteResult::kNoSpace ||
                    writer.Close()) {
                    return 201;
                }
                return count;
            }
            if (result != AviWriteResult::kWritten) {
                return 202;
            }
            ++count;
        }
        return 203;
    });
    ASSERT_GT(written, 20);
    ASSERT_LT(written, 60);
    // Cut back to the last whole frame, without index, it plays as written; a repair once there
    // is room again adds the index.
    const std::vector<std::vector<uint8_t>> kept(frames.begin(), frames.begin() + written);
    ExpectPlays(path, 320, 240, 15, kept, false);
    ASSERT_EQ(platform::RepairAviFile(path), platform::AviRepair::kRepaired);
    ExpectPlays(path, 320, 240, 15, kept);
}

// On a disk that fills up, the writer has kept room for the file's index: the frame that finds
// no room is refused before any byte of it is written, the file closes with its index and every
// frame, and the room kept beyond it goes back to the disk. (A child process mounts a small tmpfs
// of its own.)
TEST(AviFileWriter, AFullDiskStillLeavesRoomForTheIndex) {
    TempDir dir;
    const std::string disk = dir.file("disk");
    std::filesystem::create_directories(disk);
    const int status = InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0) {
            return 77;  // no mount namespace here
        }
        const std::string path = disk + "/full.avi";
        std::mt19937 random(8);
        std::vector<uint8_t> noise(platform::DibStride(320) * 240);
        for (uint8_t& byte : noise) {
            byte = uint8_t(random());
        }
        AviFileWriter writer;
        if (!writer.Open(path, Stream(320, 240, 15))) {
            return 1;
        }
        int count = 0;
        AviWriteResult result = AviWriteResult::kWritten;
        for (; count < 1000; ++count) {
            std::rotate(noise.begin(), noise.begin() + 4321, noise.end());
            result = writer.WriteFrame(noise.data(), noise.size());
            if (result != AviWriteResult::kWritten) {
                break;
            }
        }
        if (result != AviWriteResult::kNoSpace || count < 5) {
            return 2;
        }
        if (!writer.Close()) {
            return 3;
        }
        const std::string bytes = testing_support::ReadFileBytes(path);
        if (bytes.rfind("idx1") == std::string::npos ||
            int(avi_testing::DecodeFile(path).frames.size()) != count) {
            return 4;
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || info.st_blocks * 512 > info.st_size + 8192) {
            return 5;
        }
        return 0;
    });
    if (status == 77) {
        GTEST_SKIP() << "cannot mount a file system here";
    }
    EXPECT_EQ(status, 0);
}

// Writes past 1 GiB (about a minute; run by hand with --gtest_also_run_disabled_tests): the file
// goes on in OpenDML chunks and every frame still plays.
TEST(AviFileWriter, DISABLED_FilesAboveOneGibStayValid) {
    TempDir dir;
    const std::string path = dir.file("big.avi");
    std::mt19937 random(1);
    std::vector<uint8_t> noise(platform::DibStride(640) * 480);
    for (uint8_t& byte : noise) {
        byte = uint8_t(random());
    }
    AviFileWriter writer;
    ASSERT_TRUE(writer.Open(path, Stream(640, 480, 15)));
    constexpr int64_t kTarget = int64_t(1) << 30 | int64_t(1) << 27;  // 1.125 GiB
    while (std::filesystem::file_size(path) < uint64_t(kTarget)) {
        // Shift the noise so no frame predicts the next.
        std::rotate(noise.begin(), noise.begin() + 12345, noise.end());
        ASSERT_EQ(writer.WriteFrame(noise.data(), noise.size()), AviWriteResult::kWritten);
    }
    const int64_t count = writer.FramesWritten();
    ASSERT_TRUE(writer.Close());
    const auto probed = avi_testing::Probe(path);
    if (!probed) {
        GTEST_SKIP() << "ffprobe is not installed";
    }
    ASSERT_TRUE(probed->ok) << probed->errors;
    EXPECT_EQ(probed->frames, count);
    EXPECT_EQ(probed->errors, "");
}

TEST(AviFileWriter, RepeatsAreEmptyChunksThatKeepTheTiming) {
    TempDir dir;
    const std::string path = dir.file("repeats.avi");
    const auto frames = Frames(320, 240, 3);
    AviFileWriter writer;
    EXPECT_EQ(writer.RepeatFrame(1), AviWriteResult::kFailed);  // no file
    ASSERT_TRUE(writer.Open(path, Stream(320, 240, 5)));
    EXPECT_EQ(writer.RepeatFrame(1), AviWriteResult::kFailed);  // no frame to show again
    // Frame 0 stands for three frame times, frame 1 for two, frame 2 for four (to the end).
    const auto writeAll = [&](AviFileWriter& w) {
        return w.WriteFrame(frames[0].data(), frames[0].size()) == AviWriteResult::kWritten &&
               w.RepeatFrame(2) == AviWriteResult::kWritten &&
               w.WriteFrame(frames[1].data(), frames[1].size()) == AviWriteResult::kWritten &&
               w.RepeatFrame(1) == AviWriteResult::kWritten &&
               w.WriteFrame(frames[2].data(), frames[2].size()) == AviWriteResult::kWritten &&
               w.RepeatFrame(3) == AviWriteResult::kWritten;
    };
    ASSERT_TRUE(writeAll(writer));
    EXPECT_EQ(writer.FramesWritten(), 9);
    ASSERT_TRUE(writer.Close());

    // Each picture was encoded once and plays at its time; the file lasts all nine.
    const avi_testing::DecodedFile decoded = avi_testing::DecodeFile(path);
    ASSERT_EQ(decoded.frames.size(), 3u);
    EXPECT_EQ(decoded.packetTimes, (std::vector<int64_t>{0, 3, 5}));
    EXPECT_EQ(decoded.frameTimes, 9);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_GE(avi_testing::Psnr(decoded.frames[i], frames[i]), 36.0) << i;
    }
    if (const auto probed = avi_testing::Probe(path)) {
        EXPECT_TRUE(probed->ok) << probed->errors;
        EXPECT_DOUBLE_EQ(probed->duration, 1.8);
        EXPECT_EQ(probed->errors, "");
    }

    // A file left open by a crash keeps the repeats between its frames when repaired.
    const std::string crashed = dir.file("crashed.avi");
    ASSERT_EQ(InChild([&] {
                  AviFileWriter dying;
                  return dying.Open(crashed, Stream(320, 240, 5)) && writeAll(dying) ? 0 : 1;
              }),
              0);
    ASSERT_EQ(platform::RepairAviFile(crashed), platform::AviRepair::kRepaired);
    EXPECT_EQ(avi_testing::DecodeFile(crashed).packetTimes, (std::vector<int64_t>{0, 3, 5}));
}

}  // namespace
