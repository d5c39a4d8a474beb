// The whole recorder at work as a user runs it: the real main window on a real X display (the
// benchmarks' own Xvfb when there is none, see x_display.h) with its frame road, recording
// threads and live panes painting, on synthetic cameras of 640x480 at 15 frames a second
// recording at 15, their frames drawn ahead of time so that the camera's own drawing is not
// counted. Two kinds of camera: "prepared" hands out BGR frames (a copy each), "yuyv" keeps them
// as YUYV and converts every frame as a V4L2 webcam's are. CPU from getrusage over a measuring
// window after a warm-up; in the same window, concurrently, ffmpeg encodes the same frames on
// one single-threaded process per channel, fed at the same live rate through pipes (the feeding
// threads' CPU is taken off the program's). ffmpeg is fed the program's BGR frames, except in
// BM_WholeProgramRecordingYuyvVsYuyvFfmpeg, where it is fed the webcams' own YUYV (yuyv422
// rawvideo), as a webcam's user would run it instead of the program. The counters are min,
// median and max over the runs:
//   core_share       the program's CPU seconds per second, with the X server's (our own Xvfb's,
//                    or the local server of the DISPLAY given; the label says when none was
//                    found): the share of one core (goal: under 0.15 with four channels
//                    recording)
//   x_share          the X server's part of it
//   ratio_ffmpeg     core_share against ffmpeg's share for the same channels (goal: at most 1.0)
//   record_ms        recording threads' CPU per frame recorded (ffmpeg_ms: ffmpeg's per frame)
//   record_ratio     record_ms / ffmpeg_ms (goal: at most 1.1)
//   paints_per_second  the live panes' paints, all panes together
//   paint_ticks_per_second  the shared repaint ticks that asked for them (one paint pass each)
//   encoded_share    of the frame times recorded, those that hold an encoded frame (the others
//                    are repeats of a frame that came while the last one was being written)
//   gui_share, capture_share, record_share, other_share: the program's threads by role
//   share_per_camera core_share / cameras (the same for 1 to 4 cameras: cost grows linearly)
//   rss_mib          resident memory at the end of the window, the cameras' loops of frames
//                    (16 frames, 14 MiB a camera) and ffmpeg's copies of them included
//   rss_growth_mib   its growth over the window (goal: flat apart from the AVI index)
//   flush_share      the file flush thread's share of a core (it pushes each open file to the
//                    disk once a second; goal: under 0.01 for four channels)
// BM_WholeProgramFlushCost runs each window twice, with the flushes and without, alternating:
//   core_share_flush, core_share_no_flush  the program's share of a core either way
//   flush_ratio      core_share_flush / core_share_no_flush (per pair of windows)
//   flush_cost       core_share_flush - core_share_no_flush (per pair: noise included)
// NORVI_BENCH_SECONDS (default 10) sets the window, NORVI_BENCH_RUNS (default 3) the runs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/x_display.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/pane_repaint_tick.h"
#include "dvr/video/frame_format.h"
#include "platform/capture_synthetic.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/video_encoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

constexpr int kRate = 15;
constexpr double kWarmUpSeconds = 3;

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

void Pump(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of this process's threads by role: the UI thread, the capture threads, the
// recording threads, the file flush thread and the rest (motion poll, Qt's helpers, workers).
struct ThreadShares {
    double gui = 0;
    double capture = 0;
    double record = 0;
    double flush = 0;
    double other = 0;
    double feeders = 0;  // the threads that feed ffmpeg: not the program's
};

// Each thread's CPU seconds so far, by thread id, with its name.
struct ThreadTime {
    std::string name;
    double seconds = 0;
};
using ThreadTimes = std::map<std::string, ThreadTime>;

ThreadTimes ReadThreadTimes() {
    ThreadTimes times;
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return times;
    }
    while (const dirent* entry = readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == "..") {
            continue;
        }
        std::ifstream file("/proc/self/task/" + tid + "/stat");
        std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        ThreadTime& time = times[tid];
        time.name = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        double utime = 0;
        double stime = 0;
        for (int index = 3; rest >> field; ++index) {  // fields counted from 1: state is 3
            if (index == 14) {
                utime = std::stod(field);
            } else if (index == 15) {
                stime = std::stod(field);
                break;
            }
        }
        time.seconds = (utime + stime) * tick;
        // Nanoseconds on the processor where the kernel keeps them: a thread that runs for
        // less than a tick in a window still counts.
        std::ifstream schedstat("/proc/self/task/" + tid + "/schedstat");
        double onCpuNanoseconds = 0;
        if (schedstat >> onCpuNanoseconds) {
            time.seconds = onCpuNanoseconds * 1e-9;
        }
    }
    closedir(tasks);
    return times;
}

// The CPU each role's threads spent between two readings. A thread is counted from its first
// reading (or its start, when it began in between) to the second; one that ended in between is
// left out, so that its time before the window does not count against it.
ThreadShares SharesBetween(const ThreadTimes& start, const ThreadTimes& end) {
    ThreadShares shares;
    const std::string pid = std::to_string(getpid());
    for (const auto& [tid, time] : end) {
        const auto before = start.find(tid);
        const double seconds = time.seconds - (before != start.end() ? before->second.seconds : 0);
        const std::string& name = time.name;
        if (tid == pid) {
            shares.gui += seconds;
        } else if (name.rfind("capture", 0) == 0) {
            shares.capture += seconds;
        } else if (name.rfind("record", 0) == 0) {
            shares.record += seconds;
        } else if (name == "file flush") {
            shares.flush += seconds;
        } else if (name == bench::kFeederThreadName) {
            shares.feeders += seconds;
        } else {
            shares.other += seconds;
            if (std::getenv("NORVI_BENCH_THREADS") != nullptr) {
                std::fprintf(stderr, "%s %s %.3f\n", tid.c_str(), name.c_str(), seconds);
            }
        }
    }
    return shares;
}

// The frame times of the recorded files under root, and how many of them hold an encoded frame
// (the others are repeats).
struct RecordedFrames {
    int64_t frameTimes = 0;
    int64_t encoded = 0;
};

RecordedFrames CountRecordedFrames(const std::string& root) {
    RecordedFrames count;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file() || it->path().extension() != ".VEXO") {
            continue;
        }
        AVFormatContext* input = nullptr;
        if (avformat_open_input(&input, it->path().c_str(), nullptr, nullptr) < 0) {
            continue;
        }
        if (input->nb_streams > 0) {
            count.frameTimes += input->streams[0]->nb_frames;
        }
        AVPacket* packet = av_packet_alloc();
        while (packet != nullptr && av_read_frame(input, packet) >= 0) {
            count.encoded += packet->size > 0 ? 1 : 0;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&input);
    }
    return count;
}

struct ProgramWindow {
    double coreShare = 0;
    double xShare = 0;
    double paintsPerSecond = 0;
    double ticksPerSecond = 0;
    double residentGrowthMiB = 0;
    double ffmpegSecondsPerFrame = 0;  // 0 without the reference
    double recordSecondsPerFrame = 0;
    ThreadShares shares;  // per second
    double residentMiB = 0;
    double encodedShare = 0;  // of the recorded frame times, those encoded (the rest repeats)
    std::string error;
};

std::string SettingsText(int cameras) {
    std::string text;
    for (int ch = 1; ch <= cameras; ++ch) {
        text += "[CH" + std::to_string(ch) +
                "]\r\nRESOLUTION=2\r\nFRAME_RATE=" + std::to_string(kRate) +
                "\r\nPREVIEW_RATE=" + std::to_string(kRate) + "\r\nTIMESHOW=1\r\n";
    }
    return text;
}

// One window of the program with `cameras` cameras on, each recording when asked, and the
// reference encoding `cameraFrames` in the same window when given.
ProgramWindow RunProgram(int cameras, const char* frames, bool record, bool motion, double seconds,
                         bench::FfmpegReference* ffmpeg,
                         const std::vector<std::vector<bench::Frame>>& cameraFrames,
                         bool flush = true) {
    ProgramWindow result;
    bench::TempFolder program;
    if (!program.Ok()) {
        result.error = "no temporary folder";
        return result;
    }
    const ScopedVariable home("HOME", program.Path());
    const ScopedVariable camerasVariable("NORVI_SYNTHETIC_CAMERAS", std::to_string(cameras));
    const ScopedVariable framesVariable("NORVI_SYNTHETIC_FRAMES", frames);
    std::ofstream(program.Path() + "DERUDUZI.dll") << SettingsText(cameras);
    const platform::ScopedMessageBoxAnswerer quiet(
        [](const platform::MessageBoxCall&) { return platform::IDOK; });
    const platform::ScopedProgramLauncher noPrograms([](const std::string&) { return 0L; });

    dvr::DvrEnvironment env(program.Path(),
                            platform::RegistryStore(program.Path() + "registry.ini"));
    env.askPassword = [] { return std::optional<std::string>("plumo"); };
    env.claimCaption = false;
    auto dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
    if (!dialog->OnInitDialog()) {
        result.error = "the program did not start";
        return result;
    }
    dialog->show();
    dialog->m_avi.Flusher().SetEnabled(flush);
    for (int ch = 1; ch <= cameras; ++ch) {
        dialog->OnChannel(ch);
        dialog->OnCameraOn();
        if (record && motion) {
            dialog->OnRecordMotion();
        } else if (record) {
            dialog->OnRecord();
        }
    }
    Pump(kWarmUpSeconds);

    auto recordCpu = [&] {
        double total = 0;
        for (int ch = 1; ch <= cameras; ++ch) {
            std::thread& thread = dialog->m_sync.recordThread[ch];
            total += thread.joinable()
                         ? std::max(0.0, bench::ThreadCpuSeconds(thread.native_handle()))
                         : 0.0;
        }
        return total;
    };
    auto framesRecorded = [&] {
        int total = 0;
        for (int ch = 1; ch <= cameras; ++ch) {
            total += dialog->m_avi.MainFrameCount(ch);
        }
        return total;
    };
    auto paints = [&] {
        int total = 0;
        for (int ch = 1; ch <= dvr::kChannels; ++ch) {
            total += dialog->Pane(ch) != nullptr ? dialog->Pane(ch)->Paints() : 0;
        }
        return total;
    };
    const bool reference = ffmpeg != nullptr && ffmpeg->StartLive(cameraFrames, seconds);
    const double wallStart = bench::WallSeconds();
    const double cpuStart = bench::ProcessCpuSeconds();
    const double xStart = bench::XDisplay::ServerCpuSeconds();
    const ThreadTimes threadsStart = ReadThreadTimes();
    const double recordStart = recordCpu();
    const int framesStart = framesRecorded();
    const int paintsStart = paints();
    const int ticksStart = dialog->RepaintTick()->Ticks();
    const double residentStart = bench::ResidentMiB();
    Pump(seconds);
    const double wall = bench::WallSeconds() - wallStart;
    const double cpuEnd = bench::ProcessCpuSeconds();
    const double xEnd = bench::XDisplay::ServerCpuSeconds();
    result.paintsPerSecond = double(paints() - paintsStart) / wall;
    result.ticksPerSecond = double(dialog->RepaintTick()->Ticks() - ticksStart) / wall;
    // Read while the feeding threads still run: a thread that has ended is no longer listed.
    const ThreadShares shares = SharesBetween(threadsStart, ReadThreadTimes());
    if (reference) {
        result.ffmpegSecondsPerFrame = ffmpeg->FinishLive();
    }
    result.xShare = xStart >= 0 && xEnd >= 0 ? (xEnd - xStart) / wall : 0.0;
    // The feeders' time in the window, read while they still run, is not the program's.
    result.coreShare = (cpuEnd - cpuStart - shares.feeders) / wall + result.xShare;
    result.shares.gui = shares.gui / wall;
    result.shares.capture = shares.capture / wall;
    result.shares.record = shares.record / wall;
    result.shares.flush = shares.flush / wall;
    result.shares.other = shares.other / wall;
    const int frameTimes = framesRecorded() - framesStart;
    const double recordSeconds = recordCpu() - recordStart;
    result.residentMiB = bench::ResidentMiB();
    result.residentGrowthMiB = result.residentMiB - residentStart;
    dialog->close();
    dialog.reset();
    if (record) {
        // A slot whose frame came while the last copy was still being written is a repeat, which
        // costs next to nothing: the cost is per frame encoded.
        const RecordedFrames files = CountRecordedFrames(program.Path() + "Media_Data");
        const double encoded = files.frameTimes > 0 ? double(frameTimes) * double(files.encoded) /
                                                          double(files.frameTimes)
                                                    : 0;
        if (encoded <= 0) {
            result.error = "nothing was recorded";
        } else {
            result.recordSecondsPerFrame = recordSeconds / encoded;
            result.encodedShare = double(files.encoded) / double(files.frameTimes);
        }
    }
    return result;
}

void WholeProgram(benchmark::State& state, const char* frames, bool record, bool motion = false,
                  bench::FfmpegInput input = bench::FfmpegInput::kBgr) {
    const int cameras = int(state.range(0));
    const double seconds = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 10);
    const int runs = bench::EnvironmentInt("NORVI_BENCH_RUNS", 3);
    bench::TempFolder folder;
    const bool haveFfmpeg = bench::FfmpegReference::Available();
    bench::FfmpegReference ffmpeg(dvr::kLargeWidth, dvr::kLargeHeight, kRate,
                                  platform::QualityToQuantiser(10000), folder.Path(), input);
    std::vector<double> share, ratio, recordMs, ffmpegMs, recordRatio, gui, capture, recordShare,
        flush, other, perCamera, rss, encodedShare, xShare, paints, ticks, growth;
    // The frames the cameras show, for ffmpeg to encode in the same window.
    std::vector<std::vector<bench::Frame>> cameraFrames;
    for (int ch = 1; ch <= cameras && haveFfmpeg && record; ++ch) {
        cameraFrames.push_back(bench::CameraFrames(ch, dvr::kLargeWidth, dvr::kLargeHeight, kRate));
        if (input == bench::FfmpegInput::kYuyv) {
            for (bench::Frame& frame : cameraFrames.back()) {
                frame = platform::BgrToYuyv(frame.data(), dvr::kLargeWidth, dvr::kLargeHeight);
            }
        }
    }
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            const ProgramWindow ours =
                RunProgram(cameras, frames, record, motion, seconds,
                           cameraFrames.empty() ? nullptr : &ffmpeg, cameraFrames);
            if (!ours.error.empty()) {
                state.SkipWithError(ours.error.c_str());
                return;
            }
            share.push_back(ours.coreShare);
            xShare.push_back(ours.xShare);
            paints.push_back(ours.paintsPerSecond);
            ticks.push_back(ours.ticksPerSecond);
            perCamera.push_back(ours.coreShare / cameras);
            gui.push_back(ours.shares.gui);
            capture.push_back(ours.shares.capture);
            recordShare.push_back(ours.shares.record);
            flush.push_back(ours.shares.flush);
            other.push_back(ours.shares.other);
            rss.push_back(ours.residentMiB);
            growth.push_back(ours.residentGrowthMiB);
            if (record) {
                recordMs.push_back(ours.recordSecondsPerFrame * 1000);
                encodedShare.push_back(ours.encodedShare);
            }
            const double theirs = ours.ffmpegSecondsPerFrame;
            if (ffmpeg.Failed() || theirs <= 0) {
                continue;
            }
            const double theirShare = theirs * kRate * cameras;
            ffmpegMs.push_back(theirs * 1000);
            ratio.push_back(ours.coreShare / theirShare);
            recordRatio.push_back(ours.recordSecondsPerFrame / theirs);
        }
    }
    bench::ReportSpread(state, "core_share", share);
    bench::ReportSpread(state, "x_share", xShare);
    bench::ReportSpread(state, "paints_per_second", paints);
    bench::ReportSpread(state, "paint_ticks_per_second", ticks);
    bench::ReportSpread(state, "rss_growth_mib", growth);
    bench::ReportSpread(state, "share_per_camera", perCamera);
    bench::ReportSpread(state, "gui_share", gui);
    bench::ReportSpread(state, "capture_share", capture);
    bench::ReportSpread(state, "record_share", recordShare);
    bench::ReportSpread(state, "flush_share", flush);
    bench::ReportSpread(state, "other_share", other);
    bench::ReportSpread(state, "rss_mib", rss);
    bench::ReportSpread(state, "record_ms", recordMs);
    bench::ReportSpread(state, "encoded_share", encodedShare);
    bench::ReportSpread(state, "ffmpeg_ms", ffmpegMs);
    bench::ReportSpread(state, "ratio_ffmpeg", ratio);
    bench::ReportSpread(state, "record_ratio", recordRatio);
    std::string label;
    if (bench::XDisplay::ServerProcess() < 0 && std::getenv("DISPLAY") != nullptr) {
        label = "the X server's CPU not counted (not a local display); ";
    }
    if (record && !haveFfmpeg) {
        label += "ffmpeg not installed: no reference";
    } else if (record && ffmpegMs.empty()) {
        label += "ffmpeg failed: no reference";
    } else if (record && input == bench::FfmpegInput::kYuyv) {
        label += "ffmpeg fed yuyv422";
    }
    state.SetLabel(label);
}

void BM_WholeProgramRecording(benchmark::State& state) {
    WholeProgram(state, "prepared", true);
}
BENCHMARK(BM_WholeProgramRecording)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The M/R mode: motion detection on every channel, recording while it sees motion (the synthetic
// square moves all the time, so every channel records).
void BM_WholeProgramMotionRecording(benchmark::State& state) {
    WholeProgram(state, "prepared", true, true);
}
BENCHMARK(BM_WholeProgramMotionRecording)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

void BM_WholeProgramRecordingYuyv(benchmark::State& state) {
    WholeProgram(state, "yuyv", true);
}
BENCHMARK(BM_WholeProgramRecordingYuyv)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

// The same webcams against what their user would run instead: ffmpeg fed the same YUYV.
void BM_WholeProgramRecordingYuyvVsYuyvFfmpeg(benchmark::State& state) {
    WholeProgram(state, "yuyv", true, false, bench::FfmpegInput::kYuyv);
}
BENCHMARK(BM_WholeProgramRecordingYuyvVsYuyvFfmpeg)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What flushing the open files to the disk costs: windows with and without the flushes, in
// pairs, four channels recording.
void BM_WholeProgramFlushCost(benchmark::State& state) {
    const int cameras = int(state.range(0));
    const double seconds = bench::EnvironmentInt("NORVI_BENCH_SECONDS", 10);
    const int runs = bench::EnvironmentInt("NORVI_BENCH_RUNS", 3);
    std::vector<double> with, without, ratio, cost, flush;
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            const ProgramWindow flushed =
                RunProgram(cameras, "prepared", true, false, seconds, nullptr, {}, true);
            const ProgramWindow unflushed =
                RunProgram(cameras, "prepared", true, false, seconds, nullptr, {}, false);
            if (!flushed.error.empty() || !unflushed.error.empty()) {
                state.SkipWithError((flushed.error + unflushed.error).c_str());
                return;
            }
            with.push_back(flushed.coreShare);
            without.push_back(unflushed.coreShare);
            ratio.push_back(flushed.coreShare / unflushed.coreShare);
            cost.push_back(flushed.coreShare - unflushed.coreShare);
            flush.push_back(flushed.shares.flush);
        }
    }
    bench::ReportSpread(state, "core_share_flush", with);
    bench::ReportSpread(state, "core_share_no_flush", without);
    bench::ReportSpread(state, "flush_ratio", ratio);
    bench::ReportSpread(state, "flush_cost", cost);
    bench::ReportSpread(state, "flush_share", flush);
}
BENCHMARK(BM_WholeProgramFlushCost)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

// The cameras shown only: capture and display.
void BM_WholeProgramLive(benchmark::State& state) {
    WholeProgram(state, "prepared", false);
}
BENCHMARK(BM_WholeProgramLive)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
