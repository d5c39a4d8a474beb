// The event-log viewer's search over a LOG folder, every line parsed and filtered and all of them
// listed, against a plain read() of the same files into one buffer, measured in the same run:
//   search_s          seconds of one search (goal: under 1)
//   search_to_read    the search / reading the same bytes (goal: at most 2)
// Both sides take turns in every iteration; the figures are medians over the iterations.
// BM_EventLogSearch/3650/2000: ten years of 2,000-line days; /365/20000: one year of 20,000-line
// days. The folder is written once per size and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_support.h"
#include "bench/log_days.h"
#include "dvr/playback/log_query.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void BM_EventLogSearch(benchmark::State& state) {
    const int days = int(state.range(0));
    const int lines = int(state.range(1));
    const bench::LogDays& logs = bench::MakeLogDays(days, lines);
    if (!logs.folder.Ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<char> buffer(dvr::kLogChunkBytes);
    bench::ReadAllFiles(logs.files, buffer);  // both sides start from the page cache
    std::vector<double> searchSeconds;
    std::vector<double> ratios;
    int listed = 0;
    for (auto _ : state) {
        // Taking turns, so a busy machine slows both alike.
        const auto reading = Clock::now();
        benchmark::DoNotOptimize(bench::ReadAllFiles(logs.files, buffer));
        const double read = Seconds(reading);
        const dvr::LogQuery query{
            logs.logFolder, {logs.from, logs.to}, dvr::kLogTabAll, dvr::kLogKindAll};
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
