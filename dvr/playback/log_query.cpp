#include "dvr/playback/log_query.h"

#include <dirent.h>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

namespace dvr {

namespace {

constexpr size_t kTextStart = 26;
constexpr int kLineBatch = 256;

// Without the locale's table: this runs for every byte of a line's prefix.
bool Digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The fixed prefix as the range each of a line's first 32 bytes lies in: the kind's two digits,
// "YYYY-MM-DD HH:MM:SS", ':', the source (any bytes here: checked apart) and '-', then the text.
#define LOG_LOWEST_LOW \
    '0', '0', '0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0', '0', ':'
#define LOG_LOWEST_HIGH '0', '0', ':', '0', '0', ':', 0, 0, 0, '-', 0, 0, 0, 0, 0, 0
#define LOG_HIGHEST_LOW \
    '9', '9', '9', '9', '9', '9', '-', '9', '9', '-', '9', '9', ' ', '9', '9', ':'
#define LOG_HIGHEST_HIGH '9', '9', ':', '9', '9', ':', -1, -1, -1, '-', -1, -1, -1, -1, -1, -1
constexpr char kLowest[32] = {LOG_LOWEST_LOW, LOG_LOWEST_HIGH};
constexpr char kHighest[32] = {LOG_HIGHEST_LOW, LOG_HIGHEST_HIGH};

// The source at bytes 22-24: 0 for "SYS", 1-4 for "CH1" to "CH4", else -1. Without branches:
// the sources alternate from line to line.
int SourceChannel(const char* line) {
    const char last = line[24];
    const bool system = (line[22] == 'S') & (line[23] == 'Y') & (last == 'S');
    const bool channel =
        (line[22] == 'C') & (line[23] == 'H') & (static_cast<unsigned char>(last - '1') < 4);
    return channel ? last - '0' : (system ? 0 : -1);
}

// 64 bytes of a buffer as bit masks: which are '\n' and which have their top bit set.
struct BlockBits {
    uint64_t newlines = 0;
    uint64_t high = 0;
};

// The byte work of a scan: classifying 64 bytes, and checking a line's prefix on its first 32
// bytes at once; with SSE2 everywhere, AVX2 or AVX-512 where the processor has them. The line scan
// is compiled once for each instruction set; these are not forced inline, so each is inlined into
// the scan built for its own set.
struct PlainBytes {
    static BlockBits Classify(const char* p) {
        BlockBits bits;
        for (int i = 0; i < 64; ++i) {
            bits.newlines |= uint64_t(p[i] == '\n') << i;
            bits.high |= uint64_t((static_cast<unsigned char>(p[i]) & 0x80) != 0) << i;
        }
        return bits;
    }
    // Reads the prefix's 26 bytes only.
    static bool PrefixFits(const char* line) {
        for (size_t i = 0; i < kTextStart; ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            if (byte < static_cast<unsigned char>(kLowest[i]) ||
                byte > static_cast<unsigned char>(kHighest[i])) {
                return false;
            }
        }
        return true;
    }
};

#if defined(__SSE2__)
struct Sse2Bytes {
    static BlockBits Classify(const char* p) {
        const __m128i newline = _mm_set1_epi8('\n');
        BlockBits bits;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 16));
            bits.newlines |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline))))
                             << (i * 16);
            bits.high |= uint64_t(uint16_t(_mm_movemask_epi8(bytes))) << (i * 16);
        }
        return bits;
    }
    static bool PrefixFits(const char* line) {
        auto inRange = [](__m128i bytes, __m128i lowest, __m128i highest) {
            const __m128i above = _mm_cmpeq_epi8(_mm_max_epu8(bytes, lowest), bytes);
            const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes);
            return _mm_movemask_epi8(_mm_and_si128(above, below)) == 0xFFFF;
        };
        return inRange(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line)),
                       _mm_setr_epi8(LOG_LOWEST_LOW), _mm_setr_epi8(LOG_HIGHEST_LOW)) &&
               inRange(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16)),
                       _mm_setr_epi8(LOG_LOWEST_HIGH), _mm_setr_epi8(LOG_HIGHEST_HIGH));
    }
};
using BaseBytes = Sse2Bytes;
#else
using BaseBytes = PlainBytes;
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LOG_SCAN_AVX2 1
#define LOG_SCAN_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
struct Avx2Bytes {
    LOG_SCAN_AVX2_TARGET static BlockBits Classify(const char* p) {
        const __m256i newline = _mm256_set1_epi8('\n');
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        BlockBits bits;
        bits.newlines = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline))) |
                        uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline))))
                            << 32;
        bits.high = uint32_t(_mm256_movemask_epi8(low)) |
                    uint64_t(uint32_t(_mm256_movemask_epi8(high))) << 32;
        return bits;
    }
    LOG_SCAN_AVX2_TARGET static bool PrefixFits(const char* line) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
        const __m256i above = _mm256_cmpeq_epi8(
            _mm256_max_epu8(bytes, _mm256_setr_epi8(LOG_LOWEST_LOW, LOG_LOWEST_HIGH)), bytes);
        const __m256i below = _mm256_cmpeq_epi8(
            _mm256_min_epu8(bytes, _mm256_setr_epi8(LOG_HIGHEST_LOW, LOG_HIGHEST_HIGH)), bytes);
        return _mm256_movemask_epi8(_mm256_and_si256(above, below)) == -1;
    }
};

#define LOG_SCAN_AVX512_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi,bmi2,popcnt")))
struct Avx512Bytes {
    LOG_SCAN_AVX512_TARGET static BlockBits Classify(const char* p) {
        const __m512i bytes = _mm512_loadu_si512(p);
        BlockBits bits;
        bits.newlines = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
        bits.high = _mm512_movepi8_mask(bytes);
        return bits;
    }
    LOG_SCAN_AVX512_TARGET static bool PrefixFits(const char* line) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
        return (_mm256_cmpge_epu8_mask(bytes, _mm256_setr_epi8(LOG_LOWEST_LOW, LOG_LOWEST_HIGH)) &
                _mm256_cmple_epu8_mask(
                    bytes, _mm256_setr_epi8(LOG_HIGHEST_LOW, LOG_HIGHEST_HIGH))) == 0xFFFFFFFFu;
    }
};
#endif

// Eight bytes at a time: whether no byte has its top bit set.
bool Ascii(std::string_view text) {
    size_t i = 0;
    uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        high |= word;
    }
    for (; i < text.size(); ++i) {
        high |= static_cast<unsigned char>(text[i]);
    }
    return (high & 0x8080808080808080ull) == 0;
}

// The buffers scanned have kScanPadding readable bytes after their end.
constexpr size_t kScanPadding = 64;

// The line ends of a stretch of the buffer are gathered before any of its lines is looked at:
// the loop over lines then has no branch on how many lines each 64 bytes hold, which the
// processor cannot foresee.
constexpr size_t kStretchBytes = 4096;

// Calls line(start, end, ascii) for every line of the buffer ended by '\n' ([start, end) without
// it; ascii when no byte of it has its top bit set) while line returns true. Returns where the
// unended rest starts (size when there is none), or npos when line asked to stop.
template <typename Bytes, typename Line>
[[gnu::always_inline]] inline size_t ScanLines(const char* data, size_t size, Line&& line) {
    uint32_t ends[kStretchBytes + 2];  // from the stretch's start
    size_t start = 0;
    for (size_t stretch = 0; stretch < size; stretch += kStretchBytes) {
        const size_t stop = std::min(size, stretch + kStretchBytes);
        size_t count = 0;
        uint64_t high = 0;
        for (size_t block = stretch; block < stop; block += 64) {
            BlockBits bits = Bytes::Classify(data + block);
            if (stop - block < 64) {
                const uint64_t inside = (uint64_t(1) << (stop - block)) - 1;
                bits.newlines &= inside;
                bits.high &= inside;
            }
            high |= bits.high;
            // Two ends written whether there are as many or not: more in 64 bytes are rare.
            uint64_t newlines = bits.newlines;
            const size_t found = size_t(std::popcount(newlines));
            const auto offset = uint32_t(block - stretch);
            ends[count] = offset + uint32_t(std::countr_zero(newlines));
            newlines &= newlines - 1;
            ends[count + 1] = offset + uint32_t(std::countr_zero(newlines));
            for (size_t i = 2; i < found; ++i) {
                newlines &= newlines - 1;
                ends[count + i] = offset + uint32_t(std::countr_zero(newlines));
            }
            count += found;
        }
        for (size_t i = 0; i < count; ++i) {
            const size_t end = stretch + ends[i];
            // A line begun in an earlier stretch is looked at whole.
            const bool ascii =
                (high == 0 && start >= stretch) || Ascii({data + start, end - start});
            if (!line(start, end, ascii)) {
                return std::string_view::npos;
            }
            start = end + 1;
        }
    }
    return start;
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

// A day file read in one pass, a chunk at a time small enough to be scanned while the processor
// still holds it; a line that runs over a chunk's end is carried to the next.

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

    // A file of the folder open as `folder`.
    bool Open(int folder, const std::string& name) {
        fd_ = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
        return fd_ >= 0;
    }

    // The next chunk: `filled` bytes from the buffer's start, the carried part first, then
    // kScanPadding zero bytes; `last` when the file has no more. False once nothing is left.
    bool Next(size_t& filled, bool& last) {
        if (ended_ && kept_ == 0) {
            return false;
        }
        if (kept_ + kLogChunkBytes / 2 > buffer_.size() - kScanPadding) {
            buffer_.resize(buffer_.size() * 2);  // a line longer than half a chunk
        }
        ssize_t got = 0;
        if (!ended_) {
            do {
                got = ::read(fd_, buffer_.data() + kept_, buffer_.size() - kScanPadding - kept_);
            } while (got < 0 && errno == EINTR);
            ended_ = got <= 0;  // a read error ends the file with what was read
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
    std::string& buffer_;
    int fd_ = -1;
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

}  // namespace

namespace {
// The fixed prefix of the line of `size` bytes at `line` (no '\n' in it; the CRs at its end are
// dropped), the UTF-8 check of the text aside; `wide` when 32 bytes from `line` may be read
// whatever its size.
template <typename Bytes>
[[gnu::always_inline]] inline bool ReadLine(const char* line, size_t size, bool wide,
                                            LogLineView& view) {
    if (size < kTextStart) {
        return false;
    }
    // One CR ends the writer's lines: its last two bytes are read at once, without a branch.
    const bool cr = line[size - 1] == '\r';
    if (cr && line[size - 2] == '\r') {
        while (size > 1 && line[size - 2] == '\r') {
            --size;
        }
    }
    size -= cr ? 1 : 0;
    if (size < kTextStart) {
        return false;
    }
    if (!(wide ? Bytes::PrefixFits(line) : PlainBytes::PrefixFits(line))) {
        return false;
    }
    const int channel = SourceChannel(line);
    if (channel < 0) {
        return false;
    }
    view.kind = (line[0] - '0') * 10 + (line[1] - '0');
    view.channel = channel;
    view.time = std::string_view(line + 2, 19);
    view.source = std::string_view(line + 22, 3);
    view.text = std::string_view(line + kTextStart, size - kTextStart);
    return true;
}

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
    // Keeps the line read into Slot(kept) when the filter lists it; false once the search is to
    // end. `kept` is the caller's: in a local, the stores of a view do not make it reread.
    bool Take(size_t& kept, bool ascii) {
        LogLineView& view = views_[kept];
        if (!all_ && !listed_[size_t(view.kind * 5 + view.channel)]) {
            return true;
        }
        view.utf8 = ascii || ValidUtf8(view.text);
        return ++kept < kViewBatch || Flush(kept);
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
            return !ReadLine<Bytes>(data + start, end - start, true, sink.Slot(count)) ||
                   sink.Take(count, ascii);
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
        while (reader.Next(filled, last)) {
            if (!keepGoing()) {
                return sink.listed;
            }
            const char* data = buffer.data();
            const size_t rest = scan(data, filled, sink, kept);
            if (rest == std::string_view::npos) {
                return sink.listed;
            }
            if (rest < filled && last &&
                ReadLine<BaseBytes>(data + rest, filled - rest, true, sink.Slot(kept)) &&
                !sink.Take(kept, Ascii({data + rest, filled - rest}))) {
                return sink.listed;
            }
            if (!sink.Flush(kept)) {
                return sink.listed;
            }
            if (rest < filled && !last) {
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

void LogSearch::Start(LogQuery query, Callbacks callbacks) {
    auto found = std::make_shared<int>(0);
    Run(
        [query = std::move(query), lines = callbacks.lines,
         found](const std::function<bool()>& keepGoing) {
            RowBatch<LogLine> batch(kLineBatch, lines);
            *found = SearchLogs(query, keepGoing, [&](std::span<const LogLineView> lines) {
                for (const LogLineView& line : lines) {
                    batch.Add(MakeLogLine(line));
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
