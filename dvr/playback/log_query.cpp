#include "dvr/playback/log_query.h"

#include <dirent.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace dvr {

namespace {

constexpr size_t kTextStart = 26;
constexpr int kLineBatch = 256;
// The time field: '9' stands for a digit.
constexpr std::string_view kTimeLayout = "9999-99-99 99:99:99";

// Without the locale's table: this runs for every byte of a line's prefix.
bool Digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The prefix up to the source field, byte by byte: the kind's two digits, the time, ':' and '-'
// around the source.
bool PrefixFits(std::string_view line) {
    if (!Digit(line[0]) || !Digit(line[1]) || line[21] != ':' || line[25] != '-') {
        return false;
    }
    for (size_t i = 0; i < kTimeLayout.size(); ++i) {
        const char want = kTimeLayout[i];
        const char have = line[2 + i];
        if (want == '9' ? !Digit(have) : have != want) {
            return false;
        }
    }
    return true;
}

// The same on the first 32 bytes at once: digit positions and separator positions as bit masks.
bool PrefixFitsWide(const char* line) {
#if defined(__SSE2__)
    // Digits at 0-5, 7-8, 10-11, 13-14, 16-17, 19-20; '-' at 6, 9 and 25, ' ' at 12, ':' at 15,
    // 18 and 21 (positions 22-24 are the source, checked apart).
    constexpr uint32_t kDigits = 0b1'1011'0110'1101'1011'1111u;
    constexpr uint32_t kSeparators =
        (1u << 6) | (1u << 9) | (1u << 12) | (1u << 15) | (1u << 18) | (1u << 21) | (1u << 25);
    static_assert((kDigits & kSeparators) == 0);
    const __m128i separatorsLow =
        _mm_setr_epi8(0, 0, 0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':');
    const __m128i separatorsHigh =
        _mm_setr_epi8(0, 0, ':', 0, 0, ':', 0, 0, 0, '-', 0, 0, 0, 0, 0, 0);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    auto digits = [&](__m128i bytes) {
        const __m128i offset = _mm_sub_epi8(bytes, zero);
        return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, nine), offset)));
    };
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16));
    const uint32_t digitBits = digits(low) | digits(high) << 16;
    const uint32_t separatorBits = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(low, separatorsLow))) |
                                   uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(high, separatorsHigh)))
                                       << 16;
    return (digitBits & kDigits) == kDigits && (separatorBits & kSeparators) == kSeparators;
#else
    return PrefixFits(std::string_view(line, kTextStart));
#endif
}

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

// The lines of a buffer in one pass, 64 bytes at a time: where each ends and whether it holds a
// byte with its top bit set. The buffer has kScanPadding zero bytes after its end.
constexpr size_t kScanPadding = 64;

class LineScanner {
public:
    LineScanner(const char* data, size_t size) : data_(data), size_(size) { Classify(); }

    // The next line [start, end) without its '\n'; false at the end of the buffer.
    bool Next(size_t& start, size_t& end, bool& ascii) {
        if (at_ >= size_) {
            return false;
        }
        start = at_;
        uint64_t high = 0;
        for (;;) {
            const size_t from = at_ - block_;
            const uint64_t after = ~uint64_t(0) << from;
            const uint64_t newlines = newlines_ & after;
            if (newlines != 0) {
                const size_t stop = size_t(__builtin_ctzll(newlines));
                const uint64_t upTo = stop == 63 ? ~uint64_t(0) : (uint64_t(2) << stop) - 1;
                high |= high_ & after & upTo;
                end = block_ + stop;
                at_ = end + 1;
                break;
            }
            high |= high_ & after;
            block_ += 64;
            at_ = block_;
            if (block_ >= size_) {
                end = size_;
                break;
            }
            Classify();
        }
        if (at_ >= block_ + 64) {
            block_ += 64;
            if (block_ < size_) {
                Classify();
            }
        }
        ascii = high == 0;
        return true;
    }

private:
    void Classify() {
        const char* p = data_ + block_;
#if defined(__SSE2__)
        const __m128i newline = _mm_set1_epi8('\n');
        newlines_ = 0;
        high_ = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 16));
            newlines_ |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline))))
                         << (i * 16);
            high_ |= uint64_t(uint16_t(_mm_movemask_epi8(bytes))) << (i * 16);
        }
#else
        newlines_ = 0;
        high_ = 0;
        for (int i = 0; i < 64; ++i) {
            newlines_ |= uint64_t(p[i] == '\n') << i;
            high_ |= uint64_t((static_cast<unsigned char>(p[i]) & 0x80) != 0) << i;
        }
#endif
    }

    const char* data_;
    size_t size_;
    size_t at_ = 0;     // where the next line starts
    size_t block_ = 0;  // the classified block's first byte
    uint64_t newlines_ = 0;
    uint64_t high_ = 0;
};

// A day file read in one pass, a chunk at a time small enough to be scanned while the processor
// still holds it; a line that runs over a chunk's end is carried to the next.
constexpr size_t kChunkBytes = size_t(64) << 10;

class ChunkReader {
public:
    explicit ChunkReader(std::string& buffer) : buffer_(buffer) {
        if (buffer_.size() < kChunkBytes + kScanPadding) {
            buffer_.resize(kChunkBytes + kScanPadding);
        }
    }
    ~ChunkReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    bool Open(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd_ >= 0;
    }

    // The next chunk: `filled` bytes from the buffer's start, the carried part first, then
    // kScanPadding zero bytes; `last` when the file has no more. False once nothing is left.
    bool Next(size_t& filled, bool& last) {
        if (ended_ && kept_ == 0) {
            return false;
        }
        if (kept_ + kChunkBytes / 2 > buffer_.size() - kScanPadding) {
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
// ViewLogLine but for the text's UTF-8 check.
bool ReadLine(std::string_view line, LogLineView& view) {
    // Whole 16-byte loads of the prefix need 32 bytes of the line; shorter ones go by byte.
    const bool wide = line.size() >= 32;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    if (line.size() < kTextStart || !(wide ? PrefixFitsWide(line.data()) : PrefixFits(line))) {
        return false;
    }
    const std::string_view source = line.substr(22, 3);
    int channel = 0;
    if (source != "SYS") {
        if (source[0] != 'C' || source[1] != 'H' || source[2] < '1' || source[2] > '4') {
            return false;
        }
        channel = source[2] - '0';
    }
    view.kind = (line[0] - '0') * 10 + (line[1] - '0');
    view.channel = channel;
    view.time = line.substr(2, 19);
    view.source = source;
    view.text = line.substr(kTextStart);
    return true;
}
}  // namespace

bool ViewLogLine(std::string_view line, LogLineView& view) {
    if (!ReadLine(line, view)) {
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
               const std::function<void(const LogLineView&)>& onLine) {
    int listed = 0;
    std::string buffer;
    LogLineView view;
    for (const std::string& name : DayFilesInRange(query.folder, query.days)) {
        if (!keepGoing()) {
            break;
        }
        ChunkReader reader(buffer);
        if (!reader.Open(query.folder + "/" + name)) {
            continue;
        }
        size_t filled = 0;
        bool last = false;
        while (reader.Next(filled, last)) {
            LineScanner lines(buffer.data(), filled);
            size_t start = 0;
            size_t end = 0;
            bool ascii = true;
            while (lines.Next(start, end, ascii)) {
                if (!keepGoing()) {
                    return listed;
                }
                if (end == filled && !last) {
                    reader.Carry(start, filled);  // no line end yet
                    break;
                }
                if (ReadLine(std::string_view(buffer.data() + start, end - start), view) &&
                    LogLineListed(view.kind, view.channel, query.tab, query.kind)) {
                    view.utf8 = ascii || ValidUtf8(view.text);
                    onLine(view);
                    ++listed;
                }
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
            *found = SearchLogs(query, keepGoing,
                                [&](const LogLineView& line) { batch.Add(MakeLogLine(line)); });
            batch.Flush();
        },
        [finished = callbacks.finished, found](bool stopped) {
            if (finished) {
                finished(*found, stopped);
            }
        });
}

}  // namespace dvr
