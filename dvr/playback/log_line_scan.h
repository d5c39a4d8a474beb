// The byte work of reading the day logs back: where each line of a buffer ends, whether a line
// has the fixed prefix the log writer gives every line, and the line as a view of its bytes. It
// is written once for every instruction set the search may scan with; the search compiles the
// scan once for each (see log_query.cpp).
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "dvr/playback/log_query.h"

namespace dvr::log_scan {

// Where the text starts: after "KKYYYY-MM-DD HH:MM:SS:SRC-".
constexpr size_t kTextStart = 26;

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
inline int SourceChannel(const char* line) {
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
inline bool Ascii(std::string_view text) {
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

// The fixed prefix of the line of `size` bytes at `line` (no '\n' in it; the CRs at its end are
// dropped), the UTF-8 check of the text aside; `wide` when 32 bytes from `line` may be read
// whatever its size.
template <typename Bytes>
[[gnu::always_inline]] inline bool ReadLine(const char* line, size_t size, bool wide,
                                            LogLineView& view) {
    if (size < kTextStart) {
        return false;
    }
    // One CR ends the writer's lines; more than one is rare.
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

}  // namespace dvr::log_scan
