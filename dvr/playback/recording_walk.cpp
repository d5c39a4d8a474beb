#include "dvr/playback/recording_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

using Clock = std::chrono::steady_clock;

// A batch goes on when it holds this many recordings, or this long after the last went.
constexpr size_t kBatchRows = 4096;
constexpr auto kBatchInterval = std::chrono::milliseconds(50);
constexpr int kMostWalkers = 4;

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The folder `name` below the open folder `at`.
DirHandle OpenBelow(int at, const char* name) {
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
    }
    return DirHandle(dir);
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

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

int64_t HourKey(std::string_view name) {
    if (name.size() != 10 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    int64_t key = 0;
    for (char c : name) {
        key = key * 10 + (c - '0');
    }
    return key;
}

// The hour folders of the range, newest first.
std::vector<std::string> HoursInRange(int root, const SearchKeys& keys,
                                      const std::function<bool()>& keepGoing) {
    std::vector<std::string> hours;
    const DirHandle dir = OpenBelow(root, ".");
    while (dir && keepGoing()) {
        const dirent* entry = readdir(dir.get());
        if (entry == nullptr) {
            break;
        }
        const int64_t key = HourKey(entry->d_name);
        if (key >= keys.from && key <= keys.to && IsDirectory(dirfd(dir.get()), entry)) {
            hours.emplace_back(entry->d_name);
        }
    }
    std::sort(hours.begin(), hours.end(), std::greater<>());
    return hours;
}

// One search's walk over its hour folders, shared by the walking threads.
class TreeWalk {
public:
    TreeWalk(const SearchRequest& request, const std::function<bool()>& keepGoing,
             const std::function<void(RecordingBatch&&)>& onBatch,
             const std::function<void(int, int)>& onProgress)
        : request_(request), keepGoing_(keepGoing), onBatch_(onBatch), onProgress_(onProgress) {}

    int Run(int walkers) {
        root_ = request_.root.empty()
                    ? -1
                    : ::open(request_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root_ < 0) {
            return 0;
        }
        hours_ = HoursInRange(root_, request_.keys, keepGoing_);
        std::vector<std::thread> helpers;
        for (int i = 1; i < std::min(walkers, int(hours_.size())); ++i) {
            try {
                helpers.emplace_back([this] { Walk(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer walk
            }
        }
        Walk();
        for (std::thread& helper : helpers) {
            helper.join();
        }
        ::close(root_);
        return found_;
    }

private:
    void Walk() {
        RecordingBatch batch;
        Clock::time_point handedOn = Clock::now();
        while (keepGoing_()) {
            const size_t hour = next_++;
            if (hour >= hours_.size()) {
                break;
            }
            WalkHour(hours_[hour], batch);
            const bool handOn = batch.rows.size() >= kBatchRows ||
                                (!batch.Empty() && Clock::now() - handedOn >= kBatchInterval);
            std::lock_guard<std::mutex> lock(handOver_);
            if (handOn) {
                HandOn(batch);
                handedOn = Clock::now();
            }
            ++walked_;
            if (onProgress_) {
                onProgress_(walked_, int(hours_.size()));
            }
        }
        std::lock_guard<std::mutex> lock(handOver_);
        HandOn(batch);
    }

    // Called with the hand-over lock held.
    void HandOn(RecordingBatch& batch) {
        if (batch.Empty()) {
            return;
        }
        found_ += int(batch.rows.size());
        if (onBatch_) {
            onBatch_(std::move(batch));
        }
        batch.Clear();
    }

    void WalkHour(const std::string& hour, RecordingBatch& batch) {
        const DirHandle dir = OpenBelow(root_, hour.c_str());
        if (!dir) {
            return;
        }
        if (!request_.channelFolder.empty()) {
            WalkChannel(dirfd(dir.get()), request_.channelFolder.c_str(), hour, batch);
            return;
        }
        while (keepGoing_()) {
            const dirent* entry = readdir(dir.get());
            if (entry == nullptr) {
                break;
            }
            if (!IsDots(entry->d_name) && IsDirectory(dirfd(dir.get()), entry)) {
                WalkChannel(dirfd(dir.get()), entry->d_name, hour, batch);
            }
        }
    }

    void WalkChannel(int hourFolder, const char* channel, const std::string& hour,
                     RecordingBatch& batch) {
        const DirHandle dir = OpenBelow(hourFolder, channel);
        if (!dir) {
            return;
        }
        const int folder = dirfd(dir.get());
        while (keepGoing_()) {
            const dirent* entry = readdir(dir.get());
            if (entry == nullptr) {
                break;
            }
            const char kind = RecordingKindOf(entry->d_name);
            if (kind == 0 || !KindWanted(request_.kind, kind) || entry->d_type == DT_DIR) {
                continue;
            }
            // One look at the entry gives both: a folder of a recording's name is skipped,
            // a file that cannot be read is listed without a size.
            struct stat info {};
            int64_t kilobytes = -1;
            if (fstatat(folder, entry->d_name, &info, 0) == 0) {
                if (S_ISDIR(info.st_mode)) {
                    continue;
                }
                if (S_ISREG(info.st_mode)) {
                    kilobytes = int64_t(info.st_size / 1024);
                }
            }
            batch.Add(RecordingEntry{entry->d_name, channel, hour, kilobytes});
        }
    }

    const SearchRequest& request_;
    const std::function<bool()>& keepGoing_;
    const std::function<void(RecordingBatch&&)>& onBatch_;
    const std::function<void(int, int)>& onProgress_;
    int root_ = -1;
    std::vector<std::string> hours_;
    std::atomic<size_t> next_{0};
    std::mutex handOver_;
    int walked_ = 0;  // under handOver_
    int found_ = 0;   // under handOver_
};

}  // namespace

int SearchWalkers() {
    return std::clamp(int(std::thread::hardware_concurrency() / 2), 1, kMostWalkers);
}

int ListRecordingBatches(const SearchRequest& request, const std::function<bool()>& keepGoing,
                         const std::function<void(RecordingBatch&&)>& onBatch,
                         const std::function<void(int, int)>& onProgress, int walkers) {
    return TreeWalk(request, keepGoing, onBatch, onProgress).Run(std::max(walkers, 1));
}

int ListRecordings(const SearchRequest& request, const std::function<bool()>& keepGoing,
                   const std::function<void(RecordingRow&&)>& onRow,
                   const std::function<void(int, int)>& onProgress) {
    return ListRecordingBatches(
        request, keepGoing,
        [&onRow](RecordingBatch&& batch) {
            for (const PackedRecording& row : batch.rows) {
                onRow(batch.Unpack(row));
            }
        },
        onProgress, 1);
}

void RecordingSearch::Start(SearchRequest request, Callbacks callbacks) {
    auto found = std::make_shared<int>(0);
    Run(
        [request = std::move(request), callbacks, found](const std::function<bool()>& keepGoing) {
            int shown = -1;  // hundredths of the hour folders reported
            *found = ListRecordingBatches(
                request, keepGoing, callbacks.rows,
                [&](int done, int total) {
                    const int hundredths = done * 100 / total;
                    if (hundredths != shown && callbacks.progress) {
                        shown = hundredths;
                        callbacks.progress(done, total);
                    }
                },
                SearchWalkers());
        },
        [finished = callbacks.finished, found](bool stopped) {
            if (finished) {
                finished(*found, stopped);
            }
        });
}

}  // namespace dvr
