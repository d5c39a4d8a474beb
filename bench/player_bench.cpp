// The player's two promises, each as a ratio to a reference measured in the same run:
//
// BM_PlayerSeekIn12HourFile: a 12-hour 640x480 recording at 5 frames a second (216,000 frames,
// written once by the recorder's own writer) is opened, then frames all over it are shown by
// exact seeks. Each seek goes back to the key frame before its frame and decodes forward, so it
// costs the same wherever the frame lies:
//   open_ms            one open (index read, first picture decoded)
//   seek_mean_ms, seek_max_ms  a seek, on average and at worst
//   worst_seek_to_open the worst seek / one open (goal: at most 2)
//   start/middle/end   the worst seek near each part of the file / one open
//
// BM_RecordingSearch90Days: a recording tree of 90 days x 24 hours x 4 channels (8,640 channel
// folders with two recordings each) searched as the player's worker does (its walking threads,
// its batches), progress reported after every hour, against plainly reading every folder of
// the same tree:
//   search_s           seconds of one search (goal: under 1)
//   search_to_listing  the search / plainly reading the folders
//   progress_reports   progress reports of one search
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/playback/recording_walk.h"
#include "platform/avi_file_writer.h"
#include "platform/avi_reader.h"
#include "platform/video_encoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 5;
constexpr int kTwelveHours = 12 * 3600 * kRate;

// A quiet scene: a lit gradient with a small block that wanders, as a camera on an empty room
// sees it; kPeriod pictures repeat.
constexpr int kPeriod = 50;
std::vector<std::vector<uint8_t>> QuietScene() {
    std::vector<std::vector<uint8_t>> frames;
    const size_t stride = platform::DibStride(kWidth);
    for (int f = 0; f < kPeriod; ++f) {
        std::vector<uint8_t> bits(stride * kHeight);
        const int bx = 40 + f * 10;
        for (int row = 0; row < kHeight; ++row) {
            const int y = kHeight - 1 - row;
            for (int x = 0; x < kWidth; ++x) {
                uint8_t v = uint8_t(60 + 120 * y / kHeight);
                if (x >= bx && x < bx + 32 && y >= 200 && y < 232) {
                    v = 230;
                }
                uint8_t* p = &bits[size_t(row) * stride + size_t(x) * 3];
                p[0] = v;
                p[1] = uint8_t(v * 0.9);
                p[2] = uint8_t(v * 0.8);
            }
        }
        frames.push_back(std::move(bits));
    }
    return frames;
}

// The 12-hour file, written once per run.
const std::string& TwelveHourFile() {
    static const std::string path = [] {
        char pattern[] = "/tmp/norvi_player_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return std::string();
        }
        const std::string file = std::string(pattern) + "/twelve_hours.VEXO";
        const auto frames = QuietScene();
        platform::AviFileWriter writer;
        platform::AviStreamSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.frameRate = kRate;
        if (!writer.Open(file, settings)) {
            return std::string();
        }
        const auto start = Clock::now();
        for (int i = 0; i < kTwelveHours; ++i) {
            const auto& frame = frames[size_t(i % kPeriod)];
            if (writer.WriteFrame(frame.data(), frame.size()) !=
                platform::AviWriteResult::kWritten) {
                return std::string();
            }
        }
        writer.Close();
        std::fprintf(stderr, "12-hour file: %.0f MB written in %.0f s\n",
                     double(fs::file_size(file)) / 1e6, Seconds(start));
        return file;
    }();
    return path;
}

void BM_PlayerSeekIn12HourFile(benchmark::State& state) {
    const std::string& file = TwelveHourFile();
    if (file.empty()) {
        state.SkipWithError("the 12-hour file could not be written");
        return;
    }
    std::mt19937 random(7);
    double openTotal = 0;
    int opens = 0;
    double seekTotal = 0;
    double seekMax = 0;
    int seeks = 0;
    double partMax[3] = {0, 0, 0};
    bool ok = true;
    for (auto _ : state) {
        platform::AviReader reader;
        const auto opened = Clock::now();
        ok = reader.Open(file) && ok;
        openTotal += Seconds(opened);
        ++opens;
        ok = reader.FrameCount() == kTwelveHours && ok;
        // Frames at the start, the middle and the end, each just before a key frame (the
        // longest decode) or anywhere, in a shuffled order.
        std::vector<int> targets;
        for (int part = 0; part < 3; ++part) {
            const int base = part * (kTwelveHours - 40) / 2;
            for (int i = 0; i < 10; ++i) {
                const int anywhere = base + int(random() % 40);
                targets.push_back(std::min(anywhere, kTwelveHours - 1));
                targets.push_back(std::min(base + 19 + 20 * i, kTwelveHours - 1));
            }
        }
        targets.push_back(kTwelveHours - 1);
        std::shuffle(targets.begin(), targets.end(), random);
        for (int target : targets) {
            const auto seek = Clock::now();
            ok = reader.SeekToFrame(target) && reader.CurrentFrame() == target && ok;
            std::vector<uint8_t> picture;
            ok = reader.Picture(picture) && ok;
            const double took = Seconds(seek);
            seekTotal += took;
            seekMax = std::max(seekMax, took);
            ++seeks;
            const int part = std::min(2, target * 3 / kTwelveHours);
            partMax[part] = std::max(partMax[part], took);
        }
    }
    if (!ok) {
        state.SkipWithError("a seek did not land on its frame");
    }
    const double open = openTotal / opens;
    state.counters["open_ms"] = open * 1000;
    state.counters["seek_mean_ms"] = seekTotal / seeks * 1000;
    state.counters["seek_max_ms"] = seekMax * 1000;
    state.counters["worst_seek_to_open"] = seekMax / open;
    state.counters["start"] = partMax[0] / open;
    state.counters["middle"] = partMax[1] / open;
    state.counters["end"] = partMax[2] / open;
}
BENCHMARK(BM_PlayerSeekIn12HourFile)->Iterations(5)->Unit(benchmark::kMillisecond);

// 90 days from 2026-09-01, every hour, four channels, a recording and a motion clip in each.
const std::string& NinetyDayTree() {
    static const std::string root = [] {
        char pattern[] = "/tmp/norvi_search_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return std::string();
        }
        std::tm day{};
        day.tm_year = 2026 - 1900;
        day.tm_mon = 8;
        day.tm_mday = 1;
        day.tm_hour = 12;
        for (int d = 0; d < 90; ++d) {
            std::tm date = day;
            date.tm_mday += d;
            std::mktime(&date);
            for (int hour = 0; hour < 24; ++hour) {
                char folder[64];
                std::snprintf(folder, sizeof folder, "%04d%02d%02d%02d", date.tm_year + 1900,
                              date.tm_mon + 1, date.tm_mday, hour);
                for (int ch = 1; ch <= 4; ++ch) {
                    const fs::path channel =
                        fs::path(pattern) / folder / ("CH" + std::to_string(ch));
                    fs::create_directories(channel);
                    for (char kind : {'S', 'M'}) {
                        char name[128];
                        std::snprintf(name, sizeof name,
                                      "%04d-%02d-%02d %02dh%02dm00s-%02d-%02d %02dh59m59s%c.VEXO",
                                      date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, hour,
                                      kind == 'S' ? 0 : 30, date.tm_mon + 1, date.tm_mday, hour,
                                      kind);
                        std::ofstream(channel / name) << "vexo";
                    }
                }
            }
        }
        return std::string(pattern);
    }();
    return root;
}

void BM_RecordingSearch90Days(benchmark::State& state) {
    const std::string& root = NinetyDayTree();
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    double searchTotal = 0;
    double listingTotal = 0;
    int runs = 0;
    int rows = 0;
    int reports = 0;
    for (auto _ : state) {
        dvr::SearchRequest request{root, {2026090100, 2026112923}, "", dvr::RecordingKind::All};
        reports = 0;
        const auto search = Clock::now();
        rows = dvr::ListRecordingBatches(
            request, [] { return true; },
            [](dvr::RecordingBatch&& batch) { benchmark::DoNotOptimize(batch); },
            [&](int, int) { ++reports; }, dvr::SearchWalkers());
        searchTotal += Seconds(search);
        const auto listing = Clock::now();
        benchmark::DoNotOptimize(bench::ReadEveryFolder(root));
        listingTotal += Seconds(listing);
        ++runs;
    }
    if (rows != 90 * 24 * 4 * 2) {
        state.SkipWithError("the search missed recordings");
    }
    state.counters["search_s"] = searchTotal / runs;
    state.counters["search_to_listing"] = searchTotal / listingTotal;
    state.counters["progress_reports"] = reports;
}
BENCHMARK(BM_RecordingSearch90Days)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
