// The event-log viewer's search over a LOG folder, every line parsed and filtered and all of them
// listed, against a plain read() of the same files into one buffer, measured in the same run:
//   search_s          seconds of one search (goal: under 1)
//   search_to_read    the search / reading the same bytes (goal: at most 2)
// Both sides take turns in every iteration; the figures are medians over the iterations.
// BM_EventLogSearch/3650/2000: ten years of 2,000-line days; /365/20000: one year of 20,000-line
// days. The folder is written once per size and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "dvr/playback/log_query.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// One day of lines of every kind and source, the date written in as "YYYY-MM-DD" at `dateAt`.
struct DayTemplate {
    std::string bytes;
    std::vector<size_t> dateAt;
};

DayTemplate MakeDay(int lines) {
    DayTemplate day;
    for (int i = 0; i < lines; ++i) {
        const int channel = i % 5;
        char source[8] = "SYS";
        if (channel != 0) {
            std::snprintf(source, sizeof source, "CH%d", channel);
        }
        char line[160];
        const int seconds = int(int64_t(i) * 86399 / lines);
        std::snprintf(line, sizeof line, "%02d2026-01-01 %02d:%02d:%02d:%s- %s %d\r\n", 2 + i % 11,
                      seconds / 3600, seconds / 60 % 60, seconds % 60, source,
                      channel == 0 ? "program start" : "Motion is detected", i);
        day.dateAt.push_back(day.bytes.size() + 2);
        day.bytes += line;
    }
    return day;
}

struct LogFolder {
    bench::TempFolder folder;
    std::vector<std::string> files;
    int64_t from = 0;
    int64_t to = 0;
};

// `days` day files of `lines` lines each, the last day 2026-12-31.
const LogFolder& Logs(int days, int lines) {
    static std::map<std::pair<int, int>, std::unique_ptr<LogFolder>> made;
    std::unique_ptr<LogFolder>& logs = made[{days, lines}];
    if (logs) {
        return *logs;
    }
    logs = std::make_unique<LogFolder>();
    DayTemplate day = MakeDay(lines);
    std::tm last{};
    last.tm_year = 2026 - 1900;
    last.tm_mon = 11;
    last.tm_mday = 31;
    last.tm_hour = 12;
    for (int d = days - 1; d >= 0; --d) {
        std::tm date = last;
        date.tm_mday -= d;
        std::mktime(&date);
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                      date.tm_mday);
        for (size_t at : day.dateAt) {
            day.bytes.replace(at, 10, text, 10);
        }
        const int64_t key =
            int64_t(date.tm_year + 1900) * 10000 + (date.tm_mon + 1) * 100 + date.tm_mday;
        if (logs->from == 0) {
            logs->from = key;
        }
        logs->to = key;
        const std::string path = logs->folder.Path() + std::to_string(key) + ".dat";
        std::ofstream(path, std::ios::binary) << day.bytes;
        logs->files.push_back(path);
    }
    return *logs;
}

// The reference: every file opened and read to its end into a buffer of the size the search reads
// with, nothing more.
int64_t ReadAll(const std::vector<std::string>& files, std::vector<char>& buffer) {
    int64_t total = 0;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ssize_t got;
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            total += got;
        }
        ::close(fd);
    }
    return total;
}

void BM_EventLogSearch(benchmark::State& state) {
    const int days = int(state.range(0));
    const int lines = int(state.range(1));
    const LogFolder& logs = Logs(days, lines);
    if (!logs.folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<char> buffer(dvr::kLogChunkBytes);
    ReadAll(logs.files, buffer);  // both sides start from the page cache
    std::vector<double> searchSeconds;
    std::vector<double> ratios;
    int listed = 0;
    for (auto _ : state) {
        // Taking turns, so a busy machine slows both alike.
        const auto reading = Clock::now();
        benchmark::DoNotOptimize(ReadAll(logs.files, buffer));
        const double read = Seconds(reading);
        std::string folder = logs.folder.Path();
        folder.pop_back();
        const dvr::LogQuery query{folder, {logs.from, logs.to}, dvr::kLogTabAll, dvr::kLogKindAll};
        const auto search = Clock::now();
        listed = dvr::SearchLogs(
            query, [] { return true; },
            [](std::span<const dvr::LogLineView> lines) {
                for (const dvr::LogLineView& line : lines) {
                    benchmark::DoNotOptimize(&line);
                }
            });
        searchSeconds.push_back(Seconds(search));
        ratios.push_back(searchSeconds.back() / read);
    }
    if (listed != days * lines) {
        state.SkipWithError("the search missed lines");
    }
    state.counters["search_s"] = bench::Median(searchSeconds);
    state.counters["search_to_read"] = bench::Median(ratios);
}
BENCHMARK(BM_EventLogSearch)
    ->Args({3650, 2000})
    ->Args({365, 20000})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
