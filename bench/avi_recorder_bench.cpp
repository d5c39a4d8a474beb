// Recording four channels of 640x480 at 15 fps through CAviRecorder, against the ffmpeg program
// encoding the same frames with the same codec, quantiser and key-frame interval in the same run.
// Both are measured in CPU time per frame (the recorder's own process time, ffmpeg's as a child),
// so the numbers do not depend on how busy the machine is:
//   ours_ms, ffmpeg_ms  CPU milliseconds per frame
//   ratio               ours / ffmpeg (goal: at most 1.1)
//   cores_at_15fps_x4   CPU seconds per frame x 60 frames a second (goal: under 0.25)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "dvr/video/avi_recorder.h"
#include "platform/video_encoder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 15;
constexpr int kChannels = 4;
constexpr int kPeriod = 30;  // the picture's motion repeats every so many frames
constexpr int kFramesPerChannel = 300;

using Frame = std::vector<uint8_t>;

// A moving camera-like picture: a lit gradient with drifting waves and a textured block that
// travels across, repeating smoothly after kPeriod frames.
std::vector<Frame> MovingFrames() {
    std::vector<Frame> frames;
    const size_t stride = platform::DibStride(kWidth);
    constexpr double kTurn = 2 * std::numbers::pi;
    for (int f = 0; f < kPeriod; ++f) {
        Frame bits(stride * kHeight);
        const double t = double(f) / kPeriod;
        const int blockX = int(220 + 180 * std::sin(kTurn * t));
        const int blockY = int(180 + 100 * std::cos(kTurn * t));
        for (int row = 0; row < kHeight; ++row) {
            const int y = kHeight - 1 - row;
            for (int x = 0; x < kWidth; ++x) {
                double v = 40 + 160.0 * y / kHeight + 30 * std::sin(kTurn * (x / 90.0 + t)) +
                           20 * std::sin(kTurn * (y / 70.0 - 2 * t));
                const bool inBlock =
                    x >= blockX && x < blockX + 160 && y >= blockY && y < blockY + 120;
                if (inBlock) {
                    v = ((x - blockX) / 8 + (y - blockY) / 8) % 2 ? 230 : 30;
                }
                uint8_t* pixel = &bits[size_t(row) * stride + size_t(x) * 3];
                pixel[0] = uint8_t(std::clamp(v, 0.0, 255.0));
                pixel[1] = uint8_t(std::clamp(v * 0.9 + 10, 0.0, 255.0));
                pixel[2] = uint8_t(std::clamp(v * 0.7 + 30 * std::sin(kTurn * t), 0.0, 255.0));
            }
        }
        frames.push_back(std::move(bits));
    }
    return frames;
}

// The frame channel ch shows at step i: the channels see the same motion at different phases.
const Frame& FrameOf(const std::vector<Frame>& frames, int ch, int i) {
    return frames[size_t(i + 7 * ch) % frames.size()];
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Encodes one channel's frames with the ffmpeg program; false when it cannot run.
bool EncodeWithFfmpeg(const std::vector<Frame>& frames, int ch, int count, int quantiser,
                      const std::string& out) {
    std::string command = "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt bgr24 -s ";
    command += std::to_string(kWidth);
    command += "x";
    command += std::to_string(kHeight);
    command += " -r ";
    command += std::to_string(kRate);
    command += " -i - -vf vflip -c:v msmpeg4v3 -q:v ";
    command += std::to_string(quantiser);
    command += " -g 20 -f avi '";
    command += out;
    command += "'";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (pipe == nullptr) {
        return false;
    }
    bool fed = true;
    for (int i = 0; i < count && fed; ++i) {
        const Frame& frame = FrameOf(frames, ch, i);
        fed = std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
    }
    return ::pclose(pipe) == 0 && fed;
}

void BM_AviRecorderFourChannels640x480(benchmark::State& state) {
    const std::vector<Frame> frames = MovingFrames();
    char pattern[] = "/tmp/norvi_avi_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    const long frameSize = long(frames.front().size());

    dvr::CAviRecorder avi;
    avi.InitBitmapHeaders();
    avi.InitCompressOptions(kWidth, kHeight, 1);
    std::string name = "ch";
    for (int ch = 1; ch <= kChannels; ++ch) {
        avi.OpenFile(float(kRate), folder, name + std::to_string(ch) + ".avi", ch, 2, kRate);
    }
    int steps = 0;
    bool ok = true;
    const double ourStart = ProcessCpuSeconds();
    for (auto _ : state) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            ok = avi.WriteFrame(FrameOf(frames, ch, steps).data(), ch, frameSize) && ok;
        }
        ++steps;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        avi.CloseFile(ch);
    }
    const double ours = (ProcessCpuSeconds() - ourStart) / (double(steps) * kChannels);
    if (!ok) {
        state.SkipWithError("a frame was not written");
    }
    state.counters["ours_ms"] = ours * 1000;
    state.counters["cores_at_15fps_x4"] = ours * kRate * kChannels;

    // The reference: the same frames per channel, one ffmpeg run per channel file.
    std::signal(SIGPIPE, SIG_IGN);
    const int quantiser = platform::QualityToQuantiser(avi.Options(1).quality);
    if (std::system("command -v ffmpeg >/dev/null 2>&1") == 0) {
        const double childStart = ChildrenCpuSeconds();
        bool ran = true;
        std::string reference = folder + "ref";
        for (int ch = 1; ch <= kChannels && ran; ++ch) {
            ran = EncodeWithFfmpeg(frames, ch, steps, quantiser,
                                   reference + std::to_string(ch) + ".avi");
        }
        const double theirs = (ChildrenCpuSeconds() - childStart) / (double(steps) * kChannels);
        if (ran && theirs > 0) {
            state.counters["ffmpeg_ms"] = theirs * 1000;
            state.counters["ratio"] = ours / theirs;
        } else {
            state.SetLabel("ffmpeg failed: no reference");
        }
    } else {
        state.SetLabel("ffmpeg not installed: no reference");
    }
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}
BENCHMARK(BM_AviRecorderFourChannels640x480)
    ->Iterations(kFramesPerChannel)
    ->Unit(benchmark::kMillisecond);

}  // namespace
