// Compressing one 320x240 web frame, against copying the same frame as the reference.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dvr/video/video_compressor.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

platform::BITMAPINFOHEADER WebFrameHeader() {
    return platform::Bgr24Header(kWidth, kHeight);
}

// A picture with some detail, so the encoder has work to do.
std::vector<uint8_t> TestFrame() {
    // Three bytes a pixel, to match the 24-bit BGR header: 320 × 240 × 3 = 230,400 bytes.
    std::vector<uint8_t> bits(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < bits.size(); ++i) {
        // 960 is the bytes in one row (320 × 3), so i / 960 is the row, and XOR with it makes each
        // row differ from the one above; byte 960, for example, gets (6720 ^ 13) mod 256 = 77.
        bits[i] = uint8_t((i * 7) ^ (i / 960 * 13));
    }
    return bits;
}

void BM_CopyFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame = TestFrame();
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        // ClobberMemory after each copy keeps the compiler from dropping or merging the repeated
        // copies into the same buffer.
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame);

void BM_CompressWebFrame(benchmark::State& state) {
    const std::vector<uint8_t> frame = TestFrame();
    const platform::BITMAPINFOHEADER header = WebFrameHeader();
    dvr::CVideoCompressor compressor;
    // A zero from Open skips the benchmark instead of timing calls on a compressor that never
    // opened.
    if (compressor.Open(platform::MakeFourCC('M', 'P', '4', '3'), false) == 0) {
        state.SkipWithError("no MPEG-4 V3 encoder");
        return;
    }
    for (auto _ : state) {
        // The same frame is compressed on every pass, and DoNotOptimize on the result keeps the
        // call from being dropped.
        auto image = compressor.CompressImage(&header, frame, false);
        benchmark::DoNotOptimize(image.get());
    }
}
BENCHMARK(BM_CompressWebFrame);

}  // namespace
