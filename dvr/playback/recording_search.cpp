#include "dvr/playback/recording_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

constexpr int kRowBatch = 64;

bool AllDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) {
        return false;
    }
    return std::all_of(text.begin() + long(from), text.begin() + long(from + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The 36 characters of a name's times: start "YYYY-MM-DD HHhMMmSSs", "-", end "MM-DD HHhMMmSSs"
// ('9' stands for a digit).
constexpr char kTimesLayout[] = "9999-99-99 99h99m99s-99-99 99h99m99s";
static_assert(sizeof(kTimesLayout) - 1 == kRecordingKindIndex);

bool EndsWithNoCase(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && strncasecmp(text.c_str() + text.size() - n, tail, n) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDirectory(int folder, const dirent* entry) {
    if (entry->d_type == DT_DIR) {
        return true;
    }
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        return false;
    }
    struct stat info {};
    return fstatat(folder, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

int64_t HourKey(const std::string& name) {
    if (name.size() != 10 || !AllDigits(name, 0, 10)) {
        return -1;
    }
    return std::stoll(name);
}

std::string SizeOfEntry(int folder, const char* name) {
    struct stat info {};
    if (fstatat(folder, name, &info, 0) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return GroupThousands(uint64_t(info.st_size) / 1024) + "KB";
}

bool KindWanted(RecordingKind wanted, char kind) {
    switch (wanted) {
        case RecordingKind::All:
            return true;
        case RecordingKind::Save:
            return kind == kContinuousKind;
        case RecordingKind::Motion:
            return kind == kMotionKind;
    }
    return false;
}

// Lists the recordings of one channel folder.
int ListChannelFolder(const std::string& path, const std::string& hour, const std::string& channel,
                      const SearchRequest& request, const std::function<bool()>& keepGoing,
                      const std::function<void(RecordingRow&&)>& onRow) {
    DirHandle dir(opendir(path.c_str()));
    if (!dir) {
        return 0;
    }
    int found = 0;
    while (keepGoing()) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            break;
        }
        const std::string name = entry->d_name;
        const char kind = RecordingKindOf(name);
        if (kind == 0 || !KindWanted(request.kind, kind) || IsDirectory(dirfd(dir.get()), entry)) {
            continue;
        }
        RecordingRow row;
        row.title = name.substr(0, kRecordingTitleLength);
        row.fileName = name;
        row.channel = channel;
        row.kind = kind;
        row.sizeText = SizeOfEntry(dirfd(dir.get()), entry->d_name);
        row.hourFolder = hour;
        onRow(std::move(row));
        ++found;
    }
    return found;
}

std::string WithSlash(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

}  // namespace

std::string RecordingPath(const std::string& root, const RecordingRow& row) {
    return WithSlash(root) + row.hourFolder + "/" + row.channel + "/" + row.fileName;
}

char RecordingKindOf(const std::string& fileName) {
    if (fileName.size() < kRecordingTitleLength || !EndsWithNoCase(fileName, kFinalExtension)) {
        return 0;
    }
    for (size_t i = 0; i < kRecordingKindIndex; ++i) {
        const char want = kTimesLayout[i];
        const char have = fileName[i];
        if (want == '9' ? !std::isdigit(static_cast<unsigned char>(have)) : have != want) {
            return 0;
        }
    }
    const char kind = fileName[kRecordingKindIndex];
    if (kind != kContinuousKind && kind != kMotionKind) {
        return 0;
    }
    // What stands between the kind letter and the extension: nothing, or "-" and a number.
    const size_t tailStart = kRecordingTitleLength;
    const size_t tailEnd = fileName.size() - std::strlen(kFinalExtension);
    if (tailEnd == tailStart) {
        return kind;
    }
    if (tailEnd > tailStart + 1 && fileName[tailStart] == '-' &&
        AllDigits(fileName, tailStart + 1, tailEnd - tailStart - 1)) {
        return kind;
    }
    return 0;
}

std::string GroupThousands(uint64_t number) {
    std::string digits = std::to_string(number);
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string FormatFileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(path.c_str(), R_OK) != 0) {
        return {};
    }
    return GroupThousands(uint64_t(info.st_size) / 1024) + "KB";
}

HourRange DefaultSearchHours(int currentHour) {
    if (currentHour == 0) {
        return {0, 0};
    }
    if (currentHour <= 2) {
        return {1, currentHour};
    }
    return {currentHour - 2, currentHour};
}

std::string DateText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::optional<SearchKeys> MakeSearchKeys(const std::string& fromDate, int fromHour,
                                         const std::string& toDate, int toHour) {
    if (fromHour > toHour && fromDate == toDate) {
        return std::nullopt;
    }
    const auto dateKey = [](const std::string& date) -> int64_t {
        if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !AllDigits(date, 0, 4) ||
            !AllDigits(date, 5, 2) || !AllDigits(date, 8, 2)) {
            return -1;
        }
        return std::stoll(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
    };
    const int64_t from = dateKey(fromDate);
    const int64_t to = dateKey(toDate);
    if (from < 0 || to < 0 || fromHour < 0 || fromHour > 23 || toHour < 0 || toHour > 23) {
        return std::nullopt;
    }
    SearchKeys keys{from * 100 + fromHour, to * 100 + toHour};
    if (keys.from > keys.to) {
        return std::nullopt;
    }
    return keys;
}

int ListRecordings(const SearchRequest& request, const std::function<bool()>& keepGoing,
                   const std::function<void(RecordingRow&&)>& onRow,
                   const std::function<void(int, int)>& onProgress) {
    const std::string root = WithSlash(request.root);
    std::vector<std::string> hours;
    if (DirHandle dir{opendir(root.c_str())}) {
        while (keepGoing()) {
            const dirent* entry = readdir(dir.get());
            if (entry == nullptr) {
                break;
            }
            const int64_t key = HourKey(entry->d_name);
            if (key >= request.keys.from && key <= request.keys.to &&
                IsDirectory(dirfd(dir.get()), entry)) {
                hours.emplace_back(entry->d_name);
            }
        }
    }
    // Newest first, as the list shows them.
    std::sort(hours.begin(), hours.end(), std::greater<>());
    const int total = int(hours.size());
    int found = 0;
    for (int done = 0; done < total && keepGoing(); ++done) {
        const std::string hourPath = root + hours[size_t(done)] + "/";
        if (!request.channelFolder.empty()) {
            found += ListChannelFolder(hourPath + request.channelFolder, hours[size_t(done)],
                                       request.channelFolder, request, keepGoing, onRow);
        } else if (DirHandle dir{opendir(hourPath.c_str())}) {
            while (keepGoing()) {
                const dirent* entry = readdir(dir.get());
                if (entry == nullptr) {
                    break;
                }
                if (IsDots(entry->d_name) || !IsDirectory(dirfd(dir.get()), entry)) {
                    continue;
                }
                found += ListChannelFolder(hourPath + entry->d_name, hours[size_t(done)],
                                           entry->d_name, request, keepGoing, onRow);
            }
        }
        if (onProgress) {
            onProgress(done + 1, total);
        }
    }
    return found;
}

void RecordingSearch::Start(SearchRequest request, Callbacks callbacks) {
    auto found = std::make_shared<int>(0);
    Run(
        [request = std::move(request), callbacks, found](const std::function<bool()>& keepGoing) {
            RowBatch<RecordingRow> batch(kRowBatch, callbacks.rows);
            *found = ListRecordings(
                request, keepGoing, [&](RecordingRow&& row) { batch.Add(std::move(row)); },
                [&](int done, int total) {
                    batch.Flush();
                    if (callbacks.progress) {
                        callbacks.progress(done, total);
                    }
                });
            batch.Flush();
        },
        [finished = callbacks.finished, found](bool stopped) {
            if (finished) {
                finished(*found, stopped);
            }
        });
}

}  // namespace dvr
