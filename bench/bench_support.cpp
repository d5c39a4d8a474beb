/*
 * Implements the benchmarks' shared helpers: CPU and wall clocks from getrusage and clock_gettime,
 * medians and min/median/max counters, environment numbers, synthetic camera loops, temporary
 * folders, memory readings from /proc, and the ffmpeg reference. FfmpegReference starts each
 * ffmpeg with popen, writes raw frames to its standard input, and measures it by the CPU time of
 * reaped children, so a run only counts once pclose has waited for it. Batch and live runs both
 * subtract a one-frame run to leave out start-up and finish. They share runs_ for distinct output
 * names and failed_, which stays set once any run fails. StartLive must be followed by FinishLive,
 * which joins the feeders before closing the pipes.
 */
#include "bench/bench_support.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/capture_synthetic.h"

namespace bench {

namespace {

double Seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

double Seconds(const timespec& t) {
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// User plus system time, so work done in the kernel on the process's behalf counts too; for
// RUSAGE_CHILDREN only children already waited for are included.
double UsageSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

}  // namespace

double ProcessCpuSeconds() {
    return UsageSeconds(RUSAGE_SELF);
}

double ChildrenCpuSeconds() {
    return UsageSeconds(RUSAGE_CHILDREN);
}

double ThreadCpuSeconds(pthread_t thread) {
    clockid_t clock{};
    timespec now{};
    // Either step failing gives -1, the header's "cannot be asked" answer.
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0) {
        return -1;
    }
    return Seconds(now);
}

double CallingThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return Seconds(now);
}

double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Seconds(now);
}

double NanosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

double TimedCopy(void* to, const void* from, size_t bytes) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to, from, bytes);
    // Without these the compiler could drop a copy into a buffer that is never read, and the
    // timing would measure nothing.
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    return NanosSince(start);
}

// Taken by value, so the caller's order is untouched; an even count averages the two middle
// values, e.g. {1,3,5,7} gives (3+5)/2 = 4, and empty gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
    // No values sets no counters at all, so the three names are simply absent from the report.
    if (values.empty()) {
        return;
    }
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_median"] = Median(values);
    state.counters[name + "_max"] = values.back();
}

int EnvironmentInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    // atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all fall back, while
    // "12x" reads as 12.
    const int value = std::atoi(text);
    return value > 0 ? value : fallback;
}

std::vector<Frame> CameraFrames(int channel, int width, int height, int fps) {
    platform::SyntheticCameraConfig config;
    config.channel = channel;
    config.seed = uint32_t(channel);
    return platform::DrawSyntheticFrames(config, width, height, fps, platform::kPreparedFrames);
}

TempFolder::TempFolder() {
    char pattern[] = "/tmp/norvi_bench_XXXXXX";
    // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty, which Ok() reports and
    // the destructor skips.
    if (::mkdtemp(pattern) != nullptr) {
        path_ = std::string(pattern) + "/";
    }
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
}

FfmpegReference::FfmpegReference(int width, int height, int fps, int quantiser, std::string folder,
                                 FfmpegInput input)
    : width_(width),
      height_(height),
      fps_(fps),
      quantiser_(quantiser),
      folder_(std::move(folder)),
      input_(input) {
    // With SIGPIPE ignored, writing to an ffmpeg that has exited returns an error instead of
    // ending this process; the setting is process-wide and outlives the object.
    std::signal(SIGPIPE, SIG_IGN);
}

bool FfmpegReference::Available() {
    // command -v exits with 0 only when ffmpeg is found on the PATH.
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

FILE* FfmpegReference::Start(const std::string& output) {
    // One thread everywhere: the recorder encodes each channel on one thread too. The scene-change
    // threshold is the recorder's, so both make the same key frames.
    std::string command = "exec ffmpeg -nostdin -loglevel error -y -threads 1 -filter_threads 1";
    const bool yuyv = input_ == FfmpegInput::kYuyv;
    command += std::string(" -f rawvideo -pix_fmt ") + (yuyv ? "yuyv422" : "bgr24") + " -s " +
               std::to_string(width_) + "x" + std::to_string(height_) + " -r " +
               std::to_string(fps_);
    // A webcam's YUYV comes upright; the program's frames are bottom-up.
    command += std::string(" -i -") + (yuyv ? "" : " -vf vflip") + " -threads 1 -c:v msmpeg4v3";
    command += " -q:v " + std::to_string(quantiser_);
    command += " -g 20 -bf 0 -sc_threshold 1000000000 -f avi '" + output + "'";
    // exec makes ffmpeg replace the shell that popen starts, so the child that pclose reaps is
    // ffmpeg itself.
    return ::popen(command.c_str(), "w");
}

bool FfmpegReference::Finish(FILE* pipe) {
    // A pipe that never opened or an ffmpeg that exits non-zero marks the whole reference failed.
    const bool ok = pipe != nullptr && ::pclose(pipe) == 0;
    failed_ = failed_ || !ok;
    return ok;
}

// The cost of a run with a single frame: ffmpeg's start-up and finish plus one frame's encoding.
double FfmpegReference::OneFrameRunSeconds(const Frame& frame) {
    const double start = ChildrenCpuSeconds();
    FILE* pipe = Start(folder_ + "one.avi");
    if (pipe != nullptr) {
        std::fwrite(frame.data(), 1, frame.size(), pipe);
    }
    Finish(pipe);
    return ChildrenCpuSeconds() - start;
}

double FfmpegReference::BatchSecondsPerFrame(const std::vector<Frame>& frames, int count) {
    // count - 1 is the divisor below, so fewer than two frames cannot give a per-frame figure.
    if (frames.empty() || count < 2) {
        return 0;
    }
    const double startUp = OneFrameRunSeconds(frames.front());
    const double start = ChildrenCpuSeconds();
    FILE* pipe = Start(folder_ + "batch" + std::to_string(++runs_) + ".avi");
    bool fed = pipe != nullptr;
    for (int i = 0; i < count && fed; ++i) {
        const Frame& frame = frames[size_t(i) % frames.size()];
        fed = std::fwrite(frame.data(), 1, frame.size(), pipe) == frame.size();
    }
    failed_ = failed_ || !fed;
    // Called even after a short write, so the process is reaped and its CPU time lands in the
    // children's total.
    Finish(pipe);
    // The one-frame run also encoded one frame, so count - 1 frames remain: 300 frames costing 3.2
    // s with a 0.2 s one-frame run give 3.0 / 299, about 10 ms a frame.
    return (ChildrenCpuSeconds() - start - startUp) / double(count - 1);
}

bool FfmpegReference::StartLive(const std::vector<std::vector<Frame>>& channels, double seconds) {
    live_ = LiveRun{};
    if (channels.empty()) {
        return false;
    }
    live_.startUp = OneFrameRunSeconds(channels.front().front());
    // At least two frames per channel, for the count - 1 in FinishLive; 10 s at 15 fps gives 150.
    live_.count = std::max(2, int(seconds * fps_));
    live_.channels = int(channels.size());
    live_.start = ChildrenCpuSeconds();
    live_.pipes.clear();
    for (size_t ch = 0; ch < channels.size(); ++ch) {
        live_.pipes.push_back(Start(folder_ + "live" + std::to_string(++runs_) + ".avi"));
    }
    // One feeder per process, each frame written when it is due, as a camera delivers it.
    const auto begin = std::chrono::steady_clock::now();
    for (size_t ch = 0; ch < channels.size(); ++ch) {
        // The lambda keeps a pointer to the caller's frame list, so `channels` must outlive
        // FinishLive.
        live_.feeders.emplace_back(
            [this, frames = &channels[ch], pipe = live_.pipes[ch], begin, count = live_.count] {
                // Named, so that a window's reading of the program's threads can leave it out.
                pthread_setname_np(pthread_self(), kFeederThreadName);
                for (int i = 0; i < count && pipe != nullptr; ++i) {
                    // Each frame is due at a fixed offset from begin, i / fps seconds (frame 15 at
                    // 1 s at 15 fps), so late wake-ups do not add up into drift.
                    std::this_thread::sleep_until(
                        begin + std::chrono::microseconds(int64_t(i * 1'000'000.0 / fps_)));
                    const Frame& frame = (*frames)[size_t(i) % frames->size()];
                    if (std::fwrite(frame.data(), 1, frame.size(), pipe) != frame.size()) {
                        break;
                    }
                    // Pushes the frame past stdio's buffer so that ffmpeg receives it when it is
                    // due.
                    std::fflush(pipe);
                }
            });
    }
    return true;
}

double FfmpegReference::FinishLive() {
    // Zero channels means no live run is in progress, whether StartLive was never called or
    // refused an empty list.
    if (live_.channels == 0) {
        return 0;
    }
    for (std::thread& feeder : live_.feeders) {
        feeder.join();
    }
    for (FILE* pipe : live_.pipes) {
        Finish(pipe);
    }
    // Each process made its own one-frame run's worth of start-up, so it is taken off once per
    // channel.
    const double used = ChildrenCpuSeconds() - live_.start - live_.startUp * live_.channels;
    const double perFrame = used / (double(live_.count - 1) * live_.channels);
    live_.feeders.clear();
    live_.pipes.clear();
    live_.channels = 0;
    return perFrame;
}

double FfmpegReference::LiveSecondsPerFrame(const std::vector<std::vector<Frame>>& channels,
                                            double seconds) {
    if (!StartLive(channels, seconds)) {
        return 0;
    }
    return FinishLive();
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    // The second field of statm is resident pages, turned into bytes by the page size.
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void ResetPeakResident() {
    // Writing 5 to clear_refs makes the kernel set the peak resident size (VmHWM) back to the
    // current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        // Skips the rest of a line it does not want; VmHWM is given in kB, and 0 comes back when
        // it is missing.
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

int ReadEveryFolder(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int entries = 0;
    while (const dirent* entry = readdir(dir)) {
        // Skips ".", ".." and every other name beginning with a dot; only entries whose d_type
        // says folder are descended into.
        if (entry->d_name[0] == '.') {
            continue;
        }
        ++entries;
        if (entry->d_type == DT_DIR) {
            entries += ReadEveryFolder(path + "/" + entry->d_name);
        }
    }
    closedir(dir);
    return entries;
}

}  // namespace bench
