/*
 * Walks the recording tree with raw directory reads: HoursInRange collects the hour folders whose
 * ten-digit names lie within the search keys, newest first, and TreeWalk::Run starts walkers that
 * take the next hour from a shared atomic counter. Each walker fills its own RecordingBatch from
 * that hour's channel folders and hands it on under a mutex once it is full or old enough, so
 * onBatch and onProgress are never called by two walkers at once. ListRecordings unpacks batches
 * into rows with one walker; RecordingSearch::Start hands the walk and a finishing function to
 * Run, reporting progress only when its whole percent changes.
 */
#include "dvr/playback/recording_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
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
// Upper bound on walking threads, the caller's included.
constexpr int kMostWalkers = 4;

// A folder's entries read straight from the kernel: one open, the reads, one close. A DIR
// stream costs three more calls a folder, and a walk of years opens hundreds of thousands.
class FolderEntries {
public:
    // The folder `name` below the open folder `at`.
    FolderEntries(int at, const char* name)
        : fd_(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    // Closes only a folder that opened; after a failed openat fd_ is -1 and Next returns null at
    // once.
    ~FolderEntries() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // The next entry; null at the end (or when the folder cannot be read further).
    const dirent64* Next() {
        if (at_ >= got_) {
            // Refills the buffer once it is used up; 0 means the end and -1 an error, and both end
            // the listing.
            got_ = fd_ < 0 ? -1 : ::getdents64(fd_, buffer_, sizeof buffer_);
            at_ = 0;
            if (got_ <= 0) {
                return nullptr;
            }
        }
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_ + at_);
        // Records differ in length, so d_reclen steps to the next one.
        at_ += entry->d_reclen;
        return entry;
    }

private:
    int fd_;
    // Aligned for the dirent64 cast in Next.
    alignas(dirent64) char buffer_[32 * 1024];
    ssize_t got_ = 0;
    ssize_t at_ = 0;
};

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// d_type is taken at its word; an unknown type or a link is looked up with fstatat, which follows
// links, so a link to a folder counts as one.
bool IsDirectory(int folder, const dirent64* entry) {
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

// Any other name gives -1, below every key MakeSearchKeys can make, so it falls out of range.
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
    FolderEntries folder(root, ".");
    // Asked per entry, so a stop while a large root is listed ends the listing at once.
    while (keepGoing()) {
        const dirent64* entry = folder.Next();
        if (entry == nullptr) {
            break;
        }
        const int64_t key = HourKey(entry->d_name);
        if (key >= keys.from && key <= keys.to && IsDirectory(folder.Fd(), entry)) {
            hours.emplace_back(entry->d_name);
        }
    }
    // For names of ten digits each, descending string order is descending numeric order: newest
    // hour first.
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
        // An empty root finds nothing without trying to open anything.
        root_ = request_.root.empty()
                    ? -1
                    : ::open(request_.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root_ < 0) {
            return 0;
        }
        hours_ = HoursInRange(root_, request_.keys, keepGoing_);
        std::vector<std::thread> helpers;
        // Starts at 1 because the calling thread walks too, and there are never more walkers than
        // hours: 4 walkers over 2 hours start 1 helper.
        for (int i = 1; i < std::min(walkers, int(hours_.size())); ++i) {
            try {
                helpers.emplace_back([this] { Walk(); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: fewer walk
            }
        }
        // The helpers are joined before root_ is closed, as they open folders relative to it.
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
            // Each index is handed out once, so every hour is walked by exactly one walker.
            const size_t hour = next_++;
            if (hour >= hours_.size()) {
                break;
            }
            WalkHour(hours_[hour], batch);
            // Hands on at 4096 rows, or at 50 ms since the last hand-on if anything is waiting.
            const bool handOn = batch.rows.size() >= kBatchRows ||
                                (!batch.Empty() && Clock::now() - handedOn >= kBatchInterval);
            // Taken even when nothing is handed on, as walked_ and the progress call are guarded
            // by it.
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
        // The remainder goes on after the loop, also when the walk was stopped.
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
            // Cleared afterwards, so the batch is empty and reusable whatever the callee left in
            // it.
            onBatch_(std::move(batch));
        }
        batch.Clear();
    }

    void WalkHour(const std::string& hour, RecordingBatch& batch) {
        if (!request_.channelFolder.empty()) {
            // A named channel is opened by its path below root_ without listing the hour folder.
            const std::string channel = hour + "/" + request_.channelFolder;
            WalkChannel(root_, channel.c_str(), request_.channelFolder, hour, batch);
            return;
        }
        FolderEntries folder(root_, hour.c_str());
        while (keepGoing_()) {
            const dirent64* entry = folder.Next();
            if (entry == nullptr) {
                break;
            }
            if (!IsDots(entry->d_name) && IsDirectory(folder.Fd(), entry)) {
                WalkChannel(folder.Fd(), entry->d_name, entry->d_name, hour, batch);
            }
        }
    }

    // The recordings of the channel folder at `path` below the open folder `at`.
    void WalkChannel(int at, const char* path, std::string_view channel, const std::string& hour,
                     RecordingBatch& batch) {
        FolderEntries entries(at, path);
        // If the folder did not open this is -1, and Next returns null at once.
        const int folder = entries.Fd();
        while (keepGoing_()) {
            const dirent64* entry = entries.Next();
            if (entry == nullptr) {
                break;
            }
            const char kind = RecordingKindOf(entry->d_name);
            // A DT_DIR entry is skipped cheaply here; other types are checked by fstatat below.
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
            // The entry's name points into the read buffer; Add copies the name into names and the
            // channel into channels before the next read reuses it.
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
    // Half the hardware threads, from 1 to 4; an unknown count of 0 gives 1.
    return std::clamp(int(std::thread::hardware_concurrency() / 2), 1, kMostWalkers);
}

int ListRecordingBatches(const SearchRequest& request, const std::function<bool()>& keepGoing,
                         const std::function<void(RecordingBatch&&)>& onBatch,
                         const std::function<void(int, int)>& onProgress, int walkers) {
    // At least one walker, the calling thread.
    return TreeWalk(request, keepGoing, onBatch, onProgress).Run(std::max(walkers, 1));
}

int ListRecordings(const SearchRequest& request, const std::function<bool()>& keepGoing,
                   const std::function<void(RecordingRow&&)>& onRow,
                   const std::function<void(int, int)>& onProgress) {
    // With one walker, rows arrive hour by hour in the newest-first order of HoursInRange.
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
    // Shared so the walk can store the count and the finishing function read it, each through its
    // own copy of the pointer.
    auto found = std::make_shared<int>(0);
    Run(
        [request = std::move(request), callbacks, found](const std::function<bool()>& keepGoing) {
            int shown = -1;  // hundredths of the hour folders reported
            *found = ListRecordingBatches(
                request, keepGoing, callbacks.rows,
                [&](int done, int total) {
                    // Progress is called only for a listed hour, so total is at least 1; 37 of 200
                    // gives 18, and further hours still at 18 report nothing.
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
                // Stopped is whatever Run reports, and the count is what the walk found up to
                // then.
                finished(*found, stopped);
            }
        });
}

}  // namespace dvr
