// One whole motion evaluation of a 640x480 channel as the program runs it: the frame road halves
// the frame into the motion buffer on the capture thread, then the poll thread's evaluation
// detects against the reference and takes the new reference. A still scene with sensor noise, so
// every evaluation finds no motion, as most do. Against a copy of two 320x240 frames (the
// detection's two pictures) timed in the same iterations:
//   memcpy_ns      nanoseconds per copy of the two frames
//   halve_ns       the frame road's hand-off to motion detection
//   evaluate_ns    the poll thread's evaluation (detection and reference)
//   frame_copies   (halve_ns + evaluate_ns) / memcpy_ns (goal: at most 4)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/video/frame_format.h"
#include "dvr/video/frame_road.h"
#include "dvr/video/motion_processing.h"
#include "dvr/video/recording_control.h"
#include "platform/capture_synthetic.h"
#include "platform/storage.h"

namespace {

struct NoEvents : dvr::RecordingEvents, dvr::MotionAlarms {
    int lines = 0;
    void RecordingEvent(int, int, const std::string&, const std::string&,
                        const std::string&) override {
        ++lines;
    }
    void MotionDetected(int, const std::string&, const std::string&) override {}
    void MotionStopped(int) override {}
};

void BM_MotionEvaluation(benchmark::State& state) {
    constexpr int kRate = 15;
    dvr::ChannelState channels;
    dvr::PublishedSettings settings;
    dvr::RemoteState remote;
    dvr::ChannelSync sync;
    dvr::CMotionDetector detector;
    detector.Init();
    platform::ManualClock clock(1'800'000'000);
    bench::NoFrameConsumers consumers;
    NoEvents events;
    dvr::CAviRecorder avi;
    dvr::CDiskSpace disk(platform::SystemStorage());
    dvr::RecordingControl recording({channels, sync, settings}, avi, clock, disk, events);
    dvr::MotionProcessing motion(channels, sync, detector, recording, clock, events, events);
    channels.captureWidth[1] = dvr::kLargeWidth;
    channels.captureHeight[1] = dvr::kLargeHeight;
    channels.snapshotCount[1] = 2;
    channels.motionOn[1] = 1;
    channels.cameraOn[1] = 1;
    settings.Update([](dvr::RecorderSettings& next) {
        next.channel[1].resolution = 2;
        next.channel[1].timeStamp = 0;
    });
    dvr::FrameRoad road({channels, settings, remote, sync}, detector, clock, "/nonexistent/",
                        consumers);
    platform::SyntheticCameraConfig still;
    still.channel = 1;
    std::string error;
    still.script = *platform::SyntheticMotionScript::Parse("1:none", &error);
    still.noiseSigma = 3;
    const std::vector<bench::Frame> frames = platform::DrawSyntheticFrames(
        still, dvr::kLargeWidth, dvr::kLargeHeight, kRate, platform::kPreparedFrames);
    std::vector<uint8_t> frame(dvr::kLargeFrameBytes);
    const std::vector<uint8_t> small(2 * dvr::kSmallFrameBytes, 0x55);
    std::vector<uint8_t> copy(small.size());

    double copyNs = 0;
    double halveNs = 0;
    double evaluateNs = 0;
    int64_t count = 0;
    double sampleTime = 0;
    for (auto _ : state) {
        std::memcpy(frame.data(), frames[size_t(count) % frames.size()].data(), frame.size());

        copyNs += bench::TimedCopy(copy.data(), small.data(), small.size());

        auto start = std::chrono::steady_clock::now();
        road.OnFrame(1, sampleTime, frame.data(), long(frame.size()));
        halveNs += bench::NanosSince(start);

        start = std::chrono::steady_clock::now();
        motion.PollChannel(1);
        evaluateNs += bench::NanosSince(start);

        sampleTime += 1.0 / kRate;
        ++count;
    }
    const double n = double(count);
    state.counters["memcpy_ns"] = copyNs / n;
    state.counters["halve_ns"] = halveNs / n;
    state.counters["evaluate_ns"] = evaluateNs / n;
    state.counters["frame_copies"] = (halveNs + evaluateNs) / copyNs;
    if (channels.motionFramePending[1] || events.lines != 0) {
        state.SkipWithError("an evaluation did not finish, or found motion");
    }
}
BENCHMARK(BM_MotionEvaluation);

}  // namespace
