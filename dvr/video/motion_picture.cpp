#include "dvr/video/motion_picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/processor_features.h"

#if defined(__x86_64__)
#define DVR_MOTION_VECTOR 1
#include <immintrin.h>
#endif

namespace dvr::motion {

namespace {

constexpr int kFrameRowBytes = kWidth * 3;

// The skewed picture: pixel (y, x) of rows -1..238 and columns -1..319 sits on line d = x + 2y
// at lane y + 1, so that one line is contiguous. Lines run from -3 to 797. The stride between
// lines is not a power of two: with 256 lanes, neighbouring lines fell into a few cache sets.
constexpr int kLaneStride = 264;
constexpr int kFirstLine = -3;
constexpr int kLines = 801;

constexpr std::size_t LineIndex(int d, int y) {
    return std::size_t(d - kFirstLine) * kLaneStride + std::size_t(y + 1);
}

bool InZoneOfTimeStamp(int y, int x) {
    return y >= 1 && y <= 11 && x >= 146 && x <= 319;
}

uint32_t SmoothPortable(const uint8_t* frame, uint8_t* plane) {
    uint32_t sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* source = frame + std::size_t(y) * kFrameRowBytes;
        uint8_t* row = plane + PlaneIndex(y, 0);
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = source + 3 * x;
            row[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
            sum += row[x];
        }
        row[-1] = row[0];
    }
    std::memcpy(plane + PlaneIndex(-1, -1), plane + PlaneIndex(0, -1), kWidth + 1);
    for (int y = 0; y < kHeight - 1; ++y) {
        const uint8_t* below = plane + PlaneIndex(y - 1, 0);
        uint8_t* row = plane + PlaneIndex(y, 0);
        const uint8_t* above = plane + PlaneIndex(y + 1, 0);
        for (int x = 0; x < kWidth - 1; ++x) {
            const int window = below[x - 1] + below[x] + below[x + 1] + row[x - 1] + row[x] +
                               row[x + 1] + above[x - 1] + above[x] + above[x + 1];
            row[x] = uint8_t(window / 9);
        }
    }
    return sum;
}

ChangeCount CountPortable(const uint8_t* current, const uint8_t* reference, const BlockGrid& grid,
                          int differenceThreshold, int blockThreshold) {
    ChangeCount count;
    for (int y = grid.firstRow; y < grid.endRow; y += 4) {
        for (int x = grid.firstColumn; x < grid.endColumn; x += 4) {
            if (InZoneOfTimeStamp(y, x)) {
                count.changedBlocks += blockThreshold <= 0 ? 1 : 0;
                continue;
            }
            int differing = 0;
            for (int yy = y; yy < std::min(y + 4, kHeight); ++yy) {
                for (int xx = x; xx < std::min(x + 4, kWidth); ++xx) {
                    const int c = current[PlaneIndex(yy, xx)];
                    const int r = reference[PlaneIndex(yy, xx)];
                    differing += std::abs(c - r) >= differenceThreshold ? 1 : 0;
                    count.changedPixels += c != r ? 1 : 0;
                }
            }
            count.changedBlocks += differing >= blockThreshold ? 1 : 0;
        }
    }
    return count;
}

#ifdef DVR_MOTION_VECTOR

#define DVR_VECTOR_TARGET __attribute__((target("avx2")))

// Grey values (B + G + R) / 3 of 16 pixels (48 bytes) as 16-bit lanes. Each half of a 256-bit
// register takes four pixels, spread to one 32-bit slot each and summed by two multiply-adds;
// the division is a multiply by 21,846 / 65,536, exact for sums up to 765.
DVR_VECTOR_TARGET inline __m256i SumsOfEight(const uint8_t* p) {
    // Pixels 0-3 are bytes 0-11 of the first load, pixels 4-7 bytes 4-15 of the second (which
    // starts at byte 8, so the last pixels of a frame are read without passing its end).
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4,
                                            5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    const __m256i pairs =
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(bytes, spread), _mm256_set1_epi8(1));
    return _mm256_madd_epi16(pairs, _mm256_set1_epi16(1));
}

DVR_VECTOR_TARGET inline __m128i GreyOfSixteen(const uint8_t* p) {
    const __m256i sums =
        _mm256_permute4x64_epi64(_mm256_packs_epi32(SumsOfEight(p), SumsOfEight(p + 24)), 0xD8);
    const __m256i grey = _mm256_mulhi_epu16(sums, _mm256_set1_epi16(21846));
    return _mm_packus_epi16(_mm256_castsi256_si128(grey), _mm256_extracti128_si256(grey, 1));
}

DVR_VECTOR_TARGET uint32_t GreyVector(const uint8_t* frame, uint8_t* grey) {
    __m128i sum = _mm_setzero_si128();
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* source = frame + std::size_t(y) * kFrameRowBytes;
        uint8_t* row = grey + PlaneIndex(y, 0);
        for (int x = 0; x < kWidth; x += 16) {
            const __m128i values = GreyOfSixteen(source + 3 * x);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), values);
            sum = _mm_add_epi64(sum, _mm_sad_epu8(values, _mm_setzero_si128()));
        }
        row[-1] = row[0];
    }
    return uint32_t(_mm_cvtsi128_si64(sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
}

DVR_VECTOR_TARGET inline __m256i WidenSixteen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Transposes two 8x8 tiles of 16-bit values at once, one in each 128-bit half.
DVR_VECTOR_TARGET inline void TransposeTwo8x8(__m256i v[8]) {
    const __m256i a0 = _mm256_unpacklo_epi16(v[0], v[1]);
    const __m256i a1 = _mm256_unpackhi_epi16(v[0], v[1]);
    const __m256i a2 = _mm256_unpacklo_epi16(v[2], v[3]);
    const __m256i a3 = _mm256_unpackhi_epi16(v[2], v[3]);
    const __m256i a4 = _mm256_unpacklo_epi16(v[4], v[5]);
    const __m256i a5 = _mm256_unpackhi_epi16(v[4], v[5]);
    const __m256i a6 = _mm256_unpacklo_epi16(v[6], v[7]);
    const __m256i a7 = _mm256_unpackhi_epi16(v[6], v[7]);
    const __m256i b0 = _mm256_unpacklo_epi32(a0, a2);
    const __m256i b1 = _mm256_unpackhi_epi32(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi32(a1, a3);
    const __m256i b3 = _mm256_unpackhi_epi32(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi32(a4, a6);
    const __m256i b5 = _mm256_unpackhi_epi32(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi32(a5, a7);
    const __m256i b7 = _mm256_unpackhi_epi32(a5, a7);
    v[0] = _mm256_unpacklo_epi64(b0, b4);
    v[1] = _mm256_unpackhi_epi64(b0, b4);
    v[2] = _mm256_unpacklo_epi64(b1, b5);
    v[3] = _mm256_unpackhi_epi64(b1, b5);
    v[4] = _mm256_unpacklo_epi64(b2, b6);
    v[5] = _mm256_unpackhi_epi64(b2, b6);
    v[6] = _mm256_unpacklo_epi64(b3, b7);
    v[7] = _mm256_unpackhi_epi64(b3, b7);
}

// Tiles of eight rows (y0 .. y0+7) by sixteen lines (d0 .. d0+15), transposed as two 8x8
// tiles. Row y0+k of a tile starts at column d0 - 2(y0+k), so after the transpose each half
// vector is one line of the tile. The tiles cover columns -15..334 of every row; the columns
// outside -1..319 are never read back.
constexpr int kRowTiles = kHeight / 8;  // rows -1..238
constexpr int kLineTiles = 21;

// For pixels (y, x .. x+15) the part of their windows that is still raw when the smoothing
// reaches them: the pixel, its right neighbour and the three pixels above.
DVR_VECTOR_TARGET inline __m256i RawWindowPart(const uint8_t* grey, int y, int x) {
    const uint8_t* row = grey + PlaneIndex(y, x);
    const uint8_t* above = grey + PlaneIndex(y + 1, x);
    return _mm256_add_epi16(
        _mm256_add_epi16(WidenSixteen(row), WidenSixteen(row + 1)),
        _mm256_add_epi16(_mm256_add_epi16(WidenSixteen(above - 1), WidenSixteen(above)),
                         WidenSixteen(above + 1)));
}

// Fills the skewed picture: rows 0-238 with their raw window parts, row -1 (the ring below the
// picture) with the grey values of row 0, then columns -1 and 319 with the plain grey values the
// smoothing reads there.
DVR_VECTOR_TARGET void SkewIn(const uint8_t* grey, uint16_t* lines) {
    for (int tile = 0; tile < kRowTiles; ++tile) {
        const int y0 = 8 * tile - 1;
        for (int m = 0; m < kLineTiles; ++m) {
            const int d0 = 2 * y0 - 1 + 16 * m;
            __m256i v[8];
            for (int k = 0; k < 8; ++k) {
                const int y = y0 + k;
                v[k] = y < 0 ? WidenSixteen(grey + PlaneIndex(0, d0 - 2 * y))
                             : RawWindowPart(grey, y, d0 - 2 * y);
            }
            TransposeTwo8x8(v);
            for (int j = 0; j < 8; ++j) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + LineIndex(d0 + j, y0)),
                                 _mm256_castsi256_si128(v[j]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + LineIndex(d0 + 8 + j, y0)),
                                 _mm256_extracti128_si256(v[j], 1));
            }
        }
    }
    for (int y = 0; y < kHeight - 1; ++y) {
        lines[LineIndex(2 * y - 1, y)] = grey[PlaneIndex(y, 0)];
        lines[LineIndex(kWidth - 1 + 2 * y, y)] = grey[PlaneIndex(y, kWidth - 1)];
    }
}

DVR_VECTOR_TARGET void SkewOut(const uint16_t* lines, uint8_t* plane) {
    for (int tile = 0; tile < kRowTiles; ++tile) {
        const int y0 = 8 * tile - 1;
        for (int m = 0; m < kLineTiles; ++m) {
            const int d0 = 2 * y0 - 1 + 16 * m;
            __m256i v[8];
            for (int j = 0; j < 8; ++j) {
                const __m128i low = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(lines + LineIndex(d0 + j, y0)));
                const __m128i high = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(lines + LineIndex(d0 + 8 + j, y0)));
                v[j] = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
            }
            TransposeTwo8x8(v);
            for (int k = 0; k < 8; ++k) {
                const int y = y0 + k;
                // Bytes of both halves, then the two low quarters side by side.
                const __m256i packed =
                    _mm256_permute4x64_epi64(_mm256_packus_epi16(v[k], v[k]), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + PlaneIndex(y, d0 - 2 * y)),
                                 _mm256_castsi256_si128(packed));
            }
        }
    }
}

// The smoothed neighbours of the pixels of line d, each pointer indexed by the pixel's row.
struct LinePointers {
    const uint16_t* left;        // line d-1, same row: the left neighbour
    const uint16_t* belowLeft;   // line d-3, row below
    const uint16_t* below;       // line d-2, row below
    const uint16_t* belowRight;  // line d-1, row below
};

DVR_VECTOR_TARGET inline __m256i LoadLanes(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Sixteen smoothed pixels of line d from row y on: the raw window part plus the smoothed left
// neighbour and the three smoothed pixels below, divided by 9 as a multiply by 7,282 / 65,536
// (exact for window sums up to 2,295).
DVR_VECTOR_TARGET inline __m256i SmoothSixteen(const uint16_t* line, const LinePointers& p, int y) {
    const __m256i window = _mm256_add_epi16(
        _mm256_add_epi16(LoadLanes(line + y), LoadLanes(p.left + y)),
        _mm256_add_epi16(_mm256_add_epi16(LoadLanes(p.belowLeft + y), LoadLanes(p.below + y)),
                         LoadLanes(p.belowRight + y)));
    return _mm256_mulhi_epu16(window, _mm256_set1_epi16(7282));
}

DVR_VECTOR_TARGET void SmoothLines(uint16_t* lines) {
    constexpr int kLastLine = (kWidth - 2) + 2 * (kHeight - 2);  // 794
    constexpr int kLanes = 16;
    for (int d = 0; d <= kLastLine; ++d) {
        const int first = std::max(0, (d - (kWidth - 2) + 1) / 2);
        const int last = std::min(kHeight - 2, d / 2);
        uint16_t* line = lines + LineIndex(d, 0);
        const LinePointers p{lines + LineIndex(d - 1, 0), lines + LineIndex(d - 3, -1),
                             lines + LineIndex(d - 2, -1), lines + LineIndex(d - 1, -1)};
        if (last - first + 1 < kLanes) {
            for (int y = first; y <= last; ++y) {
                line[y] = uint16_t(
                    (line[y] + p.left[y] + p.belowLeft[y] + p.below[y] + p.belowRight[y]) / 9);
            }
            continue;
        }
        // Pixels of one line do not depend on each other, so the last lanes are computed first
        // from the raw sums and stored after the others, overlapping them with the same values.
        const __m256i tail = SmoothSixteen(line, p, last - (kLanes - 1));
        int y = first;
        for (; y + kLanes <= last + 1; y += kLanes) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + y), SmoothSixteen(line, p, y));
        }
        if (y <= last) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + last - (kLanes - 1)), tail);
        }
    }
}

DVR_VECTOR_TARGET uint32_t SmoothVector(const uint8_t* frame, SmoothingScratch& scratch,
                                        uint8_t* plane) {
    const uint32_t sum = GreyVector(frame, scratch.grey.data());
    SkewIn(scratch.grey.data(), scratch.diagonals.data());
    SmoothLines(scratch.diagonals.data());
    SkewOut(scratch.diagonals.data(), plane);
    // The top row is not smoothed; the tiles wrote beyond the right edge, which must read as
    // unchanged in every plane.
    std::memcpy(plane + PlaneIndex(kHeight - 1, 0),
                scratch.grey.data() + PlaneIndex(kHeight - 1, 0), kWidth);
    for (int y = -1; y < kHeight - 1; ++y) {
        std::memset(plane + PlaneIndex(y, kWidth), 0, kPlaneMargin);
    }
    return sum;
}

// Per 32 columns (eight blocks) of one block row: how many pixels of each block differ by at
// least the threshold, and how many are equal.
DVR_VECTOR_TARGET ChangeCount CountVector(const uint8_t* current, const uint8_t* reference,
                                          const BlockGrid& grid, int differenceThreshold,
                                          int blockThreshold) {
    constexpr int kMaxBlocks = kWidth / 4 + 8;
    const __m256i threshold = _mm256_set1_epi8(char(uint8_t(std::min(differenceThreshold, 255))));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones8 = _mm256_set1_epi8(1);
    const __m256i ones16 = _mm256_set1_epi16(1);
    const int blocks = (grid.endColumn - grid.firstColumn + 3) / 4;
    ChangeCount count;
    alignas(32) int32_t differing[kMaxBlocks];
    alignas(32) int32_t equal[kMaxBlocks];
    for (int y = grid.firstRow; y < grid.endRow; y += 4) {
        for (int b = 0; b < blocks; b += 8) {
            const int x = grid.firstColumn + 4 * b;
            __m256i over = zero;
            __m256i same = zero;
            for (int dy = 0; dy < 4; ++dy) {
                const __m256i c = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(current + PlaneIndex(y + dy, x)));
                const __m256i r = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(reference + PlaneIndex(y + dy, x)));
                const __m256i distance =
                    _mm256_or_si256(_mm256_subs_epu8(c, r), _mm256_subs_epu8(r, c));
                over = _mm256_sub_epi8(
                    over, _mm256_cmpeq_epi8(_mm256_max_epu8(distance, threshold), distance));
                same = _mm256_sub_epi8(same, _mm256_cmpeq_epi8(distance, zero));
            }
            _mm256_store_si256(reinterpret_cast<__m256i*>(differing + b),
                               _mm256_madd_epi16(_mm256_maddubs_epi16(over, ones8), ones16));
            _mm256_store_si256(reinterpret_cast<__m256i*>(equal + b),
                               _mm256_madd_epi16(_mm256_maddubs_epi16(same, ones8), ones16));
        }
        for (int b = 0; b < blocks; ++b) {
            if (InZoneOfTimeStamp(y, grid.firstColumn + 4 * b)) {
                count.changedBlocks += blockThreshold <= 0 ? 1 : 0;
                continue;
            }
            count.changedPixels += 16 - equal[b];
            count.changedBlocks += differing[b] >= blockThreshold ? 1 : 0;
        }
    }
    return count;
}

#endif

bool UseVector(KernelPath path) {
    return path == KernelPath::Best && platform::ProcessorHasAvx2();
}

}  // namespace

bool VectorKernelsAvailable() {
    return UseVector(KernelPath::Best);
}

void SmoothingScratch::Allocate() {
    if (Allocated()) {
        return;
    }
    grey.assign(kPlaneBytes, 0);
    diagonals.assign(std::size_t(kLines) * kLaneStride, 0);
}

void SmoothingScratch::Free() {
    std::vector<uint8_t>().swap(grey);
    std::vector<uint16_t>().swap(diagonals);
}

uint32_t SmoothFrame(const uint8_t* frame, SmoothingScratch& scratch, uint8_t* plane,
                     KernelPath path) {
#ifdef DVR_MOTION_VECTOR
    if (UseVector(path) && scratch.Allocated()) {
        return SmoothVector(frame, scratch, plane);
    }
#else
    (void)scratch;
#endif
    return SmoothPortable(frame, plane);
}

ChangeCount CountChanges(const uint8_t* current, const uint8_t* reference, const BlockGrid& grid,
                         int differenceThreshold, int blockThreshold, KernelPath path) {
    BlockGrid clipped;
    clipped.firstColumn = std::clamp(grid.firstColumn, 0, kWidth);
    clipped.endColumn = std::clamp(grid.endColumn, clipped.firstColumn, kWidth);
    clipped.firstRow = std::clamp(grid.firstRow, 0, kHeight);
    clipped.endRow = std::clamp(grid.endRow, clipped.firstRow, kHeight);
    differenceThreshold = std::max(differenceThreshold, 1);
#ifdef DVR_MOTION_VECTOR
    if (UseVector(path)) {
        return CountVector(current, reference, clipped, differenceThreshold, blockThreshold);
    }
#endif
    return CountPortable(current, reference, clipped, differenceThreshold, blockThreshold);
}

}  // namespace dvr::motion
