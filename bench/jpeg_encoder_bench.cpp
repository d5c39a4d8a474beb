// The JPEG encoder against libjpeg-turbo on a camera frame (the synthetic camera's 640x480
// picture, and its halves), both into memory with the same tables and sampling (4:4:4), the
// reference given the whole frame in one call; measured in the same run, taking turns:
//   speed_vs_libjpeg  libjpeg-turbo's time per picture / ours (goal: at least 0.7)
//   size_ratio        our bytes / libjpeg-turbo's (goal: within 10%)
//   psnr_db, libjpeg_psnr_db  both decoded by libjpeg against the source; libjpeg-turbo's
//                     tables are scaled (libjpeg_scale_percent) so that these agree
// BM_JpegEncode times the encoder alone, one encoder kept for every picture. BM_JpegPhonePicture
// times what a phone's picture request costs the phone server: the camera frame zoomed to the
// phone's size as the frame road zooms it, then MobileServer::SendSnapshot itself (a new
// encoder, the picture copied in, turned upright, encoded, turned back), with no phone connected
// so that nothing is sent; against libjpeg-turbo given the same bottom-up picture's rows in
// upright order (no copy), a new compressor each picture. The zoom is left out on both sides.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/remote/mobile_server.h"
#include "dvr/video/bitmap_file_writer.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_resample.h"
#include "dvr/video/jpeg_encoder.h"

namespace {

// libjpeg-turbo with our quantisation tables scaled by `scale` percent, 4:4:4, its default
// Huffman tables, every row handed over in one call: top-down rows, or a bottom-up picture's
// rows from its last.
std::size_t EncodeWithLibjpeg(const std::vector<uint8_t>& bgr, int width, int height, int scale,
                              std::vector<JSAMPROW>& rows, std::vector<uint8_t>* out,
                              bool bottomUp = false) {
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
        tables[0][kNatural[k]] = dvr::CJpegEncoder::kLuminanceQuant[size_t(k)];
        tables[1][kNatural[k]] = dvr::CJpegEncoder::kChrominanceQuant[size_t(k)];
    }
    jpeg_add_quant_table(&info, 0, tables[0], scale, TRUE);
    jpeg_add_quant_table(&info, 1, tables[1], scale, TRUE);
    for (int c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const std::size_t row = dvr::PaddedRowBytes(width);
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) {
        const int from = bottomUp ? height - 1 - y : y;
        rows[size_t(y)] = const_cast<uint8_t*>(bgr.data() + size_t(from) * row);
    }
    jpeg_write_scanlines(&info, rows.data(), JDIMENSION(height));
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (out != nullptr) {
        out->assign(buffer, buffer + size);
    }
    std::free(buffer);
    return size;
}

// PSNR of a JPEG decoded by libjpeg against the top-down BGR source.
double Psnr(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& bgr, int width,
            int height) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    std::vector<uint8_t> line(size_t(width) * 3);
    double squares = 0;
    const std::size_t row = dvr::PaddedRowBytes(width);
    while (info.output_scanline < info.output_height) {
        const size_t y = info.output_scanline;
        JSAMPROW at = line.data();
        jpeg_read_scanlines(&info, &at, 1);
        for (size_t i = 0; i < line.size(); ++i) {
            const double d = double(line[i]) - bgr[y * row + i];
            squares += d * d;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    const double mse = squares / (double(width) * height * 3);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The camera's frame, turned top-down, at `width`: the full frame or a halved one.
std::vector<uint8_t> CameraPicture(int width, int height) {
    const std::vector<uint8_t> frame = bench::CameraFrames(1, width, height, 15).front();
    const std::size_t row = dvr::PaddedRowBytes(width);
    std::vector<uint8_t> topDown(frame.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(topDown.data() + size_t(y) * row, frame.data() + size_t(height - 1 - y) * row,
                    row);
    }
    return topDown;
}

// libjpeg-turbo rounds where our encoder truncates, so at the same tables it gives a higher
// PSNR: its tables are scaled until its PSNR is ours (to 0.1 dB or the nearest step).
int ScaleForPsnr(const std::vector<uint8_t>& bgr, int width, int height, double psnr) {
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> jpeg;
    int low = 100;
    int high = 400;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        EncodeWithLibjpeg(bgr, width, height, middle, rows, &jpeg);
        (Psnr(jpeg, bgr, width, height) > psnr ? low : high) = middle;
    }
    return low;
}

void BM_JpegEncode(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = width * 3 / 4;
    const std::vector<uint8_t> bgr = CameraPicture(width, height);
    dvr::CJpegEncoder encoder;
    std::vector<uint8_t> out;
    std::vector<JSAMPROW> rows;
    encoder.EncodeToMemory(width, height, bgr.data(), out);
    const int scale = ScaleForPsnr(bgr, width, height, Psnr(out, bgr, width, height));
    double oursNs = 0;
    double libjpegNs = 0;
    // The calling thread's CPU time: a busy machine's waiting is not counted on either side.
    for (auto _ : state) {
        double start = bench::CallingThreadCpuSeconds();
        encoder.EncodeToMemory(width, height, bgr.data(), out);
        oursNs += (bench::CallingThreadCpuSeconds() - start) * 1e9;
        start = bench::CallingThreadCpuSeconds();
        benchmark::DoNotOptimize(EncodeWithLibjpeg(bgr, width, height, scale, rows, nullptr));
        libjpegNs += (bench::CallingThreadCpuSeconds() - start) * 1e9;
        benchmark::DoNotOptimize(out.data());
    }
    std::vector<uint8_t> reference;
    EncodeWithLibjpeg(bgr, width, height, scale, rows, &reference);
    state.counters["libjpeg_scale_percent"] = scale;
    state.counters["bytes"] = double(out.size());
    state.counters["libjpeg_bytes"] = double(reference.size());
    state.counters["size_ratio"] = double(out.size()) / double(reference.size());
    state.counters["psnr_db"] = Psnr(out, bgr, width, height);
    state.counters["libjpeg_psnr_db"] = Psnr(reference, bgr, width, height);
    state.counters["speed_vs_libjpeg"] = libjpegNs / oursNs;
}
BENCHMARK(BM_JpegEncode)->Arg(160)->Arg(320)->Arg(640);

// The phone server's host: nothing to log, and the work it posts back (the next command's
// turn) has no one waiting.
struct PhoneBenchHost : dvr::RemoteHost {
    std::tm LocalNow() const override { return {}; }
    void AddEventLine(const std::string&, const std::string&) override {}
    void WriteLog(int, int, const std::string&) const override {}
    void UpdateChannelCaptions(int, int, bool) override {}
    void RemoteChannelControl(int, int) override {}
    void WriteMotionKey(int, const std::string&, int) override {}
    void RunOnUiThread(std::function<void()>) override {}
    void RestartRemoteStatusTimer() override {}
    void StopRemoteStatusTimer() override {}
    bool CheckWebPassword(const std::string&) const override { return false; }
    std::string WebTimeText() const override { return {}; }
    void WebViewerEnded(bool) override {}
    void ApplyChannelMode(int, int) override {}
};

// Turns a bottom-up picture upright (for the PSNR against libjpeg's decoding).
std::vector<uint8_t> Upright(const std::vector<uint8_t>& bottomUp, int width, int height) {
    const std::size_t row = dvr::PaddedRowBytes(width);
    std::vector<uint8_t> upright(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(upright.data() + size_t(y) * row,
                    bottomUp.data() + size_t(height - 1 - y) * row, row);
    }
    return upright;
}

void BM_JpegPhonePicture(benchmark::State& state) {
    // The phone's picture widths and the frame road's zoom of a 640x480 frame to each.
    const int width = int(state.range(0));
    const float factor = float(width) / float(dvr::kLargeWidth);
    const std::vector<uint8_t> frame =
        bench::CameraFrames(1, dvr::kLargeWidth, dvr::kLargeHeight, 15).front();
    std::vector<uint8_t> picture;
    if (!dvr::ZoomFrame(dvr::kLargeHeight, dvr::kLargeWidth, factor, frame, picture)) {
        state.SkipWithError("the frame could not be zoomed");
        return;
    }
    const int height = int(float(dvr::kLargeHeight) * factor);
    const platform::BITMAPINFOHEADER header = dvr::FrameBitmapInfo(width, height);

    dvr::ChannelState channels;
    dvr::OperatingOptions options;
    dvr::AlarmState alarm;
    dvr::SystemLock lock;
    dvr::RemoteState remote;
    PhoneBenchHost host;
    dvr::MobileServer server({channels, options, alarm, lock, remote}, host);

    // The same calls as SendSnapshot's, once, for the picture it makes.
    dvr::CJpegEncoder encoder;
    encoder.SetImage(header, picture.data(), picture.size());
    const std::vector<uint8_t> ours = encoder.EncodeKeptImage();
    const std::vector<uint8_t> upright = Upright(picture, width, height);
    const int scale = ScaleForPsnr(upright, width, height, Psnr(ours, upright, width, height));
    std::vector<JSAMPROW> rows;
    double oursNs = 0;
    double libjpegNs = 0;
    for (auto _ : state) {
        double start = bench::CallingThreadCpuSeconds();
        server.SendSnapshot(1, picture.data(), header);
        oursNs += (bench::CallingThreadCpuSeconds() - start) * 1e9;
        start = bench::CallingThreadCpuSeconds();
        benchmark::DoNotOptimize(
            EncodeWithLibjpeg(picture, width, height, scale, rows, nullptr, true));
        libjpegNs += (bench::CallingThreadCpuSeconds() - start) * 1e9;
    }
    std::vector<uint8_t> reference;
    EncodeWithLibjpeg(picture, width, height, scale, rows, &reference, true);
    state.counters["libjpeg_scale_percent"] = scale;
    state.counters["bytes"] = double(ours.size());
    state.counters["size_ratio"] = double(ours.size()) / double(reference.size());
    state.counters["psnr_db"] = Psnr(ours, upright, width, height);
    state.counters["libjpeg_psnr_db"] = Psnr(reference, upright, width, height);
    state.counters["us_per_picture"] = oursNs / double(state.iterations()) / 1000;
    state.counters["speed_vs_libjpeg"] = libjpegNs / oursNs;
}
BENCHMARK(BM_JpegPhonePicture)->Arg(120)->Arg(160)->Arg(240);

}  // namespace
