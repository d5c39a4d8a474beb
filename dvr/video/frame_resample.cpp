/*
 * Makes smaller copies of bottom-up 24-bit frames into a vector the caller keeps. ZoomFrame checks
 * the factor and sizes, then mixes each output byte bilinearly from four padded-row source pixels.
 * HalveFrame takes a 640x480 frame to 320x240 by picking pixels. It does this through the motion
 * detector's offset tables, or on x86-64 with the Best path and SSSE3 through byte shuffles. Both
 * return false before touching out.
 */
#include "dvr/video/frame_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dvr/video/frame_format.h"
#include "platform/processor_features.h"

#if defined(__x86_64__)
// Defined only on x86-64; elsewhere the shuffle code is not compiled and HalveFrame always copies
// through the tables.
#define DVR_HALVE_VECTOR 1
#include <immintrin.h>
#endif

namespace dvr {
namespace {

// Larger than any capture size; keeps the size arithmetic far from overflow.
constexpr int kMaxSide = 8192;

// The source row, source column and output position of every pixel come from the detector's
// tables, so the tables alone decide which pixels are taken and where they land.
void HalvePortable(const uint8_t* source, const CMotionDetector& tables, uint8_t* out) {
    const std::span<const int> offsets = tables.PixelOffsets();
    const CMotionDetector::HalvingTables& halving = tables.Halving();
    for (int y = 0; y < kSmallHeight; ++y) {
        const uint8_t* sourceRow = source + halving.sourceRow[y];
        for (int x = 0; x < kSmallWidth; ++x) {
            const uint8_t* from = sourceRow + halving.sourceColumn[x];
            uint8_t* to = out + offsets[y * kSmallWidth + x];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

#ifdef DVR_HALVE_VECTOR

// Sixteen output pixels (48 bytes) come from 32 source pixels (96 bytes): output byte b is
// source byte 6 (b / 3) + b % 3. Each 16-byte third of the output is shuffled out of two
// 16-byte loads, starting at source byte 0, 30 and 62; the last group of a row reads no further
// than byte 93 of its 96.
constexpr int kThirdStart[3] = {0, 30, 62};

// A mask byte with its top bit set makes the shuffle write 0, so ORing the two shuffled loads
// merges them into one 16-byte third.
struct ShuffleMasks {
    alignas(16) int8_t low[3][16];   // from the first load; -128 leaves the byte 0
    alignas(16) int8_t high[3][16];  // from the second
};

constexpr ShuffleMasks MakeShuffleMasks() {
    ShuffleMasks masks{};
    for (int third = 0; third < 3; ++third) {
        for (int k = 0; k < 16; ++k) {
            const int b = 16 * third + k;
            // For third 1 and k = 0: b = 16, which is pixel 5 byte 1, at source byte 31; minus the
            // start 30 gives first-load index 1. For third 2 and k = 15, source byte 92 minus 62
            // gives 30, which is second-load index 14.
            const int index = 6 * (b / 3) + b % 3 - kThirdStart[third];
            masks.low[third][k] = int8_t(index < 16 ? index : -128);
            masks.high[third][k] = int8_t(index >= 16 ? index - 16 : -128);
        }
    }
    return masks;
}

constexpr ShuffleMasks kMasks = MakeShuffleMasks();

// The target attribute enables SSSE3 for this function only, so it may run only after
// UseHalveVector has seen processor support.
__attribute__((target("ssse3"))) void HalveVector(const uint8_t* source, uint8_t* out) {
    __m128i low[3];
    __m128i high[3];
    for (int third = 0; third < 3; ++third) {
        low[third] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.low[third]));
        high[third] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.high[third]));
    }
    constexpr int kLargeRow = kLargeWidth * 3;
    constexpr int kSmallRow = kSmallWidth * 3;
    for (int y = 0; y < kSmallHeight; ++y) {
        // Only even source rows are read. Twenty groups of 96 bytes span a whole 1,920-byte large
        // row and fill a 960-byte output row; rows are written back to back.
        const uint8_t* from = source + std::size_t(2 * y) * kLargeRow;
        uint8_t* to = out + std::size_t(y) * kSmallRow;
        for (int group = 0; group < kSmallWidth / 16; ++group, from += 96, to += 48) {
            for (int third = 0; third < 3; ++third) {
                const uint8_t* p = from + kThirdStart[third];
                const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * third),
                                 _mm_or_si128(_mm_shuffle_epi8(first, low[third]),
                                              _mm_shuffle_epi8(second, high[third])));
            }
        }
    }
}

bool UseHalveVector(motion::KernelPath path) {
    return path == motion::KernelPath::Best && platform::ProcessorHasSsse3();
}

#endif

}  // namespace

bool ZoomFrame(int sourceHeight, int sourceWidth, float factor, std::span<const uint8_t> source,
               std::vector<uint8_t>& out) {
    // The negated range test also rejects a NaN factor.
    if (!(factor > 0.0f && factor <= 1.0f) || sourceHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight > kMaxSide || sourceWidth > kMaxSide) {
        return false;
    }
    const std::size_t sourceStride = PaddedRowBytes(sourceWidth);
    // For example, a width of 640 gives a 1,920-byte stride, and 480 rows of that make 921,600
    // bytes.
    if (source.size() != sourceStride * std::size_t(sourceHeight)) {
        return false;
    }
    // Sizes truncate: at 0.375, 640x480 gives 240x180 and 320x240 gives 120x90. A factor that
    // yields zero is rejected.
    const int height = int(float(sourceHeight) * factor);
    const int width = int(float(sourceWidth) * factor);
    if (height <= 0 || width <= 0) {
        return false;
    }
    const std::size_t stride = PaddedRowBytes(width);
    // The resize comes only after every check, so a rejected call leaves out unchanged.
    out.resize(stride * std::size_t(height));  // keeps its allocation when the size repeats

    for (int r = 0; r < height; ++r) {
        // At factor 0.5, output row 3 samples row 6.0 with dy 0, so it copies source row 6
        // unmixed.
        const float y = float(r) / factor;
        const int y0 = int(y);
        const float dy = y - float(y0);
        uint8_t* target = out.data() + std::size_t(r) * stride;
        if (y0 > sourceHeight - 1) {
            std::memset(target, 0, stride);
            continue;
        }
        const uint8_t* row0 = source.data() + std::size_t(y0) * sourceStride;
        // Clamping the neighbour to the last row (and, below, the last column) makes edge pixels
        // mix with themselves.
        const uint8_t* row1 =
            source.data() + std::size_t(std::min(y0 + 1, sourceHeight - 1)) * sourceStride;
        for (int c = 0; c < width; ++c) {
            const float x = float(c) / factor;
            const int x0 = int(x);
            const float dx = x - float(x0);
            uint8_t* pixel = target + std::size_t(c) * 3;
            if (x0 > sourceWidth - 1) {
                pixel[0] = pixel[1] = pixel[2] = 0;
                continue;
            }
            const std::size_t left = std::size_t(x0) * 3;
            const std::size_t right = std::size_t(std::min(x0 + 1, sourceWidth - 1)) * 3;
            for (int k = 0; k < 3; ++k) {
                const float value =
                    (1.0f - dx) * ((1.0f - dy) * row0[left + k] + dy * row1[left + k]) +
                    dx * ((1.0f - dy) * row0[right + k] + dy * row1[right + k]);
                // The weights sum to 1, so min only caps a rounding overshoot; the conversion
                // truncates.
                pixel[k] = uint8_t(std::min(value, 255.0f));
            }
        }
        // This zeroes the row padding. For example, a width of 90 gives 270 pixel bytes in a
        // 272-byte stride.
        std::fill(target + std::size_t(width) * 3, target + stride, uint8_t{0});
    }
    return true;
}

bool HalveFrame(std::span<const uint8_t> source, const CMotionDetector& tables,
                std::vector<uint8_t>& out, motion::KernelPath path) {
    if (source.size() != kLargeFrameBytes || !tables.IsInitialised()) {
        return false;
    }
    out.resize(kSmallFrameBytes);
#ifdef DVR_HALVE_VECTOR
    if (UseHalveVector(path)) {
        HalveVector(source.data(), out.data());
        return true;
    }
#endif
    (void)path;
    HalvePortable(source.data(), tables, out.data());
    return true;
}

}  // namespace dvr
