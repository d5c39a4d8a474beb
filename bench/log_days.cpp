/*
 * Writes synthetic day log files once per size and shape, and times a plain read of them. MakeDay
 * builds one day's text with a placeholder date at recorded offsets. MakeLogDays walks back from
 * 2026-12-31, stamps each day's date into those offsets and writes one YYYYMMDD.dat file per day.
 * A static map keeps the result, so later calls with the same arguments return the same folder.
 * DayText formats a day key, and ReadAllFiles reads the files through one caller buffer.
 */
#include "bench/log_days.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace bench {

namespace {

// The seconds of the day a line is written at: spread over the day, or, with the clock set back
// at noon, the afternoon an hour early.
int LineSeconds(int line, int lines, LogShape shape) {
    const int seconds = int(int64_t(line) * 86399 / lines);
    return shape == LogShape::ClockSetBack && seconds >= 12 * 3600 ? seconds - 3600 : seconds;
}

// One day of lines of every kind and source, the date written in as "YYYY-MM-DD" at `dateAt`.
// Distinct texts carry `first` + the line's number, so no two lines of the days share a text.
struct DayTemplate {
    std::string bytes;
    std::vector<size_t> dateAt;
};

DayTemplate MakeDay(int lines, LogShape shape, int64_t first) {
    DayTemplate day;
    for (int i = 0; i < lines; ++i) {
        const int channel = i % 5;
        char source[8] = "SYS";
        if (channel != 0) {
            std::snprintf(source, sizeof source, "CH%d", channel);
        }
        char text[96];
        if (shape == LogShape::Distinct) {
            std::snprintf(text, sizeof text,
                          channel == 0 ? "Recording file %07lld.VEXO closed by the system"
                                       : "Motion is detected, event %07lld",
                          static_cast<long long>(first + i));
        } else {
            std::snprintf(text, sizeof text, "%s %d",
                          channel == 0 ? "program start" : "Motion is detected", i);
        }
        char line[160];
        const int seconds = LineSeconds(i, lines, shape);
        std::snprintf(line, sizeof line, "%02d2026-01-01 %02d:%02d:%02d:%s- %s\r\n", 2 + i % 11,
                      seconds / 3600, seconds / 60 % 60, seconds % 60, source, text);
        // The date follows the two-digit prefix, so its ten characters start two bytes into the
        // line.
        day.dateAt.push_back(day.bytes.size() + 2);
        day.bytes += line;
    }
    return day;
}

}  // namespace

const LogDays& MakeLogDays(int days, int lines, LogShape shape) {
    // Cached per (days, lines, shape) for the program's life; the unique_ptr keeps returned
    // references valid as the map grows.
    static std::map<std::tuple<int, int, LogShape>, std::unique_ptr<LogDays>> made;
    std::unique_ptr<LogDays>& logs = made[{days, lines, shape}];
    if (logs) {
        return *logs;
    }
    logs = std::make_unique<LogDays>();
    logs->logFolder = logs->folder.Path() + "LOG";
    ::mkdir(logs->logFolder.c_str(), 0755);
    DayTemplate day = MakeDay(lines, shape, 0);
    std::tm last{};
    last.tm_year = 2026 - 1900;
    last.tm_mon = 11;
    last.tm_mday = 31;
    // Subtracting d from the 31st and letting mktime normalise gives, for d = 1, the key 20261230.
    // At noon, an hour's shift cannot change the date.
    last.tm_hour = 12;
    for (int d = days - 1; d >= 0; --d) {
        std::tm date = last;
        date.tm_mday -= d;
        std::mktime(&date);
        const int64_t key =
            int64_t(date.tm_year + 1900) * 10000 + (date.tm_mon + 1) * 100 + date.tm_mday;
        const std::string text = DayText(key);
        if (shape == LogShape::Distinct) {
            // Distinct days are rebuilt with numbers starting at the day's index times lines, so
            // no text repeats across days.
            day = MakeDay(lines, shape, int64_t(days - 1 - d) * lines);
        }
        for (size_t at : day.dateAt) {
            // The other shapes reuse one template, overwriting the previous day's date in place.
            day.bytes.replace(at, 10, text);
        }
        if (logs->from == 0) {
            logs->from = key;
        }
        logs->to = key;
        const std::string path = logs->logFolder + "/" + std::to_string(key) + ".dat";
        std::ofstream file(path, std::ios::binary);
        file << day.bytes;
        if (shape == LogShape::UnendedLine && d == 0) {
            // Only the last day gets the trailing zero bytes, after its complete lines.
            file << std::string(size_t(64) << 20, '\0');
        }
        logs->files.push_back(path);
    }
    return *logs;
}

std::string DayText(int64_t key) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", int(key / 10000), int(key / 100 % 100),
                  int(key % 100));
    return text;
}

int64_t ReadAllFiles(const std::vector<std::string>& files, std::vector<char>& buffer) {
    int64_t total = 0;
    for (const std::string& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        ssize_t got;
        // Reads in buffer-sized chunks until end of file or an error; a file that fails to open is
        // skipped and adds nothing to the total.
        while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
            total += got;
        }
        ::close(fd);
    }
    return total;
}

}  // namespace bench
