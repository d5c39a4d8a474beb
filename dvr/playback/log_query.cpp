#include "dvr/playback/log_query.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

#include "dvr/playback/log_line_scan.h"

namespace dvr {

namespace {

using namespace log_scan;

// How often the search hands on what it found: often enough that the list fills as it is
// watched, seldom enough that the window is not woken for every few lines.
constexpr std::chrono::milliseconds kHandOnInterval{50};
// How long a wait for a file that has nothing to read yet (a pipe) goes before the search asks
// again whether it is to end.
constexpr std::chrono::milliseconds kWaitForBytes{100};

// Without the locale's table.
bool Digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The LOG folder held open while its day files are read: each is then found by its name alone.
class OpenFolder {
public:
    explicit OpenFolder(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The length a line of `size` bytes at `line` is read with: at most kLogLineBytes, cut before a
// character whose UTF-8 bytes the bound would split.
size_t BoundedLineLength(const char* line, size_t size) {
    if (size <= kLogLineBytes) {
        return size;
    }
    size_t cut = kLogLineBytes;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80; ++back) {
        --cut;
    }
    return cut;
}

// A day file read in one pass, a chunk at a time small enough to be scanned while the processor
// still holds it; a line that runs over a chunk's end is carried to the next (a line is carried
// only while shorter than kLogLineBytes, so the buffer never grows past that and a chunk).
class ChunkReader {
public:
    explicit ChunkReader(std::string& buffer) : buffer_(buffer) {
        if (buffer_.size() < kLogChunkBytes + kScanPadding) {
            buffer_.resize(kLogChunkBytes + kScanPadding);
        }
    }
    ~ChunkReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // A file of the folder open as `folder`. What is not a plain file (a pipe, a device) is
    // waited for only while the search goes on: opening it and reading it never block.
    bool Open(int folder, const std::string& name) {
        fd_ = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        waits_ = fd_ >= 0 && (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode));
        return fd_ >= 0;
    }

    // The next chunk: `filled` bytes from the buffer's start, the carried part first, then
    // kScanPadding zero bytes; `last` when the file has no more. False once nothing is left.
    // A file that has nothing to read yet is waited for while keepGoing says so.
    bool Next(size_t& filled, bool& last, const std::function<bool()>& keepGoing) {
        if (ended_ && kept_ == 0) {
            return false;
        }
        if (kept_ + kLogChunkBytes / 2 > buffer_.size() - kScanPadding) {
            // A line longer than half a chunk.
            buffer_.resize(
                std::min(buffer_.size() * 2, kLogLineBytes + kLogChunkBytes + kScanPadding));
        }
        ssize_t got = 0;
        while (!ended_) {
            if (waits_ && !Readable(keepGoing)) {
                ended_ = true;  // the search ends
                break;
            }
            got = ::read(fd_, buffer_.data() + kept_, buffer_.size() - kScanPadding - kept_);
            if (got < 0 && (errno == EINTR || (waits_ && errno == EAGAIN))) {
                continue;
            }
            ended_ = got <= 0;  // a read error ends the file with what was read
            break;
        }
        filled = kept_ + size_t(std::max<ssize_t>(got, 0));
        std::memset(buffer_.data() + filled, 0, kScanPadding);
        kept_ = 0;
        last = ended_;
        return filled > 0 || !ended_;
    }

    // The bytes from `from` to `filled` are an unfinished line: they open the next chunk.
    void Carry(size_t from, size_t filled) {
        std::memmove(buffer_.data(), buffer_.data() + from, filled - from);
        kept_ = filled - from;
    }

private:
    // Waits until the file has bytes or its end to read; false once keepGoing says no first.
    bool Readable(const std::function<bool()>& keepGoing) const {
        while (keepGoing()) {
            pollfd wait{fd_, POLLIN, 0};
            if (::poll(&wait, 1, int(kWaitForBytes.count())) != 0) {
                return true;  // bytes, the end, or an error the read will tell
            }
        }
        return false;
    }

    std::string& buffer_;
    int fd_ = -1;
    bool waits_ = false;
    size_t kept_ = 0;
    bool ended_ = false;
};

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

// A hash of a text, eight bytes at a time.
uint64_t TextHash(std::string_view text) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = text.size() * kMultiplier;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    if (i < text.size()) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, text.size() - i);
        hash = (hash ^ word) * kMultiplier;
    }
    // Every bit of the text reaches the low bits the places are chosen by.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

// Numbers the texts of a search in its store, so that a text met again is mostly kept once: the
// texts met last are remembered by their hashes, two for each of kTextSlots places (some 1 MiB,
// which the processor's caches hold). A text met again after others took its place is kept
// again; an event repeated through a log is met again before that.
class TextNumbers {
public:
    explicit TextNumbers(LogStore& store) : store_(store), places_(kTextSlots) {}

    // False when the store is full.
    bool Number(std::string_view text, uint32_t& number) {
        const uint64_t hash = TextHash(text);
        const auto tag = uint32_t(hash >> 32);
        Place& place = places_[hash & (kTextSlots - 1)];
        for (int i = 0; i < 2; ++i) {
            const Slot slot = place.recent[i];
            if (slot.tag == tag && slot.number != kNoText && store_.Text(slot.number) == text) {
                place.recent[i] = place.recent[0];
                place.recent[0] = slot;  // the text met last stays longest
                number = slot.number;
                return true;
            }
        }
        if (!store_.AddText(text, number)) {
            return false;
        }
        place.recent[1] = place.recent[0];
        place.recent[0] = {tag, number};
        return true;
    }

private:
    static constexpr size_t kTextSlots = size_t(1) << 16;
    static constexpr uint32_t kNoText = UINT32_MAX;
    struct Slot {
        uint32_t tag = 0;
        uint32_t number = kNoText;
    };
    struct Place {
        Slot recent[2];
    };
    LogStore& store_;
    std::vector<Place> places_;
};

}  // namespace

namespace {
// What the search does with each line read: the query's filter, looked up in a table of every
// kind and channel a line can have, and the lines listed gathered and handed on in batches, the
// stop asked before each.
constexpr size_t kViewBatch = 256;

class LineSink {
public:
    LineSink(const LogQuery& query, const std::function<bool()>& keepGoing,
             const std::function<void(std::span<const LogLineView>)>& onLines)
        : keepGoing_(keepGoing), onLines_(onLines), views_(kViewBatch) {
        bool all = true;
        for (int kind = 0; kind < 100; ++kind) {
            for (int channel = 0; channel <= 4; ++channel) {
                const bool listed = LogLineListed(kind, channel, query.tab, query.kind);
                listed_[size_t(kind * 5 + channel)] = listed;
                all = all && listed;
            }
        }
        all_ = all;
    }

    // Where the line after the `kept` ones is read to.
    LogLineView& Slot(size_t kept) { return views_[kept]; }
    // Whether the line read into Slot(kept) is listed; its UTF-8 check is then done.
    bool Keep(size_t kept, bool ascii) {
        LogLineView& view = views_[kept];
        if (!all_ && !listed_[size_t(view.kind * 5 + view.channel)]) {
            return false;
        }
        view.utf8 = ascii || ValidUtf8(view.text);
        return true;
    }
    // Counts in a line kept, handing the batch on when it is full; false once the search is to
    // end. `kept` is the caller's: in a local whose address is not taken, the stores of a view do
    // not make the compiler reread it.
    bool CountKept(size_t& kept) {
        if (++kept < kViewBatch) {
            return true;
        }
        size_t full = kept;
        kept = 0;
        return Flush(full);
    }
    // Hands on the lines kept, before the bytes they view change; false once the search is to
    // end (then they are dropped).
    bool Flush(size_t& kept) {
        if (kept == 0) {
            return true;
        }
        const size_t count = std::exchange(kept, 0);
        if (!keepGoing_()) {
            return false;
        }
        onLines_(std::span<const LogLineView>(views_.data(), count));
        listed += int(count);
        return true;
    }

    int listed = 0;

private:
    const std::function<bool()>& keepGoing_;
    const std::function<void(std::span<const LogLineView>)>& onLines_;
    std::array<bool, 500> listed_{};
    bool all_ = false;  // every line is listed
    std::vector<LogLineView> views_;
};

// The lines of a chunk ended by '\n' handed to the sink, `kept` lines kept in it before: where
// the unended rest starts, or npos when the search is to end. The chunk has kScanPadding
// readable bytes after its end.
template <typename Bytes>
[[gnu::always_inline]] inline size_t ScanChunk(const char* data, size_t size, LineSink& sink,
                                               size_t& kept) {
    size_t count = kept;
    const size_t rest = ScanLines<Bytes>(
        data, size, [&](size_t start, size_t end, bool ascii) __attribute__((always_inline)) {
            const size_t length = end - start <= kLogLineBytes
                                      ? end - start
                                      : BoundedLineLength(data + start, end - start);
            return !ReadLine<Bytes>(data + start, length, true, sink.Slot(count)) ||
                   !sink.Keep(count, ascii) || sink.CountKept(count);
        });
    kept = count;
    return rest;
}

// Flattened: the byte work of each instruction set is inlined only into the scan of its own set.
[[gnu::flatten]] size_t ScanChunkBase(const char* data, size_t size, LineSink& sink, size_t& kept) {
    return ScanChunk<BaseBytes>(data, size, sink, kept);
}

#if LOG_SCAN_AVX2
[[gnu::flatten]] LOG_SCAN_AVX2_TARGET size_t ScanChunkAvx2(const char* data, size_t size,
                                                           LineSink& sink, size_t& kept) {
    return ScanChunk<Avx2Bytes>(data, size, sink, kept);
}

[[gnu::flatten]] LOG_SCAN_AVX512_TARGET size_t ScanChunkAvx512(const char* data, size_t size,
                                                               LineSink& sink, size_t& kept) {
    return ScanChunk<Avx512Bytes>(data, size, sink, kept);
}
#endif

using ChunkScan = size_t (*)(const char*, size_t, LineSink&, size_t&);

// The scan of the best instruction set the processor has, up to `wanted`.
ChunkScan ChunkScanFor(LogScanSet wanted) {
#if LOG_SCAN_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vl");
    if (avx512 && wanted == LogScanSet::Best) {
        return ScanChunkAvx512;
    }
    if (avx2 && wanted != LogScanSet::Basic) {
        return ScanChunkAvx2;
    }
#else
    (void)wanted;
#endif
    return ScanChunkBase;
}
}  // namespace

bool ViewLogLine(std::string_view line, LogLineView& view) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    // Whole 16-byte loads of the prefix need 32 bytes of the line; shorter ones go by byte.
    if (!ReadLine<BaseBytes>(line.data(), line.size(), line.size() >= 32, view)) {
        return false;
    }
    view.utf8 = Ascii(view.text) || ValidUtf8(view.text);
    return true;
}

LogLine MakeLogLine(const LogLineView& view) {
    LogLine line;
    line.kind = view.kind;
    line.channel = view.channel;
    line.time.assign(view.time);
    line.source.assign(view.source);
    if (view.utf8) {
        line.text.assign(view.text);
    } else {
        line.text = QString::fromUtf8(view.text.data(), qsizetype(view.text.size())).toStdString();
    }
    return line;
}

std::optional<LogLine> ParseLogLine(std::string_view line) {
    LogLineView view;
    if (!ViewLogLine(line, view)) {
        return std::nullopt;
    }
    return MakeLogLine(view);
}

uint64_t PackLogLine(const LogLineView& view) {
    uint64_t stamp = 0;
    for (size_t at : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        stamp = stamp * 10 + uint64_t(view.time[at] - '0');
    }
    return stamp << 10 | uint64_t(view.kind) << 3 | uint64_t(view.channel);
}

void FormatPackedLogTime(uint64_t packed, char* time) {
    static constexpr size_t kDigitsAt[] = {18, 17, 15, 14, 12, 11, 9, 8, 6, 5, 3, 2, 1, 0};
    std::memcpy(time, "0000-00-00 00:00:00", kLogTimeSize);
    uint64_t stamp = uint64_t(PackedLogStamp(packed));
    for (size_t at : kDigitsAt) {
        time[at] = char('0' + stamp % 10);
        stamp /= 10;
    }
}

bool LogLineListed(int kind, int channel, int tab, int kindFilter) {
    const bool kindTaken = kindFilter == kLogKindAll || kind == kindFilter;
    if (tab == kLogTabAll) {
        return kindTaken;
    }
    if (tab == kLogTabSystem) {
        return kind >= 5 && channel == 0;
    }
    return channel == tab && kindTaken;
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
               const std::function<void(std::span<const LogLineView>)>& onLines) {
    const ChunkScan scan = ChunkScanFor(query.scanSet);
    LineSink sink(query, keepGoing, onLines);
    size_t kept = 0;  // lines kept in the sink
    std::string buffer;
    const OpenFolder folder(query.folder);
    if (folder.fd() < 0) {
        return 0;
    }
    for (const std::string& name : DayFilesInRange(query.folder, query.days)) {
        if (!keepGoing()) {
            break;
        }
        ChunkReader reader(buffer);
        if (!reader.Open(folder.fd(), name)) {
            continue;
        }
        size_t filled = 0;
        bool last = false;
        bool skipping = false;  // the rest of a line cut at kLogLineBytes
        while (reader.Next(filled, last, keepGoing)) {
            if (!keepGoing()) {
                return sink.listed;
            }
            const char* data = buffer.data();
            size_t from = 0;
            if (skipping) {
                const auto* end = static_cast<const char*>(std::memchr(data, '\n', filled));
                if (end == nullptr) {
                    continue;
                }
                from = size_t(end - data) + 1;
                skipping = false;
            }
            size_t rest = scan(data + from, filled - from, sink, kept);
            if (rest == std::string_view::npos) {
                return sink.listed;
            }
            rest += from;
            // The unended rest is read as a line of its own at the file's end, or once it is
            // as long as a line may be.
            skipping = rest < filled && !last && filled - rest >= kLogLineBytes;
            if (rest < filled && (last || skipping)) {
                const std::string_view line(data + rest,
                                            BoundedLineLength(data + rest, filled - rest));
                if (ReadLine<BaseBytes>(line.data(), line.size(), true, sink.Slot(kept)) &&
                    sink.Keep(kept, Ascii(line)) && !sink.CountKept(kept)) {
                    return sink.listed;
                }
            }
            if (!sink.Flush(kept)) {
                return sink.listed;
            }
            if (rest < filled && !last && !skipping) {
                reader.Carry(rest, filled);  // no line end yet
            }
        }
    }
    return sink.listed;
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

void LogSearch::Start(LogQuery query, std::shared_ptr<LogStore> store, Callbacks callbacks) {
    Cancel();  // the search before has ended or was let go: the lines taken count anew
    taken_ = std::make_shared<std::atomic<uint64_t>>(0);
    worker_.Start([query = std::move(query), store = std::move(store),
                   callbacks = std::move(callbacks),
                   taken = taken_](const platform::BoundedWorker::Run& run) {
        using Clock = std::chrono::steady_clock;
        TextNumbers numbers(*store);
        bool full = false;
        LogBatch batch;
        int64_t lastStamp = -1;
        Clock::time_point handedOn = Clock::now();
        const auto handOn = [&] {
            store->Publish();
            batch.lines = store->Lines();
            if (callbacks.lines) {
                run.Report([&] { callbacks.lines(batch); });
            }
            batch.inTimeOrder = true;
            batch.oldest = INT64_MAX;
            while (callbacks.linesInFlight > 0 &&
                   batch.lines - taken->load() > callbacks.linesInFlight && run.KeepGoing()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            handedOn = Clock::now();
        };
        SearchLogs(
            query,
            [&] {
                // Asked between chunks and while a file is waited for: what was found is not
                // held back by a file that has nothing to read yet.
                if (store->Lines() > batch.lines && Clock::now() - handedOn >= kHandOnInterval) {
                    handOn();
                }
                return !full && run.KeepGoing();
            },
            [&](std::span<const LogLineView> views) {
                for (const LogLineView& view : views) {
                    const uint64_t packed = PackLogLine(view);
                    uint32_t text = 0;
                    if (!numbers.Number(view.text, text) || !store->AddLine(packed, text)) {
                        full = true;  // the list keeps what it holds
                        break;
                    }
                    const int64_t stamp = PackedLogStamp(packed);
                    batch.inTimeOrder = batch.inTimeOrder && stamp >= lastStamp;
                    batch.oldest = std::min(batch.oldest, stamp);
                    lastStamp = stamp;
                }
                if (Clock::now() - handedOn >= kHandOnInterval) {
                    handOn();
                }
            });
        handOn();
        const bool stopped = !run.KeepGoing();
        if (callbacks.finished) {
            run.Report([&] { callbacks.finished(int(store->Lines()), stopped); });
        }
    });
}

}  // namespace dvr
