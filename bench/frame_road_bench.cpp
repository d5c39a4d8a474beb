// The per-frame work of one 640x480 channel on its streaming thread, as the program runs it: time
// stamp on, snapshots done, the frame shown by the channel's own pane at the size of a split
// pane, against a plain copy of one frame timed in the same iterations. Four paths:
//   Idle          the camera is shown only
//   Record        every frame is taken for recording (record rate = capture rate), the copy
//                 written by the time the next frame comes
//   Motion        every frame goes to motion detection (the poll thread took the last one)
//   RecordMotion  both
// Counters:
//   memcpy_ns     nanoseconds per copy of one frame
//   road_ns       nanoseconds per frame of the frame road
//   frame_copies  road_ns / memcpy_ns (goals: recording at most 1.5, with motion at most 2.5)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"

namespace {

struct PaneConsumers : dvr::FrameConsumers {
    dvr::CChannelPane* pane = nullptr;
    void StartRecordThread(int) override {}
    void RotateRecordFile(int) override {}
    void TintMotionArea(uint8_t*, int) override {}
    void SendMobileSnapshot(int, const uint8_t*, const platform::BITMAPINFOHEADER&) override {}
    void ResendMobileSnapshot(int) override {}
    void ShowLiveFrame(int, const uint8_t* frame, int width, int height) override {
        pane->ShowFrame(frame, width, height);
    }
};

void FrameRoad(benchmark::State& state, bool record, bool motion) {
    dvr::ChannelState channels;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    dvr::CMotionDetector tables;
    tables.Init();
    platform::ManualClock clock(1'800'000'000);
    dvr::CChannelPane pane(1);
    // The split pane of channel 1 in the main window.
    pane.resize(dvr::DialogUnitsToPixels(6 + 179) - dvr::DialogUnitsToPixels(6),
                dvr::DialogUnitsToPixels(13 + 145) - dvr::DialogUnitsToPixels(13));
    pane.show();  // a hidden pane learns its size only when shown
    PaneConsumers consumers;
    consumers.pane = &pane;
    constexpr int kRate = 15;
    channels.captureWidth[1] = dvr::kLargeWidth;
    channels.captureHeight[1] = dvr::kLargeHeight;
    channels.snapshotCount[1] = 2;
    channels.recording[1] = record ? 1 : 0;
    channels.recordThreadRunning[1] = 1;
    channels.activeRecordRate[1] = kRate;
    channels.motionOn[1] = motion ? 1 : 0;
    sync.recordEvent[1] = std::make_unique<platform::AutoResetEvent>();
    settings.Update([](dvr::RecorderSettings& next) {
        next.channel[1].resolution = 2;
        next.channel[1].timeStamp = 1;
        next.channel[1].recordRate = kRate;
    });
    dvr::FrameRoad road({channels, settings, remote, sync}, tables, clock, "/nonexistent/",
                        consumers);
    const std::vector<bench::Frame> frames =
        bench::CameraFrames(1, dvr::kLargeWidth, dvr::kLargeHeight, kRate);
    std::vector<uint8_t> frame(dvr::kLargeFrameBytes);
    std::vector<uint8_t> copy(dvr::kLargeFrameBytes);

    double copyNs = 0;
    double roadNs = 0;
    int64_t count = 0;
    double sampleTime = 0;
    for (auto _ : state) {
        // The camera's buffer, as a capture source fills it (not timed); a frame taken for
        // recording left the recording's spent buffer here in its place.
        frame.resize(dvr::kLargeFrameBytes);
        std::memcpy(frame.data(), frames[size_t(count) % frames.size()].data(), frame.size());

        copyNs += bench::TimedCopy(copy.data(), frame.data(), frame.size());

        const auto start = std::chrono::steady_clock::now();
        road.OnFrame(1, sampleTime, frame);
        roadNs += bench::NanosSince(start);

        // What the recording and poll threads do between two frames.
        channels.copyPending[1] = 0;
        channels.motionFramePending[1] = 0;
        sampleTime += 1.0 / kRate;
        ++count;
    }
    state.counters["memcpy_ns"] = copyNs / double(count);
    state.counters["road_ns"] = roadNs / double(count);
    state.counters["frame_copies"] = roadNs / copyNs;
    if (pane.FramesShown() != count) {
        state.SkipWithError("the pane did not get every frame");
    }
}

void BM_FrameRoadIdle(benchmark::State& state) {
    FrameRoad(state, false, false);
}
BENCHMARK(BM_FrameRoadIdle);

void BM_FrameRoadRecord(benchmark::State& state) {
    FrameRoad(state, true, false);
}
BENCHMARK(BM_FrameRoadRecord);

void BM_FrameRoadMotion(benchmark::State& state) {
    FrameRoad(state, false, true);
}
BENCHMARK(BM_FrameRoadMotion);

void BM_FrameRoadRecordMotion(benchmark::State& state) {
    FrameRoad(state, true, true);
}
BENCHMARK(BM_FrameRoadRecordMotion);

}  // namespace
