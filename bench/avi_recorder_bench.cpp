// Recording four channels of 640x480 at 15 fps through CAviRecorder, against the ffmpeg program
// encoding the same frames with the same codec, quantiser and key-frame interval on one thread,
// in the same run. Both in CPU time per frame, ffmpeg's start-up and finish left out:
//   ours_ms, ffmpeg_ms  CPU milliseconds per frame
//   ratio               ours / ffmpeg, batch against batch
//   cores_at_15fps_x4   our CPU seconds per frame x 60 frames a second
// Two pictures: the synthetic camera's (what the program records in the whole-program
// benchmark) and a moving scene with texture everywhere, where the encoder works hardest.
// The live comparison (both fed at the camera's rate) is in whole_program_bench.cpp.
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

#include "bench/bench_support.h"
#include "dvr/video/avi_recorder.h"
#include "platform/video_encoder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 15;
constexpr int kChannels = 4;
constexpr int kPeriod = 30;  // the moving scene repeats every so many frames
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

// The loop of frames each channel shows: the camera's own, or the moving scene with the
// channels at different phases.
std::vector<std::vector<Frame>> ChannelLoops(bool camera) {
    std::vector<std::vector<Frame>> loops;
    const std::vector<Frame> moving = camera ? std::vector<Frame>{} : MovingFrames();
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (camera) {
            loops.push_back(bench::CameraFrames(ch, kWidth, kHeight, kRate));
            continue;
        }
        std::vector<Frame> loop;
        for (size_t i = 0; i < moving.size(); ++i) {
            loop.push_back(moving[(i + 7 * size_t(ch)) % moving.size()]);
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

void AviRecorderFourChannels(benchmark::State& state, bool camera) {
    const std::vector<std::vector<Frame>> loops = ChannelLoops(camera);
    auto frameOf = [&](int ch, int i) -> const Frame& {
        const std::vector<Frame>& loop = loops[size_t(ch - 1)];
        return loop[size_t(i) % loop.size()];
    };
    char pattern[] = "/tmp/norvi_avi_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    const long frameSize = long(frameOf(1, 0).size());

    dvr::CAviRecorder avi;
    avi.InitBitmapHeaders();
    avi.InitCompressOptions(kWidth, kHeight, 1);
    std::string name = "ch";
    for (int ch = 1; ch <= kChannels; ++ch) {
        avi.OpenFile(float(kRate), folder, name + std::to_string(ch) + ".avi", ch, 2, kRate);
    }
    int steps = 0;
    bool ok = true;
    const double ourStart = bench::ProcessCpuSeconds();
    for (auto _ : state) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            ok = avi.WriteFrame(frameOf(ch, steps).data(), ch, frameSize) && ok;
        }
        ++steps;
    }
    const double ours = (bench::ProcessCpuSeconds() - ourStart) / (double(steps) * kChannels);
    for (int ch = 1; ch <= kChannels; ++ch) {
        avi.CloseFile(ch);
    }
    if (!ok) {
        state.SkipWithError("a frame was not written");
    }
    state.counters["ours_ms"] = ours * 1000;
    state.counters["cores_at_15fps_x4"] = ours * kRate * kChannels;

    // The reference: the same frames per channel, one ffmpeg run per channel.
    if (!bench::FfmpegReference::Available()) {
        state.SetLabel("ffmpeg not installed: no reference");
    } else {
        bench::FfmpegReference ffmpeg(kWidth, kHeight, kRate,
                                      platform::QualityToQuantiser(avi.Options(1).quality), folder);
        double theirs = 0;
        for (const std::vector<Frame>& loop : loops) {
            theirs += ffmpeg.BatchSecondsPerFrame(loop, steps) / kChannels;
        }
        if (!ffmpeg.Failed() && theirs > 0) {
            state.counters["ffmpeg_ms"] = theirs * 1000;
            state.counters["ratio"] = ours / theirs;
        } else {
            state.SetLabel("ffmpeg failed: no reference");
        }
    }
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}
BENCHMARK_CAPTURE(AviRecorderFourChannels, camera, true)
    ->Iterations(kFramesPerChannel)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AviRecorderFourChannels, moving, false)
    ->Iterations(kFramesPerChannel)
    ->Unit(benchmark::kMillisecond);

}  // namespace
