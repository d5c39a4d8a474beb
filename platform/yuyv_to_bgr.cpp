#include "platform/yuyv_to_bgr.h"

#include <algorithm>
#include <cstddef>

#include "platform/processor_features.h"

#if defined(__x86_64__)
#define NORVI_YUYV_VECTOR 1
#include <immintrin.h>
#endif

namespace platform {

namespace {

// a k / 64 rounded (a k / 256 in quarter levels), exactly as the vector multiply (PMULHRSW) of
// a << 7 by 4 k rounds it.
inline int Scaled(int a, int k) {
    return (a * 128 * 4 * k + (1 << 14)) >> 15;
}

// Quarter levels to levels, rounded.
inline int Whole(int quarters) {
    return (quarters + 2) >> 2;
}

inline uint8_t Clamp(int value) {
    return uint8_t(std::clamp(value, 0, 255));
}

// Columns [first, width) of one row.
void ConvertPortable(const uint8_t* yuyv, int first, int width, uint8_t* bgr) {
    for (int x = first; x < width; x += 2) {
        const uint8_t* p = yuyv + 2 * x;
        const int d = p[1] - 128;
        const int e = p[3] - 128;
        const int red = Scaled(e, 409);
        const int green = -Scaled(d, 100) - Scaled(e, 208);
        const int blue = Scaled(d, 516);
        for (int k = 0; k < 2; ++k) {
            const int luma = Scaled(p[2 * k] - 16, 298);
            uint8_t* out = bgr + 3 * (x + k);
            out[0] = Clamp(Whole(luma + blue));
            out[1] = Clamp(Whole(luma + green));
            out[2] = Clamp(Whole(luma + red));
        }
    }
}

#ifdef NORVI_YUYV_VECTOR

#define NORVI_AVX2 __attribute__((target("avx2")))

// Byte shuffles, the same in both 128-bit halves (eight pixels each).
struct Masks {
    alignas(32) int8_t u[32];       // U of each pixel's pair as a 16-bit lane
    alignas(32) int8_t v[32];       // V likewise
    alignas(16) int8_t low[16];     // blue and green (bytes 0-15) to output bytes 0-15
    alignas(16) int8_t lowRed[16];  // red (bytes 0-7) to output bytes 0-15
    alignas(16) int8_t high[16];    // the same to output bytes 16-23
    alignas(16) int8_t highRed[16];
};

constexpr Masks MakeMasks() {
    Masks masks{};
    for (int half = 0; half < 2; ++half) {
        for (int p = 0; p < 8; ++p) {
            const int byte = 16 * half + 2 * p;
            masks.u[byte] = int8_t(4 * (p / 2) + 1);
            masks.u[byte + 1] = -128;
            masks.v[byte] = int8_t(4 * (p / 2) + 3);
            masks.v[byte + 1] = -128;
        }
    }
    // Output byte j of eight pixels is colour j % 3 of pixel j / 3; blue is byte p of the
    // blue-green vector, green byte 8 + p, red byte p of the red vector.
    for (int part = 0; part < 2; ++part) {
        for (int k = 0; k < 16; ++k) {
            const int j = 16 * part + k;
            const int pixel = j / 3;
            const int colour = j % 3;
            const bool inside = j < 24;
            const int8_t fromBlueGreen =
                inside && colour < 2 ? int8_t(colour == 0 ? pixel : 8 + pixel) : int8_t(-128);
            const int8_t fromRed = inside && colour == 2 ? int8_t(pixel) : int8_t(-128);
            (part == 0 ? masks.low : masks.high)[k] = fromBlueGreen;
            (part == 0 ? masks.lowRed : masks.highRed)[k] = fromRed;
        }
    }
    return masks;
}

constexpr Masks kMasks = MakeMasks();

NORVI_AVX2 inline __m256i Scale(__m256i value, short k) {
    return _mm256_mulhrs_epi16(_mm256_slli_epi16(value, 7), _mm256_set1_epi16(short(4 * k)));
}

NORVI_AVX2 inline __m256i Whole(__m256i quarters) {
    return _mm256_srai_epi16(_mm256_add_epi16(quarters, _mm256_set1_epi16(2)), 2);
}

NORVI_AVX2 inline __m128i Mask(const int8_t* bytes) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Eight pixels of blue, green and red bytes (low eight bytes of each) as 24 bytes at out.
NORVI_AVX2 inline void StoreEight(__m128i blue, __m128i green, __m128i red, uint8_t* out) {
    const __m128i blueGreen = _mm_unpacklo_epi64(blue, green);
    const __m128i low = _mm_or_si128(_mm_shuffle_epi8(blueGreen, Mask(kMasks.low)),
                                     _mm_shuffle_epi8(red, Mask(kMasks.lowRed)));
    const __m128i high = _mm_or_si128(_mm_shuffle_epi8(blueGreen, Mask(kMasks.high)),
                                      _mm_shuffle_epi8(red, Mask(kMasks.highRed)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), high);
}

NORVI_AVX2 void ConvertVector(const uint8_t* yuyv, int width, uint8_t* bgr) {
    const __m256i lumaMask = _mm256_set1_epi16(0x00FF);
    const __m256i uMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kMasks.u));
    const __m256i vMask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kMasks.v));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yuyv + 2 * x));
        const __m256i y = _mm256_sub_epi16(_mm256_and_si256(data, lumaMask), _mm256_set1_epi16(16));
        const __m256i d =
            _mm256_sub_epi16(_mm256_shuffle_epi8(data, uMask), _mm256_set1_epi16(128));
        const __m256i e =
            _mm256_sub_epi16(_mm256_shuffle_epi8(data, vMask), _mm256_set1_epi16(128));
        const __m256i luma = Scale(y, 298);
        const __m256i red = Whole(_mm256_add_epi16(luma, Scale(e, 409)));
        const __m256i green =
            Whole(_mm256_sub_epi16(_mm256_sub_epi16(luma, Scale(d, 100)), Scale(e, 208)));
        const __m256i blue = Whole(_mm256_add_epi16(luma, Scale(d, 516)));
        // Per half: bytes 0-7 pixels of that half, clamped to 0..255.
        const __m256i blueBytes = _mm256_packus_epi16(blue, blue);
        const __m256i greenBytes = _mm256_packus_epi16(green, green);
        const __m256i redBytes = _mm256_packus_epi16(red, red);
        StoreEight(_mm256_castsi256_si128(blueBytes), _mm256_castsi256_si128(greenBytes),
                   _mm256_castsi256_si128(redBytes), bgr + 3 * x);
        StoreEight(_mm256_extracti128_si256(blueBytes, 1), _mm256_extracti128_si256(greenBytes, 1),
                   _mm256_extracti128_si256(redBytes, 1), bgr + 3 * (x + 8));
    }
    ConvertPortable(yuyv, x, width, bgr);
}

#endif

}  // namespace

void YuyvToBgr(const uint8_t* yuyv, int width, int height, int stride, uint8_t* out,
               bool allowVector) {
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = yuyv + size_t(y) * size_t(stride);
        // Picture row y from the top is stored row height - 1 - y.
        uint8_t* target = out + size_t(height - 1 - y) * rowBytes;
#ifdef NORVI_YUYV_VECTOR
        if (allowVector && ProcessorHasAvx2()) {
            ConvertVector(row, width, target);
            continue;
        }
#else
        (void)allowVector;
#endif
        ConvertPortable(row, 0, width, target);
    }
}

}  // namespace platform
