// The bare detection on a 320x240 frame against reading the detection's two frames once (a
// copy of 2 x 230,400 bytes), measured in the same run. The goal (at most four such copies) is
// for the whole evaluation, halving and reference included: motion_evaluation_bench.cpp.
//   memcpy_ns     nanoseconds per copy of the two frames
//   detect_ns     nanoseconds per detection
//   frame_copies  one detection in copies of the two frames
//   warm_memcpy_ns, warm_frame_copies  the same against copies run back to back, the frames
//                 always in the cache: the stricter reference
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/motion_detector.h"
#include "platform/capture_synthetic.h"

namespace {

using Frame = std::vector<uint8_t>;

// The synthetic camera's picture with independent noise of a few levels, as two frames of a
// still scene differ.
Frame NoisyPicture(uint32_t seed) {
    Frame frame(dvr::kSmallFrameBytes);
    platform::PaintSyntheticBackground(dvr::kSmallWidth, dvr::kSmallHeight, frame.data());
    platform::PaintSyntheticObject(dvr::kSmallWidth, dvr::kSmallHeight, 0, frame.data());
    std::mt19937 random(seed);
    for (auto& byte : frame) {
        byte = uint8_t(std::clamp(int(byte) + int(random() % 11) - 5, 0, 255));
    }
    return frame;
}

// Each iteration times one copy and one detection, so a busy machine slows both alike.
void Detection(benchmark::State& state, dvr::motion::KernelPath path) {
    const Frame reference = NoisyPicture(1);
    const Frame current = NoisyPicture(2);
    Frame copy(2 * dvr::kSmallFrameBytes);
    dvr::CMotionDetector detector;
    detector.Init();
    detector.SetKernelPath(path);
    detector.ResetReference(reference.data(), 1);

    // The same copy in a loop of its own, with the frames warm in the cache.
    const auto warmStart = std::chrono::steady_clock::now();
    constexpr int kWarmRounds = 2000;
    for (int i = 0; i < kWarmRounds; ++i) {
        std::memcpy(copy.data(), reference.data(), reference.size());
        std::memcpy(copy.data() + reference.size(), current.data(), current.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    const double warmCopyNs = bench::NanosSince(warmStart) / kWarmRounds;

    double copyNs = 0;
    double detectNs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), reference.data(), reference.size());
        std::memcpy(copy.data() + reference.size(), current.data(), current.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        copyNs += bench::NanosSince(start);

        start = std::chrono::steady_clock::now();
        const dvr::DetectionResult result =
            detector.DetectCh1(current.data(), 1, dvr::kSmallWidth, dvr::kSmallHeight, 1);
        benchmark::DoNotOptimize(result);
        detectNs += bench::NanosSince(start);
        ++rounds;
    }
    state.counters["memcpy_ns"] = copyNs / double(rounds);
    state.counters["detect_ns"] = detectNs / double(rounds);
    state.counters["frame_copies"] = detectNs / copyNs;
    state.counters["warm_memcpy_ns"] = warmCopyNs;
    state.counters["warm_frame_copies"] = detectNs / double(rounds) / warmCopyNs;
}

void BM_MotionDetection(benchmark::State& state) {
    Detection(state, dvr::motion::KernelPath::Best);
}
BENCHMARK(BM_MotionDetection);

// The plain C++ implementation, for processors without the vector one.
void BM_MotionDetectionPortable(benchmark::State& state) {
    Detection(state, dvr::motion::KernelPath::Portable);
}
BENCHMARK(BM_MotionDetectionPortable);

}  // namespace
