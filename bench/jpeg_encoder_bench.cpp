// The JPEG encoder against libjpeg-turbo at equal tables, sampling and picture size, both into
// memory, measured in the same run. "speed_vs_libjpeg" is libjpeg-turbo's time per picture over
// ours: the goal is at least 0.5.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dvr/video/frame_format.h"
#include "dvr/video/jpeg_encoder.h"

namespace {

// A top-down BGR picture with smooth areas, edges and some texture.
std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> bgr(dvr::PaddedRowBytes(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bgr.data() + y * dvr::PaddedRowBytes(width) + x * 3;
            p[0] = uint8_t(128 + 100 * std::sin(x * 0.03) * std::cos(y * 0.05));
            p[1] = uint8_t((x * y) % 251);
            p[2] = uint8_t(((x / 40 + y / 40) % 2) ? 220 : 30);
        }
    }
    return bgr;
}

// libjpeg-turbo with our quantisation tables, 4:4:4, its default Huffman tables.
std::size_t EncodeWithLibjpeg(const std::vector<uint8_t>& bgr, int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    unsigned int tables[2][64];
    static const int kNatural[64] = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    for (int k = 0; k < 64; ++k) {
        tables[0][kNatural[k]] = dvr::CJpegEncoder::kLuminanceQuant[k];
        tables[1][kNatural[k]] = dvr::CJpegEncoder::kChrominanceQuant[k];
    }
    jpeg_add_quant_table(&info, 0, tables[0], 100, TRUE);
    jpeg_add_quant_table(&info, 1, tables[1], 100, TRUE);
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t row = dvr::PaddedRowBytes(width);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = const_cast<uint8_t*>(bgr.data() + info.next_scanline * row);
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return size;
}

template <typename Fn>
double NanosPerCall(Fn fn, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        fn();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           rounds;
}

// Both encoders take turns in every iteration, so a busy machine slows both alike.
void BM_JpegEncode(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = width * 3 / 4;
    const std::vector<uint8_t> bgr = Picture(width, height);
    dvr::CJpegEncoder encoder;
    std::vector<uint8_t> out;
    double oursNs = 0;
    double libjpegNs = 0;
    std::size_t libjpegBytes = 0;
    for (auto _ : state) {
        oursNs += NanosPerCall([&] { encoder.EncodeToMemory(width, height, bgr.data(), out); }, 1);
        libjpegNs += NanosPerCall([&] { libjpegBytes = EncodeWithLibjpeg(bgr, width, height); }, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.counters["libjpeg_bytes"] = double(libjpegBytes);
    state.counters["speed_vs_libjpeg"] = libjpegNs / oursNs;
}
BENCHMARK(BM_JpegEncode)->Arg(240)->Arg(320)->Arg(640);

}  // namespace
