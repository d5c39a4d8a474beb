// Synthetic day log files for the log benchmarks, and the plain read() they are measured
// against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {

// A program folder whose "LOG" folder holds `days` day files of `lines` lines each, every kind
// and source, the last day 2026-12-31. Written once per size, removed at the end of the run.
struct LogDays {
    TempFolder folder;      // the program folder
    std::string logFolder;  // its LOG folder, without a trailing '/'
    std::vector<std::string> files;
    int64_t from = 0;  // YYYYMMDD of the first and the last day
    int64_t to = 0;
};
const LogDays& MakeLogDays(int days, int lines);

// "YYYY-MM-DD" of a YYYYMMDD number.
std::string DayText(int64_t key);

// The reference: every file opened and read to its end into `buffer`, nothing more; the bytes
// read.
int64_t ReadAllFiles(const std::vector<std::string>& files, std::vector<char>& buffer);

}  // namespace bench
