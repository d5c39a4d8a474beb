#include "platform/bgr_to_yuv420.h"

#include "platform/processor_features.h"

#if defined(__x86_64__)
#define NORVI_YUV_VECTOR 1
#include <immintrin.h>
#endif

namespace platform {

namespace {

// The arithmetic below stays within 16 bits unsigned: every result lies in 0..65535, so
// wrapping intermediate products and sums give the exact value.
inline uint8_t Luma(int b, int g, int r) {
    return uint8_t((uint16_t(66 * r + 129 * g + 25 * b + 128 + (16 << 8))) >> 8);
}

inline uint8_t ChromaU(int b, int g, int r) {
    return uint8_t(uint16_t(-38 * r - 74 * g + 112 * b + 128 + (128 << 8)) >> 8);
}

inline uint8_t ChromaV(int b, int g, int r) {
    return uint8_t(uint16_t(112 * r - 94 * g - 18 * b + 128 + (128 << 8)) >> 8);
}

// The mean of four values, rounded.
inline int Mean4(int a, int b, int c, int d) {
    return (a + b + c + d + 2) >> 2;
}

// Columns [first, width) of one pair of picture rows: top (the upper) and bottom.
void ConvertPortable(const uint8_t* top, const uint8_t* bottom, int first, int width, uint8_t* yTop,
                     uint8_t* yBottom, uint8_t* u, uint8_t* v) {
    for (int x = first; x < width; x += 2) {
        const uint8_t* a = top + 3 * x;
        const uint8_t* b = bottom + 3 * x;
        yTop[x] = Luma(a[0], a[1], a[2]);
        yTop[x + 1] = Luma(a[3], a[4], a[5]);
        yBottom[x] = Luma(b[0], b[1], b[2]);
        yBottom[x + 1] = Luma(b[3], b[4], b[5]);
        const int blue = Mean4(a[0], a[3], b[0], b[3]);
        const int green = Mean4(a[1], a[4], b[1], b[4]);
        const int red = Mean4(a[2], a[5], b[2], b[5]);
        u[x / 2] = ChromaU(blue, green, red);
        v[x / 2] = ChromaV(blue, green, red);
    }
}

#ifdef NORVI_YUV_VECTOR

#define NORVI_AVX2 __attribute__((target("avx2")))

// Sixteen pixels (48 bytes) as three 16-byte loads; each colour is shuffled out of all three.
struct DeinterleaveMasks {
    alignas(16) int8_t mask[3][3][16];  // [colour][load][output byte]; -128 leaves the byte 0
};

constexpr DeinterleaveMasks MakeDeinterleaveMasks() {
    DeinterleaveMasks masks{};
    for (int colour = 0; colour < 3; ++colour) {
        for (int load = 0; load < 3; ++load) {
            for (int k = 0; k < 16; ++k) {
                const int index = 3 * k + colour - 16 * load;
                masks.mask[colour][load][k] = int8_t(index >= 0 && index < 16 ? index : -128);
            }
        }
    }
    return masks;
}

constexpr DeinterleaveMasks kDeinterleave = MakeDeinterleaveMasks();

struct Colours {
    __m256i blue;  // 32 bytes each: pixels 0-31 of the step
    __m256i green;
    __m256i red;
};

NORVI_AVX2 inline __m128i Shuffle3(const __m128i loads[3], int colour) {
    const auto mask = [&](int load) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(kDeinterleave.mask[colour][load]));
    };
    return _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(loads[0], mask(0)), _mm_shuffle_epi8(loads[1], mask(1))),
        _mm_shuffle_epi8(loads[2], mask(2)));
}

// 32 pixels (96 bytes) from p.
NORVI_AVX2 inline Colours LoadColours(const uint8_t* p) {
    __m128i first[3];
    __m128i second[3];
    for (int load = 0; load < 3; ++load) {
        first[load] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * load));
        second[load] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * load));
    }
    Colours colours;
    colours.blue = _mm256_set_m128i(Shuffle3(second, 0), Shuffle3(first, 0));
    colours.green = _mm256_set_m128i(Shuffle3(second, 1), Shuffle3(first, 1));
    colours.red = _mm256_set_m128i(Shuffle3(second, 2), Shuffle3(first, 2));
    return colours;
}

// a * ca + b * cb + c * cc + offset on 16 lanes, wrapping; then the high byte.
NORVI_AVX2 inline __m256i Weigh(__m256i a, __m256i b, __m256i c, short ca, short cb, short cc,
                                short offset) {
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_set1_epi16(ca)),
                         _mm256_mullo_epi16(b, _mm256_set1_epi16(cb))),
        _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(cc)), _mm256_set1_epi16(offset)));
    return _mm256_srli_epi16(sum, 8);
}

// Luma of 16 pixels whose colours are widened to 16-bit lanes.
NORVI_AVX2 inline __m256i LumaLanes(__m128i blue, __m128i green, __m128i red) {
    return Weigh(_mm256_cvtepu8_epi16(red), _mm256_cvtepu8_epi16(green), _mm256_cvtepu8_epi16(blue),
                 66, 129, 25, short(128 + (16 << 8)));
}

// 32 luma bytes of 32 pixels.
NORVI_AVX2 inline __m256i LumaOf(const Colours& c) {
    const __m256i low = LumaLanes(_mm256_castsi256_si128(c.blue), _mm256_castsi256_si128(c.green),
                                  _mm256_castsi256_si128(c.red));
    const __m256i high =
        LumaLanes(_mm256_extracti128_si256(c.blue, 1), _mm256_extracti128_si256(c.green, 1),
                  _mm256_extracti128_si256(c.red, 1));
    // packus interleaves the 128-bit halves; the permute puts the bytes back in order.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
}

// The rounded means of the 16 blocks of 2x2 of one colour of two rows, as 16-bit lanes.
NORVI_AVX2 inline __m256i BlockMeans(__m256i top, __m256i bottom) {
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i sums =
        _mm256_add_epi16(_mm256_maddubs_epi16(top, ones), _mm256_maddubs_epi16(bottom, ones));
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
}

// 16 bytes from the low bytes of 16 lanes.
NORVI_AVX2 inline __m128i PackLanes(__m256i lanes) {
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(lanes, lanes), 0xD8);
    return _mm256_castsi256_si128(packed);
}

NORVI_AVX2 void ConvertVector(const uint8_t* top, const uint8_t* bottom, int width, uint8_t* yTop,
                              uint8_t* yBottom, uint8_t* u, uint8_t* v) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const Colours a = LoadColours(top + 3 * x);
        const Colours b = LoadColours(bottom + 3 * x);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yTop + x), LumaOf(a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(yBottom + x), LumaOf(b));
        const __m256i blue = BlockMeans(a.blue, b.blue);
        const __m256i green = BlockMeans(a.green, b.green);
        const __m256i red = BlockMeans(a.red, b.red);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(u + x / 2),
            PackLanes(Weigh(red, green, blue, -38, -74, 112, short(128 + (128 << 8)))));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(v + x / 2),
            PackLanes(Weigh(red, green, blue, 112, -94, -18, short(128 + (128 << 8)))));
    }
    ConvertPortable(top, bottom, x, width, yTop, yBottom, u, v);
}

#endif

}  // namespace

void BgrToYuv420(const uint8_t* bgr, int width, int height, size_t bgrStride,
                 const Yuv420Planes& out, bool allowVector) {
    auto convert = ConvertPortable;
#ifdef NORVI_YUV_VECTOR
    if (allowVector && ProcessorHasAvx2()) {
        convert = [](const uint8_t* top, const uint8_t* bottom, int first, int w, uint8_t* yTop,
                     uint8_t* yBottom, uint8_t* u, uint8_t* v) {
            (void)first;
            ConvertVector(top, bottom, w, yTop, yBottom, u, v);
        };
    }
#else
    (void)allowVector;
#endif
    for (int pair = 0; pair < height / 2; ++pair) {
        // Picture rows 2 pair and 2 pair + 1 from the top are stored rows height - 1 - 2 pair
        // and the one below it.
        const uint8_t* top = bgr + size_t(height - 1 - 2 * pair) * bgrStride;
        const uint8_t* bottom = top - bgrStride;
        // The frame comes cold from the thread that made it, and the rows are taken downwards
        // through memory, which the processor does not look ahead for: the next pair is asked
        // for while this one is converted.
        if (pair + 1 < height / 2) {
            const uint8_t* next = bottom - 2 * bgrStride;
            for (size_t at = 0; at < 2 * bgrStride; at += 64) {
                __builtin_prefetch(next + at);
            }
        }
        convert(top, bottom, 0, width, out.y + size_t(2 * pair) * size_t(out.yStride),
                out.y + size_t(2 * pair + 1) * size_t(out.yStride),
                out.u + size_t(pair) * size_t(out.uStride),
                out.v + size_t(pair) * size_t(out.vStride));
    }
}

}  // namespace platform
