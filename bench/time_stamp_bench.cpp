// Burning the time stamp into one 640x480 frame, against copying the same frame as the
// reference: the stamp touches only its cells, so it should cost a small part of one copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "dvr/video/frame_format.h"
#include "dvr/video/time_stamp.h"

namespace {

std::vector<uint8_t> LargeFrame() {
    std::vector<uint8_t> frame(dvr::kLargeFrameBytes);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = uint8_t(i * 13);
    }
    return frame;
}

void BM_CopyLargeFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame = LargeFrame();
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyLargeFrame);

void BM_StampLargeFrame(benchmark::State& state) {
    std::vector<uint8_t> frame = LargeFrame();
    dvr::CMotionDetector tables;
    tables.Init();
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 7;
    when.tm_mday = 28;
    when.tm_hour = 20;
    when.tm_min = 8;
    when.tm_sec = 38;
    for (auto _ : state) {
        if (!dvr::StampTime(frame, 2, when, tables)) {
            state.SkipWithError("stamp refused the frame");
            return;
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StampLargeFrame);

}  // namespace
