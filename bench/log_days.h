// Synthetic day log files for the log benchmarks, in the shapes users' logs take, and the plain
// read() they are measured against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {

// What the days hold, every kind and source in each:
enum class LogShape {
    // every day the same texts ("Motion is detected 17"), lines in time order
    Repeated,
    // every line a text of its own, as counts, ids and file names make them
    Distinct,
    // the repeated texts, the clock set back an hour at noon every day: the hour before noon is
    // written twice, the second time after later lines
    ClockSetBack,
    // the repeated texts, and the last day ends in 64 MiB of zero bytes without a line end (as
    // a crash can leave it)
    UnendedLine,
};

// A program folder whose "LOG" folder holds `days` day files of `lines` lines each, the last day
// 2026-12-31. Written once per size and shape, removed at the end of the run.
struct LogDays {
    TempFolder folder;      // the program folder
    std::string logFolder;  // its LOG folder, without a trailing '/'
    std::vector<std::string> files;
    int64_t from = 0;  // YYYYMMDD of the first and the last day
    int64_t to = 0;
};
const LogDays& MakeLogDays(int days, int lines, LogShape shape = LogShape::Repeated);

// "YYYY-MM-DD" of a YYYYMMDD number.
std::string DayText(int64_t key);

// The reference: every file opened and read to its end into `buffer`, nothing more; the bytes
// read.
int64_t ReadAllFiles(const std::vector<std::string>& files, std::vector<char>& buffer);

}  // namespace bench
