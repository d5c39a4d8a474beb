// What the benchmarks share: CPU clocks, the spread of repeated runs, the synthetic cameras'
// frames, and the ffmpeg program as the reference encoder.
//
// Every figure that a goal is judged by is a ratio against a reference measured in the same run;
// CPU time (the kernel's accounting), not wall time, so that a busy machine slows both sides of a
// ratio alike. Repeated runs are reported as min, median and max: quote the median.
#pragma once

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvr/video/frame_consumers.h"

namespace bench {

using Frame = std::vector<uint8_t>;

// CPU seconds (user + system) of this process, of its reaped children, of one of its threads
// (negative when the thread cannot be asked), and of the calling thread.
double ProcessCpuSeconds();
double ChildrenCpuSeconds();
double ThreadCpuSeconds(pthread_t thread);
double CallingThreadCpuSeconds();

// A frame road's consumers that take nothing: the frame is worked on and dropped.
struct NoFrameConsumers : dvr::FrameConsumers {
    void StartRecordThread(int) override {}
    void RotateRecordFile(int) override {}
    void TintMotionArea(uint8_t*, int) override {}
    void SendMobileSnapshot(int, const uint8_t*, const platform::BITMAPINFOHEADER&) override {}
    void ResendMobileSnapshot(int) override {}
    void ShowLiveFrame(int, const uint8_t*, int, int) override {}
};

// Seconds on the monotonic clock; nanoseconds since start on the steady clock.
double WallSeconds();
double NanosSince(std::chrono::steady_clock::time_point start);

// Nanoseconds to copy bytes from `from` to `to`, kept from being optimised away: the reference
// that per-frame work is counted against.
double TimedCopy(void* to, const void* from, size_t bytes);

// Sets name_min, name_median and name_max from the values of repeated runs.
void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> values);
double Median(std::vector<double> values);

// A positive whole number from the environment, else fallback.
int EnvironmentInt(const char* name, int fallback);

// The frames synthetic camera `channel` shows in its prepared loop (640x480 or 320x240).
std::vector<Frame> CameraFrames(int channel, int width, int height, int fps);

// A temporary folder (with a trailing '/'), removed with everything in it when destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};

// The ffmpeg program as the reference: the same frames, codec, quantiser and key-frame interval
// as the recorder, one thread for decoding, filtering and encoding.
// The name of the threads that feed ffmpeg its frames.
inline constexpr char kFeederThreadName[] = "ffmpeg feed";

// What ffmpeg is fed: the program's bottom-up BGR frames (turned upright by ffmpeg), or the
// top-down YUYV a webcam sends, as a webcam's user would feed it (see BgrToYuyv).
enum class FfmpegInput { kBgr, kYuyv };

class FfmpegReference {
public:
    FfmpegReference(int width, int height, int fps, int quantiser, std::string folder,
                    FfmpegInput input = FfmpegInput::kBgr);
    static bool Available();

    // CPU seconds per frame, encoding as fast as the pipe takes the frames.
    double BatchSecondsPerFrame(const std::vector<Frame>& frames, int count);
    // CPU seconds per frame of one process per frame list, each fed at the live rate for
    // `seconds`. Start-up and finish are left out (a run of one frame is taken off).
    double LiveSecondsPerFrame(const std::vector<std::vector<Frame>>& channels, double seconds);
    // The same while something else is measured: StartLive starts the processes and their
    // feeding threads and returns at once; FinishLive waits for them and gives the CPU seconds
    // per frame. The feeding threads are named kFeederThreadName: their CPU in this process is
    // not the measured program's.
    bool StartLive(const std::vector<std::vector<Frame>>& channels, double seconds);
    double FinishLive();
    bool Failed() const { return failed_; }

private:
    // Starts one process; nullptr when it cannot.
    FILE* Start(const std::string& output);
    bool Finish(FILE* pipe);
    double OneFrameRunSeconds(const Frame& frame);

    int width_;
    int height_;
    int fps_;
    int quantiser_;
    std::string folder_;
    FfmpegInput input_;
    int runs_ = 0;
    bool failed_ = false;
    struct LiveRun {
        double startUp = 0;
        double start = 0;
        int count = 0;
        int channels = 0;
        std::vector<FILE*> pipes;
        std::vector<std::thread> feeders;
    };
    LiveRun live_;
};

// This process's resident memory, in MiB.
double ResidentMiB();
// The peak of resident memory is counted again from now.
void ResetPeakResident();
// The peak of resident memory since the last reset, in MiB.
double PeakResidentMiB();

// Reads every folder below path once (readdir, nothing more): the reference of a walk over a
// recording tree. Gives back the entries seen.
int ReadEveryFolder(const std::string& path);

}  // namespace bench
