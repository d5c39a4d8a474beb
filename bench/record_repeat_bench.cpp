// The cost of recording at three times the camera's rate: a camera at 5 frames a second into a
// file of 15, where each frame stands for three frame times, against the same camera into a
// file of 5, measured in the same run as CPU seconds per second of video:
//   equal_ms, triple_ms  CPU milliseconds per second of video
//   ratio                triple / equal (goal: at most 1.2; repeats are not encoded again)
//   encoded_again_ratio  the same if every repeat were encoded again, for comparison
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dvr/video/avi_recorder.h"
#include "platform/video_encoder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCaptureRate = 5;
constexpr int kSeconds = 20;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Frames with a block that moves, so every encoded frame has work to do.
std::vector<uint8_t> MovingFrame(int index) {
    const size_t stride = platform::DibStride(kWidth);
    std::vector<uint8_t> bits(stride * kHeight);
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const bool block = x / 40 == index % 16 && row / 40 == (index / 3) % 12;
            const uint8_t v = block ? 230 : uint8_t((x * 3 + row * 5 + index) & 0xFF);
            uint8_t* pixel = &bits[size_t(row) * stride + size_t(x) * 3];
            pixel[0] = v;
            pixel[1] = uint8_t(v / 2 + 40);
            pixel[2] = uint8_t(255 - v);
        }
    }
    return bits;
}

// CPU seconds to record kSeconds of a kCaptureRate camera into a file of recordRate frames a
// second, the way the recording thread writes: each frame once, then its further frame times.
double RecordSeconds(const std::vector<std::vector<uint8_t>>& frames, int recordRate,
                     bool encodeRepeats, const std::string& folder) {
    dvr::CAviRecorder avi;
    avi.InitBitmapHeaders();
    avi.InitCompressOptions(kWidth, kHeight, 1);
    avi.OpenFile(float(kCaptureRate), folder, "bench.avi", 1, 2, recordRate);
    const int slotsPerFrame = recordRate / kCaptureRate;
    const double start = ProcessCpuSeconds();
    for (int i = 0; i < kSeconds * kCaptureRate; ++i) {
        const std::vector<uint8_t>& frame = frames[size_t(i) % frames.size()];
        avi.WriteFrame(frame.data(), 1, long(frame.size()));
        if (encodeRepeats) {
            for (int r = 1; r < slotsPerFrame; ++r) {
                avi.WriteFrame(frame.data(), 1, long(frame.size()));
            }
        } else {
            avi.RepeatFrame(1, slotsPerFrame - 1);
        }
    }
    avi.CloseFile(1);
    return ProcessCpuSeconds() - start;
}

void BM_RecordAtThreeTimesTheCaptureRate(benchmark::State& state) {
    char pattern[] = "/tmp/norvi_repeat_bench_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(pattern) + "/";
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 48; ++i) {
        frames.push_back(MovingFrame(i));
    }
    double equal = 0;
    double triple = 0;
    double encodedAgain = 0;
    for (auto _ : state) {
        equal += RecordSeconds(frames, kCaptureRate, false, folder);
        triple += RecordSeconds(frames, 3 * kCaptureRate, false, folder);
        encodedAgain += RecordSeconds(frames, 3 * kCaptureRate, true, folder);
    }
    const double runs = double(state.iterations()) * kSeconds;
    state.counters["equal_ms"] = equal / runs * 1000;
    state.counters["triple_ms"] = triple / runs * 1000;
    state.counters["ratio"] = triple / equal;
    state.counters["encoded_again_ratio"] = encodedAgain / equal;
    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}
BENCHMARK(BM_RecordAtThreeTimesTheCaptureRate)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
