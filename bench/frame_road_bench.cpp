// The per-frame work of one 640x480 channel (time stamp on, snapshots done, no recording or
// motion), including the copy the live pane keeps, against a plain copy of one frame measured
// in the same run. The goal is at most three frame copies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"

namespace {

struct PaneLikeConsumers : dvr::FrameConsumers {
    std::vector<uint8_t> shown;
    void StartRecordThread(int) override {}
    void RotateRecordFile(int) override {}
    void TintMotionArea(uint8_t*, int) override {}
    void SendMobileSnapshot(int, const uint8_t*, const platform::BITMAPINFOHEADER&) override {}
    void ResendMobileSnapshot(int) override {}
    void ShowLiveFrame(int, const uint8_t* frame, int width, int height) override {
        shown.assign(frame, frame + std::size_t(width) * height * 3);
    }
};

double NanosPerCopy(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
               .count() /
           rounds;
}

void BM_FrameRoadLarge(benchmark::State& state) {
    dvr::ChannelState channels;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    dvr::CMotionDetector tables;
    tables.Init();
    platform::ManualClock clock(1'800'000'000);
    PaneLikeConsumers consumers;
    channels.captureWidth[1] = dvr::kLargeWidth;
    channels.captureHeight[1] = dvr::kLargeHeight;
    channels.snapshotCount[1] = 2;
    settings.Update([](dvr::RecorderSettings& next) {
        next.channel[1].resolution = 2;
        next.channel[1].timeStamp = 1;
    });
    dvr::FrameRoad road({channels, settings, remote, sync}, tables, clock, "/nonexistent/",
                        consumers);
    std::vector<uint8_t> frame(dvr::kLargeFrameBytes, 0x55);
    std::vector<uint8_t> copy(dvr::kLargeFrameBytes);

    const double copyNs = NanosPerCopy(frame, copy, 200);
    double roadNs = 0;
    int64_t frames = 0;
    double sampleTime = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        road.OnFrame(1, sampleTime, frame.data(), long(frame.size()));
        roadNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                      .count();
        sampleTime += 0.04;
        ++frames;
    }
    state.counters["memcpy_ns"] = copyNs;
    state.counters["frame_copies"] = (roadNs / double(frames)) / copyNs;
}
BENCHMARK(BM_FrameRoadLarge);

}  // namespace
