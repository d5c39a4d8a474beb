// Reading the day log files back for the event-log viewer: which day files a date range
// covers, which lines a channel tab and an event kind take, and the search over them on a
// worker of its own. A line is read only when it has the fixed prefix the log writer gives
// every line:
//     KKYYYY-MM-DD HH:MM:SS:SYS-text   or   KKYYYY-MM-DD HH:MM:SS:CHn-text
// Anything else in a day file (a torn line, foreign text) is skipped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/playback/log_store.h"
#include "platform/bounded_worker.h"

namespace dvr {

// The viewer's tabs: all channels, channels 1-4, the system.
constexpr int kLogTabAll = 0;
constexpr int kLogTabSystem = 5;
// The kind combo's two filters that are no event kind.
constexpr int kLogKindSelect = 0;
constexpr int kLogKindAll = 1;

struct LogLine {
    int kind = 0;
    int channel = 0;     // 0 for "SYS"
    std::string time;    // "YYYY-MM-DD HH:MM:SS"
    std::string source;  // "SYS", "CH1" ... "CH4"
    std::string text;    // what follows the '-', as UTF-8
};

// A line as it stands in the day file's bytes: the fields point into them, so reading a line
// costs no allocation. `utf8` tells whether the text is valid UTF-8 as it stands.
struct LogLineView {
    int kind = 0;
    int channel = 0;
    std::string_view time;
    std::string_view source;
    std::string_view text;
    bool utf8 = true;
};

// Fills `view` with the line without its line end (CR stripped); false without the fixed
// prefix (then `view` is left as it may be).
bool ViewLogLine(std::string_view line, LogLineView& view);
// The view as a line of its own; text that is not valid UTF-8 is decoded with replacement
// characters.
LogLine MakeLogLine(const LogLineView& view);
// ViewLogLine, then MakeLogLine.
std::optional<LogLine> ParseLogLine(std::string_view line);

// A listed line packed into eight bytes, for lists of millions of lines: the time's fourteen
// digits as one number YYYYMMDDhhmmss, the kind and the channel. The prefix's check makes each
// of them a digit, so the time's text is formed again exactly as the line holds it.
uint64_t PackLogLine(const LogLineView& view);
inline int64_t PackedLogStamp(uint64_t packed) {
    return int64_t(packed >> 10);
}
inline int PackedLogKind(uint64_t packed) {
    return int(packed >> 3 & 127);
}
inline int PackedLogChannel(uint64_t packed) {
    return int(packed & 7);
}
// The time as the line holds it, "YYYY-MM-DD HH:MM:SS", into kLogTimeSize characters.
constexpr size_t kLogTimeSize = 19;
void FormatPackedLogTime(uint64_t packed, char* time);

// What the search hands on every so often: the lines of its store published so far, and of those
// since the last hand-over whether they came in time order (each no older than the one before)
// and the oldest one's time (PackedLogStamp).
struct LogBatch {
    size_t lines = 0;
    bool inTimeOrder = true;
    int64_t oldest = INT64_MAX;
};

// Whether a tab (0-5) with a kind filter (0-12) lists a line: tab 0 every channel, tabs 1-4
// their channel, tab 5 the system's lines of kind 5 and above whatever the filter.
bool LogLineListed(int kind, int channel, int tab, int kindFilter);

// "YYYYMMDD" numbers of a date range given as "YYYY-MM-DD"; nullopt when a date is missing or
// malformed or the range runs backwards.
struct DayRange {
    int64_t from = 0;
    int64_t to = 0;
};
std::optional<DayRange> MakeDayRange(const std::string& fromDate, const std::string& toDate);

// The day files of the range in the folder: names of exactly eight digits and ".dat", oldest
// first.
std::vector<std::string> DayFilesInRange(const std::string& folder, const DayRange& range);

// The vector instructions the search scans with: the best the processor has, or (for tests) a
// lesser set, when the processor has it.
enum class LogScanSet { Best, Avx2, Basic };

struct LogQuery {
    std::string folder;  // the LOG folder
    DayRange days;
    int tab = kLogTabAll;
    int kind = kLogKindAll;
    LogScanSet scanSet = LogScanSet::Best;
};

// The search reads a day file this many bytes at a time into one buffer kept for the search.
constexpr size_t kLogChunkBytes = size_t(64) << 10;
// The longest line the search reads, far beyond any event the program writes: a longer one (a
// file cut off in a crash and padded with zero bytes, a foreign file) is read as its first this
// many bytes, and the rest up to its line end is skipped, so no line grows the search's memory.
constexpr size_t kLogLineBytes = size_t(256) << 10;

// Reads the range's day files in one pass, kLogChunkBytes at a time, and hands on the listed
// lines in batches, oldest first, as views into the buffer (valid during the call); keepGoing is
// asked between files and chunks and before each batch. Returns the number of lines handed on.
int SearchLogs(const LogQuery& query, const std::function<bool()>& keepGoing,
               const std::function<void(std::span<const LogLineView>)>& onLines);

// Deletes the range's day files (only names of the day-file pattern); the number deleted.
int DeleteDayFiles(const std::string& folder, const DayRange& range);

// The search on a worker of its own, the lines listed kept in a LogStore. A close waits for it
// only so long (platform::kWorkerStopBound): a day file that stops answering (a hung network
// disk) keeps no window and no program from ending.
class LogSearch {
public:
    struct Callbacks {
        std::function<void(LogBatch)> lines;  // on the worker thread
        std::function<void(int lines, bool stopped)> finished;
        // When above 0: the search waits while more lines than this are handed on and not yet
        // Taken, so that it does not run far ahead of a window that falls behind.
        size_t linesInFlight = 0;
    };

    LogSearch() = default;
    ~LogSearch() { Cancel(); }
    LogSearch(const LogSearch&) = delete;
    LogSearch& operator=(const LogSearch&) = delete;

    // Cancels a search that still runs, then starts this one, the lines it lists added to store.
    void Start(LogQuery query, std::shared_ptr<LogStore> store, Callbacks callbacks);
    // Asks the search to end; what it found stays and its end is still reported.
    void Stop() { worker_.Stop(); }
    // Stops the search and waits for it, at most platform::kWorkerStopBound; after that it is
    // left to end alone and reports nothing.
    void Cancel() { worker_.StopWithin(); }
    bool Running() const { return worker_.Running(); }
    // The receiver of the lines has taken this many of them.
    void Taken(size_t lines) { *taken_ += lines; }

private:
    platform::BoundedWorker worker_;
    std::shared_ptr<std::atomic<uint64_t>> taken_ = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace dvr
