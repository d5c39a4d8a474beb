#include "dvr/playback/log_query.h"

#include <dirent.h>

#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace dvr {

namespace {

constexpr size_t kTextStart = 26;
constexpr int kLineBatch = 256;
// The time field: '9' stands for a digit.
constexpr std::string_view kTimeLayout = "9999-99-99 99:99:99";

bool Digit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int more = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            more = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            more = 2;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        if (i + size_t(more) >= text.size()) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(text[i + size_t(k)]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += size_t(more) + 1;
    }
    return true;
}

int64_t DateKey(const std::string& date) {
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') {
        return -1;
    }
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!Digit(date[i])) {
            return -1;
        }
    }
    return std::stoll(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
}

// The number of a day file's name, or -1 for any other name.
int64_t DayFileKey(const char* name) {
    const std::string_view text(name);
    if (text.size() != 12 || text.substr(8) != ".dat" ||
        !std::all_of(text.begin(), text.begin() + 8, Digit)) {
        return -1;
    }
    return std::stoll(std::string(text.substr(0, 8)));
}

}  // namespace

std::optional<LogLine> ParseLogLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    if (line.size() < kTextStart || !Digit(line[0]) || !Digit(line[1]) || line[21] != ':' ||
        line[25] != '-') {
        return std::nullopt;
    }
    for (size_t i = 0; i < kTimeLayout.size(); ++i) {
        const char want = kTimeLayout[i];
        const char have = line[2 + i];
        if (want == '9' ? !Digit(have) : have != want) {
            return std::nullopt;
        }
    }
    const std::string_view source = line.substr(22, 3);
    int channel = 0;
    if (source != "SYS") {
        if (source[0] != 'C' || source[1] != 'H' || source[2] < '1' || source[2] > '4') {
            return std::nullopt;
        }
        channel = source[2] - '0';
    }
    LogLine parsed;
    parsed.kind = (line[0] - '0') * 10 + (line[1] - '0');
    parsed.channel = channel;
    parsed.time.assign(line.substr(2, 19));
    parsed.source.assign(source);
    const std::string_view text = line.substr(kTextStart);
    if (ValidUtf8(text)) {
        parsed.text.assign(text);
    } else {
        parsed.text = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdString();
    }
    return parsed;
}

bool LogLineListed(const LogLine& line, int tab, int kindFilter) {
    const bool kindTaken = kindFilter == kLogKindAll || line.kind == kindFilter;
    if (tab == kLogTabAll) {
        return kindTaken;
    }
    if (tab == kLogTabSystem) {
        return line.kind >= 5 && line.source == "SYS";
    }
    return line.channel == tab && kindTaken;
}

std::optional<DayRange> MakeDayRange(const std::string& fromDate, const std::string& toDate) {
    const int64_t from = DateKey(fromDate);
    const int64_t to = DateKey(toDate);
    if (from < 0 || to < 0 || from > to) {
        return std::nullopt;
    }
    return DayRange{from, to};
}

std::vector<std::string> DayFilesInRange(const std::string& folder, const DayRange& range) {
    std::vector<std::string> files;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    while (const dirent* entry = readdir(dir)) {
        const int64_t key = DayFileKey(entry->d_name);
        if (key >= range.from && key <= range.to && entry->d_type != DT_DIR) {
            files.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

int SearchLogs(const LogQuery& query, const std::function<bool()>& keepGoing,
               const std::function<void(LogLine&&)>& onLine) {
    int listed = 0;
    for (const std::string& name : DayFilesInRange(query.folder, query.days)) {
        if (!keepGoing()) {
            break;
        }
        std::ifstream file(std::filesystem::path(query.folder) / name, std::ios::binary);
        if (!file) {
            continue;
        }
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < bytes.size() && keepGoing()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) {
                end = bytes.size();
            }
            const std::string_view line(bytes.data() + start, end - start);
            start = end + 1;
            std::optional<LogLine> parsed = ParseLogLine(line);
            if (parsed && LogLineListed(*parsed, query.tab, query.kind)) {
                onLine(std::move(*parsed));
                ++listed;
            }
        }
    }
    return listed;
}

int DeleteDayFiles(const std::string& folder, const DayRange& range) {
    int deleted = 0;
    for (const std::string& name : DayFilesInRange(folder, range)) {
        std::error_code error;
        if (std::filesystem::remove(std::filesystem::path(folder) / name, error)) {
            ++deleted;
        }
    }
    return deleted;
}

void LogSearch::Start(LogQuery query, Callbacks callbacks) {
    auto found = std::make_shared<int>(0);
    Run(
        [query = std::move(query), lines = callbacks.lines,
         found](const std::function<bool()>& keepGoing) {
            RowBatch<LogLine> batch(kLineBatch, lines);
            *found =
                SearchLogs(query, keepGoing, [&](LogLine&& line) { batch.Add(std::move(line)); });
            batch.Flush();
        },
        [finished = callbacks.finished, found](bool stopped) {
            if (finished) {
                finished(*found, stopped);
            }
        });
}

}  // namespace dvr
