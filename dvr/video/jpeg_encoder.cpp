#include "dvr/video/jpeg_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dvr/video/frame_format.h"

namespace dvr {

namespace {

// Natural (row-major) index of each zig-zag position.
constexpr std::array<uint8_t, 64> kZigzagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The typical Huffman tables: the class/identifier byte, 16 counts per code length, symbols.
constexpr uint8_t kDcLuminance[] = {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0,  0, 0,
                                    0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kDcChrominance[] = {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,  0, 0,
                                      0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLuminance[] = {
    0x10, 0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,
    1,    0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
    0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1,
    0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19,
    0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43,
    0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,
    0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6,
    0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChrominance[] = {
    0x11, 0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,
    2,    0x77, 0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51,
    0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09,
    0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1,
    0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78,
    0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95,
    0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2,
    0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8,
    0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5,
    0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr const uint8_t* kHuffmanTables[] = {kDcLuminance, kAcLuminance, kDcChrominance,
                                             kAcChrominance};
constexpr std::size_t kHuffmanSizes[] = {sizeof kDcLuminance, sizeof kAcLuminance,
                                         sizeof kDcChrominance, sizeof kAcChrominance};
constexpr int kDhtLength = 418;
static_assert(2 + sizeof kDcLuminance + sizeof kAcLuminance + sizeof kDcChrominance +
                  sizeof kAcChrominance ==
              kDhtLength);

// Slots of huffman_.
constexpr int kDcLuminanceSlot = 0;
constexpr int kDcChrominanceSlot = 1;
constexpr int kAcLuminanceSlot = 2;
constexpr int kAcChrominanceSlot = 3;

constexpr uint8_t kZeroRun = 0xF0;
constexpr uint8_t kEndOfBlock = 0x00;
// Room for the worst case of one MCU: three blocks of 64 codes of up to 27 bits, every byte
// stuffed.
constexpr std::size_t kMcuRoom = 3 * 64 * 4 * 2;

// The cosines cos((2x + 1) u pi / 16) to four digits (0.9808, 0.9239, 0.8315, 0.7071, 0.5556,
// 0.3827, 0.1951) times 10,000: whole numbers, so the DCT's sums are exact integers. The first
// pass (over the rows of a block) stays in 32 bits; the second pass's products reach 10^11 and
// run in doubles, which hold such integers exactly. Only the final scaling rounds, once.
struct IntegerCosines {
    int value[8][8];  // [x][u]
    constexpr IntegerCosines() : value() {
        constexpr int quarter[9] = {10000, 9808, 9239, 8315, 7071, 5556, 3827, 1951, 0};
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u) {
                const int angle = ((2 * x + 1) * u) % 32;  // in steps of pi / 16
                value[x][u] = angle <= 8    ? quarter[angle]
                              : angle <= 16 ? -quarter[16 - angle]
                              : angle <= 24 ? -quarter[angle - 16]
                                            : quarter[32 - angle];
            }
        }
    }
};
constexpr IntegerCosines kCosines;

// Four doubles and eight or four 32-bit integers: the compiler turns their arithmetic into
// vector instructions (AVX2 registers where the processor has them).
typedef double Double4 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));
typedef int Int4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef long long Long2 __attribute__((vector_size(16)));
typedef uint8_t Byte16 __attribute__((vector_size(16)));
typedef int16_t Short4 __attribute__((vector_size(8)));

template <typename Vector>
__attribute__((always_inline)) inline void Load(Vector& v, const void* at) {
    std::memcpy(&v, at, sizeof v);
}
template <typename Vector>
__attribute__((always_inline)) inline void Store(void* at, const Vector& v) {
    std::memcpy(at, &v, sizeof v);
}

int BitLength(int value) {
    const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

// The value's low `size` bits as coded: a negative value is written as value - 1.
uint32_t ValueBits(int value, int size) {
    const int coded = value < 0 ? value - 1 : value;
    return static_cast<uint32_t>(coded) & ((1u << size) - 1u);
}

void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

bool SizesInRange(int width, int height) {
    return width >= 1 && height >= 1 && width <= CJpegEncoder::kMaxSide &&
           height <= CJpegEncoder::kMaxSide;
}

// The blocks are kept by columns: value (u, v) at u * 8 + v, as the second pass leaves them.
constexpr std::array<uint8_t, 64> ZigzagToStored() {
    std::array<uint8_t, 64> stored{};
    for (size_t k = 0; k < 64; ++k) {
        const int natural = kZigzagToNatural[k];
        stored[k] = uint8_t((natural % 8) * 8 + natural / 8);
    }
    return stored;
}
constexpr std::array<uint8_t, 64> kZigzagToStored = ZigzagToStored();

// Per table, column u and half of the rows v (0-3, 4-7), the one factor that turns the exact
// sum S into the quantised value: the scaling 1/4 C(u) C(v) is n / d with n = 1 or 7071 and
// d = 4 * 10^8 or 4 * 10^12, and truncating S n / d, then truncating again after dividing by the
// table value q, is truncating S n / (d q) once. The factor n / (d q) is raised by 2^-50 of
// itself, more than its rounding and the product's can take off, so a quotient that is a whole
// number never comes out just below it; the fraction of any other quotient is a multiple of
// 1 / (d q), far beyond that. The DC value is scaled apart (its sum runs to 10^12).
struct Scaling {
    Double4 factor[2][8][2];  // luminance, chrominance
    int dcTable[2];
    Scaling(const std::array<uint8_t, 64>& lum, const std::array<uint8_t, 64>& chrom)
        : factor(), dcTable() {
        const std::array<uint8_t, 64>* tables[2] = {&lum, &chrom};
        for (int u = 0; u < 8; ++u) {
            for (int half = 0; half < 2; ++half) {
                for (int i = 0; i < 4; ++i) {
                    const int v = half * 4 + i;
                    const int zeros = (u == 0) + (v == 0);
                    int k = 0;
                    while (kZigzagToNatural[size_t(k)] != v * 8 + u) {
                        ++k;
                    }
                    for (int t = 0; t < 2; ++t) {
                        const double q = (*tables[t])[size_t(k)];
                        const double exact = zeros == 0 ? 1.0 / (4e8 * q) : 7071.0 / (4e12 * q);
                        factor[t][u][half][i] = zeros == 2 ? 0.0 : exact * (1.0 + 0x1p-50);
                    }
                }
            }
        }
        dcTable[0] = lum[0];
        dcTable[1] = chrom[0];
    }
};

// The colour conversion in doubles as the formula stands (before truncation).
double Luma(double b, double g, double r) {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}
double BlueDifference(double b, double g, double r) {
    return 0.5 * b - (0.1687 * r + 0.3313 * g) + 128.0;
}
double RedDifference(double b, double g, double r) {
    return 0.5 * r - 0.4187 * g - 0.0813 * b + 128.0;
}

// The colour conversion: each component's exact value is S / M for a whole number S (the
// formula's coefficients times M = 1,000 for Y, 10,000 for Cb and Cr), and the formula in
// doubles, truncated, gives floor(S / M): its rounding is far below 1 / M. Only where M divides S
// may the doubles fall just below the whole number. There, two of the three bytes fix the third
// (blue for Y, whose 114 times a byte repeats modulo 1,000 only after 500; red for Cb and blue
// for Cr, whose coefficients 1687 and 813 are prime to 10,000), so one bit per pair of bytes
// says whether the formula comes out one lower: the bit for Y and Cr at red * 256 + green, for
// Cb at green * 256 + blue. Built once, from the formula itself.
struct DividingSums {
    uint32_t luma[2048];
    uint32_t blue[2048];
    uint32_t red[2048];

    DividingSums() : luma(), blue(), red() {
        // The byte whose coefficient times it leaves each remainder, or -1.
        int lumaBlue[1000];
        int blueRed[10000];
        int redBlue[10000];
        std::fill(std::begin(lumaBlue), std::end(lumaBlue), -1);
        std::fill(std::begin(blueRed), std::end(blueRed), -1);
        std::fill(std::begin(redBlue), std::end(redBlue), -1);
        for (int v = 0; v < 256; ++v) {
            lumaBlue[114 * v % 1000] = v;
            blueRed[1687 * v % 10000] = v;
            redBlue[813 * v % 10000] = v;
        }
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const int at = first * 256 + second;
                // Y and Cr: first = red, second = green.
                const int lb = lumaBlue[(1000 - (299 * first + 587 * second) % 1000) % 1000];
                if (lb >= 0 &&
                    int(Luma(lb, second, first)) < (299 * first + 587 * second + 114 * lb) / 1000) {
                    luma[at / 32] |= 1u << (at % 32);
                }
                const int rb = redBlue[(5000 * first - 4187 * second + 10000 * 512) % 10000];
                if (rb >= 0 && int(RedDifference(rb, second, first)) <
                                   (5000 * first - 4187 * second - 813 * rb + 1280000) / 10000) {
                    red[at / 32] |= 1u << (at % 32);
                }
                // Cb: first = green, second = blue.
                const int br = blueRed[(5000 * second - 3313 * first + 10000 * 512) % 10000];
                if (br >= 0 && int(BlueDifference(second, first, br)) <
                                   (5000 * second - 1687 * br - 3313 * first + 1280000) / 10000) {
                    blue[at / 32] |= 1u << (at % 32);
                }
            }
        }
    }
};

// One component of eight pixels, floor(S / M) from its sum S in whole numbers (offset to be
// positive) plus one half: S + 1/2 is exact in floats (below 2^23), and (S + 1/2) / M lies at
// least 1 / (2 M) from a whole number, more than the float product's error (under 2^-23 of it).
// Lanes where M divides S are marked in `divides` (the product of the quotient and M is exact).
__attribute__((always_inline)) inline void FloorQuotient(const Float8& sumAndHalf, float divisor,
                                                         Int8& quotient, Int8& divides) {
    quotient = __builtin_convertvector(sumAndHalf * (1.0f / divisor), Int8);
    divides = sumAndHalf - __builtin_convertvector(quotient, Float8) * divisor == 0.5f;
}

// Whether any lane is set, in whole-vector operations.
__attribute__((always_inline)) inline bool AnySet(const Int8& lanes) {
    const Int4 folded = __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3) |
                        __builtin_shufflevector(lanes, lanes, 4, 5, 6, 7);
    Long2 halves;
    std::memcpy(&halves, &folded, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Lowers the lanes of `quotient` marked in `divides` whose bit in `bits` (at `pairs`) is set.
__attribute__((always_inline)) inline void LowerWhereMarked(const uint32_t* bits, const Int8& pairs,
                                                            const Int8& divides, Int8& quotient) {
    Int8 words;
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        words[i] = int(bits[pairs[i] >> 5]);
    }
    quotient -= (words >> (pairs & 31)) & 1 & divides;
}

// Eight pixels' twenty-four bytes from twenty-eight read, each colour's bytes into eight ints:
// one shuffle per colour and four pixels (index 16 is a byte of `none`).
__attribute__((always_inline)) inline void UnpackPixels(const uint8_t* at, Int8& b, Int8& g,
                                                        Int8& r) {
    Int4 half[3][2];
#pragma GCC unroll 2
    for (int h = 0; h < 2; ++h) {
        Byte16 bytes;
        Load(bytes, at + h * 12);
        const Byte16 none = {};
        half[0][h] = Int4(__builtin_shufflevector(bytes, none, 0, 16, 16, 16, 3, 16, 16, 16, 6, 16,
                                                  16, 16, 9, 16, 16, 16));
        half[1][h] = Int4(__builtin_shufflevector(bytes, none, 1, 16, 16, 16, 4, 16, 16, 16, 7, 16,
                                                  16, 16, 10, 16, 16, 16));
        half[2][h] = Int4(__builtin_shufflevector(bytes, none, 2, 16, 16, 16, 5, 16, 16, 16, 8, 16,
                                                  16, 16, 11, 16, 16, 16));
    }
    b = __builtin_shufflevector(half[0][0], half[0][1], 0, 1, 2, 3, 4, 5, 6, 7);
    g = __builtin_shufflevector(half[1][0], half[1][1], 0, 1, 2, 3, 4, 5, 6, 7);
    r = __builtin_shufflevector(half[2][0], half[2][1], 0, 1, 2, 3, 4, 5, 6, 7);
}

// The colour conversion and the transform have versions with AVX2 and fused multiply-add where
// the processor has them: every float step of the one and every sum of the other is exact, so
// fusing changes none of them. Sanitiser builds keep one version of each: their run-time cannot
// start behind the selector; so does clang, which takes no clones of a function kept out of line.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__) || defined(__clang__)
#define NORVI_FMA_VERSIONS
#else
#define NORVI_FMA_VERSIONS __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif

// One picture row converted and level-shifted into three sample rows; columns from `width` to
// `padded` hold 0 (mid grey). Eight pixels at a time.
__attribute__((noinline)) NORVI_FMA_VERSIONS void ConvertRow(const uint8_t* source, int width,
                                                             int padded,
                                                             const DividingSums& dividing,
                                                             int32_t* y, int32_t* cb, int32_t* cr) {
    const Int8 shift = {128, 128, 128, 128, 128, 128, 128, 128};
    for (int x = 0; x < padded; x += 8) {
        // Twenty-eight bytes are read for eight pixels' twenty-four: only while they lie inside
        // the row; the rest of the row goes through a copy.
        const uint8_t* at = source + x * 3;
        uint8_t tail[28] = {};
        const int count = std::max(0, std::min(8, width - x));
        if (x * 3 + 28 > width * 3) {
            std::memcpy(tail, at, std::size_t(count) * 3);
            at = tail;
        }
        Int8 b;
        Int8 g;
        Int8 r;
        UnpackPixels(at, b, g, r);
        const Float8 fb = __builtin_convertvector(b, Float8);
        const Float8 fg = __builtin_convertvector(g, Float8);
        const Float8 fr = __builtin_convertvector(r, Float8);
        Int8 luma;
        Int8 blue;
        Int8 red;
        Int8 divides[3];
        FloorQuotient(299.0f * fr + 587.0f * fg + 114.0f * fb + 0.5f, 1000.0f, luma, divides[0]);
        FloorQuotient(5000.0f * fb - 1687.0f * fr - 3313.0f * fg + 1280000.5f, 10000.0f, blue,
                      divides[1]);
        FloorQuotient(5000.0f * fr - 4187.0f * fg - 813.0f * fb + 1280000.5f, 10000.0f, red,
                      divides[2]);
        if (AnySet(divides[0] | divides[1] | divides[2])) {
            LowerWhereMarked(dividing.luma, r * 256 + g, divides[0], luma);
            LowerWhereMarked(dividing.blue, g * 256 + b, divides[1], blue);
            LowerWhereMarked(dividing.red, r * 256 + g, divides[2], red);
        }
        Store(y + x, luma - shift);
        Store(cb + x, blue - shift);
        Store(cr + x, red - shift);
        for (int i = count; i < 8; ++i) {
            y[x + i] = cb[x + i] = cr[x + i] = 0;
        }
    }
}

// Eight vectors of eight turned into their transpose: row x of the result holds element x of
// every input, in input order.
__attribute__((always_inline)) inline void Transpose(Int8 (&rows)[8]) {
    Int8 t[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2) {
        t[i] = __builtin_shufflevector(rows[i], rows[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[i + 1] = __builtin_shufflevector(rows[i], rows[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    Int8 u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4) {
        u[i] = __builtin_shufflevector(t[i], t[i + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 1] = __builtin_shufflevector(t[i], t[i + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[i + 2] = __builtin_shufflevector(t[i + 1], t[i + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[i + 3] = __builtin_shufflevector(t[i + 1], t[i + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        rows[i] = __builtin_shufflevector(u[i], u[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        rows[i + 4] = __builtin_shufflevector(u[i], u[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The even outputs from the sums f(y) + f(7 - y): the cosines of u = 0, 2, 4, 6 repeat over
// y = 0..3 with the signs below, so the sums of the outer and inner pairs (e0 + e1, e0 - e1)
// and their differences (e2, e3) need six products instead of sixteen, all of them exact.
static_assert(kCosines.value[0][2] == 9239 && kCosines.value[1][2] == 3827 &&
              kCosines.value[2][2] == -3827 && kCosines.value[3][2] == -9239);
static_assert(kCosines.value[0][6] == 3827 && kCosines.value[1][6] == -9239 &&
              kCosines.value[2][6] == 9239 && kCosines.value[3][6] == -3827);
static_assert(kCosines.value[0][4] == 7071 && kCosines.value[1][4] == -7071 &&
              kCosines.value[2][4] == -7071 && kCosines.value[3][4] == 7071);
static_assert(kCosines.value[0][0] == 10000 && kCosines.value[3][0] == 10000);
template <typename Vector>
__attribute__((always_inline)) inline void EvenOutputs(const Vector& outerPlusInner,
                                                       const Vector& outerMinusInner,
                                                       const Vector& e2, const Vector& e3,
                                                       Vector (&out)[8]) {
    using Element = std::remove_cvref_t<decltype(e2[0])>;
    out[0] = outerPlusInner * Element(10000);
    out[4] = outerMinusInner * Element(7071);
    out[2] = e2 * Element(9239) + e3 * Element(3827);
    out[6] = e2 * Element(3827) - e3 * Element(9239);
}

// The odd outputs from the differences f(y) - f(7 - y).
template <typename Vector>
__attribute__((always_inline)) inline void OddOutputs(const Vector (&difference)[4],
                                                      Vector (&out)[8]) {
    using Element = std::remove_cvref_t<decltype(difference[0][0])>;
#pragma GCC unroll 4
    for (int v = 1; v < 8; v += 2) {
        out[v] = difference[0] * Element(kCosines.value[0][v]);
#pragma GCC unroll 4
        for (int y = 1; y < 4; ++y) {
            out[v] += difference[y] * Element(kCosines.value[y][v]);
        }
    }
}

// The first pass over eight sample rows of the whole strip, eight columns (one block) at a
// time: column[v][x] = sum over y of f(x, y) C(y, v), with the butterfly
// C(7 - y, v) = (-1)^v C(y, v) halving the products. Exact in 32 bits (at most
// 8 * 128 * 10,000 in magnitude). Each block's result is kept turned, 64 values a block: row x
// holds column[0..7][x], ready for the second pass to run over all v at once.
__attribute__((always_inline)) inline void ColumnPass(const int32_t* samples, int32_t* columns,
                                                      std::size_t padded) {
    for (std::size_t x = 0; x < padded; x += 8) {
        Int8 sum[4];
        Int8 difference[4];
#pragma GCC unroll 8
        for (int y = 0; y < 4; ++y) {
            Int8 a;
            Int8 b;
            Load(a, samples + std::size_t(y) * padded + x);
            Load(b, samples + std::size_t(7 - y) * padded + x);
            sum[y] = a + b;
            difference[y] = a - b;
        }
        Int8 out[8];
        const Int8 outer = sum[0] + sum[3];
        const Int8 inner = sum[1] + sum[2];
        EvenOutputs(outer + inner, outer - inner, sum[0] - sum[3], sum[1] - sum[2], out);
        OddOutputs(difference, out);
        Transpose(out);
#pragma GCC unroll 8
        for (int row = 0; row < 8; ++row) {
            Store(columns + x * 8 + std::size_t(row) * 8, out[row]);
        }
    }
}

// An Int8's halves as doubles.
__attribute__((always_inline)) inline void ToDoubles(const Int8& value, Double4 (&halves)[2]) {
    halves[0] = __builtin_convertvector(Int4{value[0], value[1], value[2], value[3]}, Double4);
    halves[1] = __builtin_convertvector(Int4{value[4], value[5], value[6], value[7]}, Double4);
}

// The second pass for one block (its turned first pass, 64 values), eight rows v at a time,
// then scaling, truncation toward zero and quantisation; the block's 64 values by columns. The
// butterflies run in 32 bits (sums of eight first-pass values, at most 8.2 * 10^7), the
// products in doubles.
__attribute__((always_inline)) inline void RowPass(const int32_t* turned, const Scaling& scaling,
                                                   int table, int16_t* stored) {
    Int8 sum[4];
    Int8 difference[4];
#pragma GCC unroll 8
    for (int x = 0; x < 4; ++x) {
        Int8 a;
        Int8 b;
        Load(a, turned + x * 8);
        Load(b, turned + (7 - x) * 8);
        sum[x] = a + b;
        difference[x] = a - b;
    }
    const Int8 outer = sum[0] + sum[3];
    const Int8 inner = sum[1] + sum[2];
    const Int8 outerPlusInner = outer + inner;
    const int32_t sampleSum = outerPlusInner[0];
    Double4 even[4][2];
    ToDoubles(outerPlusInner, even[0]);
    ToDoubles(outer - inner, even[1]);
    ToDoubles(sum[0] - sum[3], even[2]);
    ToDoubles(sum[1] - sum[2], even[3]);
    Double4 odd[2][4];
#pragma GCC unroll 8
    for (int x = 0; x < 4; ++x) {
        Double4 halves[2];
        ToDoubles(difference[x], halves);
        odd[0][x] = halves[0];
        odd[1][x] = halves[1];
    }
#pragma GCC unroll 8
    for (int h = 0; h < 2; ++h) {
        Double4 out[8];
        EvenOutputs(even[0][h], even[1][h], even[2][h], even[3][h], out);
        OddOutputs(odd[h], out);
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) {
            const Int4 value = __builtin_convertvector(out[u] * scaling.factor[table][u][h], Int4);
            Store(stored + u * 8 + h * 4, __builtin_convertvector(value, Short4));
        }
    }
    // The DC value: the plain sum of the samples (the row pass of C(x, 0) = 10,000 over the
    // column pass of C(y, 0) = 10,000), scaled as the formula stands, then divided.
    stored[0] = static_cast<int16_t>(int(0.25 * 0.7071 * 0.7071 * double(sampleSum / 10000)) /
                                     scaling.dcTable[table]);
}

// One strip of eight picture rows (`rows` of them inside the picture) through colour
// conversion and both passes, in a version with AVX2 and fused multiply-add where the processor
// has them (the DCT's sums are exact, so fusing changes none of them).
NORVI_FMA_VERSIONS void TransformStrip(const uint8_t* source, std::size_t stride, int width,
                                       int rows, int blocksWide, const Scaling& scaling,
                                       const DividingSums& dividing, int32_t* work,
                                       int16_t* const* planes) {
    const std::size_t padded = std::size_t(blocksWide) * 8;
    int32_t* samples = work;                   // 3 components x 8 rows
    int32_t* columns = work + 3 * 8 * padded;  // the same after the first pass
    for (int y = 0; y < 8; ++y) {
        int32_t* rowY = samples + std::size_t(y) * padded;
        int32_t* rowCb = rowY + 8 * padded;
        int32_t* rowCr = rowCb + 8 * padded;
        if (y < rows) {
            ConvertRow(source + std::size_t(y) * stride, width, int(padded), dividing, rowY, rowCb,
                       rowCr);
        } else {
            std::memset(rowY, 0, padded * sizeof(int32_t));
            std::memset(rowCb, 0, padded * sizeof(int32_t));
            std::memset(rowCr, 0, padded * sizeof(int32_t));
        }
    }
    for (int c = 0; c < 3; ++c) {
        ColumnPass(samples + std::size_t(c) * 8 * padded, columns + std::size_t(c) * 8 * padded,
                   padded);
    }
    for (int bx = 0; bx < blocksWide; ++bx) {
        for (int c = 0; c < 3; ++c) {
            RowPass(columns + std::size_t(c) * 8 * padded + std::size_t(bx) * 64, scaling,
                    c == 0 ? 0 : 1, planes[c] + std::size_t(bx) * 64);
        }
    }
}

}  // namespace

// The luminance table of the example in T.81 Annex K with three values changed (zig-zag
// positions 22, 42 and 43); the chrominance table of the same example, unscaled.
const std::array<uint8_t, 64> CJpegEncoder::kLuminanceQuant = {
    16, 11, 12,  14,  12,  10, 16, 14,  13,  14,  18,  17,  16, 19,  24,  40,
    26, 24, 22,  22,  24,  49, 36, 37,  29,  40,  58,  51,  61, 60,  57,  51,
    56, 55, 64,  72,  92,  78, 64, 68,  87,  69,  66,  57,  80, 109, 81,  87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};
const std::array<uint8_t, 64> CJpegEncoder::kChrominanceQuant = {
    17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

CJpegEncoder::CJpegEncoder() = default;
CJpegEncoder::~CJpegEncoder() = default;

int CJpegEncoder::SetImage(const platform::BITMAPINFOHEADER& header, const uint8_t* pixels,
                           std::size_t byteCount) {
    if (pixels == nullptr || header.biBitCount != 24 ||
        !SizesInRange(header.biWidth, header.biHeight)) {
        return 0;
    }
    const std::size_t needed = PaddedRowBytes(header.biWidth) * std::size_t(header.biHeight);
    if (byteCount < needed) {
        return 0;
    }
    header_ = header;
    pixels_.assign(pixels, pixels + needed);
    hasImage_ = true;
    return 1;
}

void CJpegEncoder::PrepareImage() {
    if (!hasImage_) {
        return;
    }
    const std::size_t row = PaddedRowBytes(header_.biWidth);
    const int height = header_.biHeight;
    std::vector<uint8_t> swap(row);
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = pixels_.data() + std::size_t(i) * row;
        uint8_t* bottom = pixels_.data() + std::size_t(height - 1 - i) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

void CJpegEncoder::GetImageSize(int& width, int& height) const {
    width = hasImage_ ? header_.biWidth : 0;
    height = hasImage_ ? header_.biHeight : 0;
}

int CJpegEncoder::SaveFile(const std::string& path) {
    if (!hasImage_) {
        return 0;
    }
    PrepareImage();
    int width = 0;
    int height = 0;
    GetImageSize(width, height);
    const int result = Encode(path, width, height, pixels_.data());
    PrepareImage();  // the kept image stays bottom-up for the next call
    return result;
}

std::vector<uint8_t> CJpegEncoder::EncodeKeptImage() {
    std::vector<uint8_t> out;
    if (!hasImage_) {
        return out;
    }
    PrepareImage();
    EncodeToMemory(header_.biWidth, header_.biHeight, pixels_.data(), out);
    PrepareImage();
    return out;
}

int CJpegEncoder::Encode(const std::string& path, int width, int height, const uint8_t* pixels) {
    std::vector<uint8_t> bytes;
    if (!EncodeToMemory(width, height, pixels, bytes)) {
        return 0;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return 0;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    return file.good() ? 1 : 0;
}

bool CJpegEncoder::EncodeToMemory(int width, int height, const uint8_t* pixels,
                                  std::vector<uint8_t>& out) {
    out.clear();
    if (pixels == nullptr || !SizesInRange(width, height)) {
        return false;
    }
    WriteHeaders(width, height, out);
    StartScan(std::size_t((width + 7) / 8) * std::size_t((height + 7) / 8), out);
    EncodePicture(width, height, pixels);
    FinishScan();
    return true;
}

bool CJpegEncoder::EncodeCoefficients(int width, int height,
                                      const std::array<std::vector<int16_t>, 3>& blocks,
                                      std::vector<uint8_t>& out) {
    out.clear();
    if (!SizesInRange(width, height)) {
        return false;
    }
    const std::size_t count = std::size_t((width + 7) / 8) * std::size_t((height + 7) / 8) * 64;
    for (const std::vector<int16_t>& plane : blocks) {
        if (plane.size() != count) {
            return false;
        }
    }
    // Kept by columns, as the pixel path leaves them.
    for (int c = 0; c < 3; ++c) {
        blocks_[size_t(c)].resize(count);
        for (std::size_t b = 0; b < count; b += 64) {
            for (std::size_t k = 0; k < 64; ++k) {
                blocks_[size_t(c)][b + kZigzagToStored[k]] = blocks[size_t(c)][b + k];
            }
        }
    }
    WriteHeaders(width, height, out);
    StartScan(count / 64, out);
    EncodeBlocks(count / 64);
    FinishScan();
    return true;
}

void CJpegEncoder::WriteHeaders(int width, int height, std::vector<uint8_t>& out) {
    out.reserve(out.size() + 1024);
    out.insert(out.end(), {0xFF, 0xD8});
    const std::array<uint8_t, 64>* quant[] = {&kLuminanceQuant, &kChrominanceQuant};
    for (int table = 0; table < 2; ++table) {
        out.insert(out.end(), {0xFF, 0xDB});
        PutWord(out, 67);
        out.push_back(static_cast<uint8_t>(table));
        out.insert(out.end(), quant[table]->begin(), quant[table]->end());
    }
    out.insert(out.end(), {0xFF, 0xC4});
    PutWord(out, kDhtLength);
    for (auto& slot : huffman_) {
        slot = HuffmanSlot{};
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t* table = kHuffmanTables[i];
        out.insert(out.end(), table, table + kHuffmanSizes[i]);
        BuildHuffmanCodes(table + 1, table[0] >> 4, table[0] & 0x0F);
    }
    out.insert(out.end(), {0xFF, 0xC0});
    PutWord(out, 17);
    out.push_back(8);
    PutWord(out, height);
    PutWord(out, width);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    out.insert(out.end(), {0xFF, 0xDA});
    PutWord(out, 12);
    out.insert(out.end(), {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
}

// Codes count up by one within a length and double when the length grows.
void CJpegEncoder::BuildHuffmanCodes(const uint8_t* table, int tableClass, int id) {
    const int slotIndex = tableClass == 0 ? (id == 0 ? kDcLuminanceSlot : kDcChrominanceSlot)
                                          : (id == 0 ? kAcLuminanceSlot : kAcChrominanceSlot);
    HuffmanSlot& slot = huffman_[slotIndex];
    slot.inUse = true;
    const uint8_t* symbols = table + 16;
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table[length - 1]; ++i) {
            const uint8_t symbol = symbols[k++];
            slot.code[symbol] = static_cast<uint16_t>(code);
            slot.length[symbol] = static_cast<uint8_t>(length);
            ++code;
        }
        code <<= 1;
    }
}

// Strip by strip, each coded while its blocks are still in the cache.
void CJpegEncoder::EncodePicture(int width, int height, const uint8_t* pixels) {
    const int blocksWide = (width + 7) / 8;
    const int blocksHigh = (height + 7) / 8;
    const std::size_t row = PaddedRowBytes(width);
    static const Scaling scaling(kLuminanceQuant, kChrominanceQuant);
    static const DividingSums dividing;
    for (auto& plane : blocks_) {
        plane.resize(std::size_t(blocksWide) * 64);
    }
    strip_.resize(std::size_t(2) * 3 * 8 * std::size_t(blocksWide) * 8);
    int16_t* const planes[3] = {blocks_[0].data(), blocks_[1].data(), blocks_[2].data()};
    for (int by = 0; by < blocksHigh; ++by) {
        TransformStrip(pixels + std::size_t(by) * 8 * row, row, width, std::min(8, height - by * 8),
                       blocksWide, scaling, dividing, strip_.data(), planes);
        EncodeBlocks(std::size_t(blocksWide));
    }
}

void CJpegEncoder::StartScan(std::size_t blockCount, std::vector<uint8_t>& out) {
    output_ = &out;
    written_ = out.size();
    bitBuffer_ = 0;
    bitCount_ = 0;
    previousDc_ = {0, 0, 0};
    out.resize(written_ + blockCount * 3 * 24 + kMcuRoom);
}

// The bit writer while blocks are coded, in registers: pending bits (most significant first),
// their count, and where the next byte goes. Bits leave 32 at a time; each 0xFF byte is
// followed by 0x00.
struct CJpegEncoder::BitWriter {
    uint64_t buffer;
    int count;
    uint8_t* at;

    // At most 32 bits: a code of up to 16 bits and up to 16 value bits.
    __attribute__((always_inline)) void Put(uint32_t bits, int length) {
        buffer = (buffer << length) | bits;
        count += length;
        if (count >= 32) {
            count -= 32;
            Emit(static_cast<uint32_t>(buffer >> count));
        }
    }

    __attribute__((always_inline)) void Emit(uint32_t word) {
        const uint32_t inverted = ~word;
        if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {  // no 0xFF byte
            at[0] = uint8_t(word >> 24);
            at[1] = uint8_t(word >> 16);
            at[2] = uint8_t(word >> 8);
            at[3] = uint8_t(word);
            at += 4;
            return;
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            const uint8_t byte = uint8_t(word >> shift);
            *at++ = byte;
            if (byte == 0xFF) {
                *at++ = 0x00;
            }
        }
    }
};

// The blocks held in blocks_, in order.
void CJpegEncoder::EncodeBlocks(std::size_t blockCount) {
    std::vector<uint8_t>& out = *output_;
    BitWriter writer{bitBuffer_, bitCount_, out.data() + written_};
    for (std::size_t b = 0; b < blockCount; ++b) {
        if (out.size() - std::size_t(writer.at - out.data()) < kMcuRoom) {
            written_ = std::size_t(writer.at - out.data());
            out.resize(out.size() * 2);  // the output grows as needed
            writer.at = out.data() + written_;
        }
        for (int component = 0; component < 3; ++component) {
            const int16_t* stored = blocks_[component].data() + b * 64;
            const bool luminance = component == 0;
            EncodeBlock(writer, stored, previousDc_[component],
                        huffman_[luminance ? kDcLuminanceSlot : kDcChrominanceSlot],
                        huffman_[luminance ? kAcLuminanceSlot : kAcChrominanceSlot]);
            previousDc_[component] = stored[0];
        }
    }
    bitBuffer_ = writer.buffer;
    bitCount_ = writer.count;
    written_ = std::size_t(writer.at - out.data());
}

void CJpegEncoder::FinishScan() {
    std::vector<uint8_t>& out = *output_;
    FlushBits();
    out.resize(written_);
    out.insert(out.end(), {0xFF, 0xD9});
    output_ = nullptr;
}

namespace {
// The zig-zag position of each stored (by columns) position.
constexpr std::array<uint8_t, 64> StoredToZigzag() {
    std::array<uint8_t, 64> zigzag{};
    for (std::size_t k = 0; k < 64; ++k) {
        zigzag[kZigzagToStored[k]] = uint8_t(k);
    }
    return zigzag;
}
constexpr std::array<uint8_t, 64> kStoredToZigzag = StoredToZigzag();

// Bit k set when position k holds a non-zero value.
uint64_t NonZeroMask(const int16_t* values) {
#if defined(__SSE2__)
    uint64_t mask = 0;
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int k = 0; k < 64; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k + 8));
        const __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        mask |= uint64_t(uint16_t(~_mm_movemask_epi8(zeros))) << k;
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        mask |= uint64_t(values[k] != 0) << k;
    }
    return mask;
#endif
}

// The same in zig-zag order; a block holds few non-zero values, so they are moved one by one.
uint64_t NonZeroZigzagMask(const int16_t* stored) {
    uint64_t storedMask = NonZeroMask(stored);
    uint64_t mask = 0;
    while (storedMask != 0) {
        mask |= uint64_t(1) << kStoredToZigzag[size_t(__builtin_ctzll(storedMask))];
        storedMask &= storedMask - 1;
    }
    return mask;
}
}  // namespace

void CJpegEncoder::EncodeBlock(BitWriter& writer, const int16_t* stored, int previousDc,
                               const HuffmanSlot& dc, const HuffmanSlot& ac) {
    const int difference = stored[0] - previousDc;
    const int dcSize = BitLength(difference);
    writer.Put(uint32_t(dc.code[dcSize]) << dcSize | ValueBits(difference, dcSize),
               dc.length[dcSize] + dcSize);
    // Positions 1-63 holding a non-zero value; the zeros between them are counted from it.
    uint64_t nonZero = NonZeroZigzagMask(stored) & ~uint64_t(1);
    int last = 0;
    while (nonZero != 0) {
        const int k = __builtin_ctzll(nonZero);
        nonZero &= nonZero - 1;
        int zeros = k - last - 1;
        while (zeros >= 16) {
            writer.Put(ac.code[kZeroRun], ac.length[kZeroRun]);
            zeros -= 16;
        }
        const int value = stored[kZigzagToStored[size_t(k)]];
        const int size = BitLength(value);
        const int symbol = zeros * 16 + size;
        writer.Put(uint32_t(ac.code[symbol]) << size | ValueBits(value, size),
                   ac.length[symbol] + size);
        last = k;
    }
    if (last != 63) {
        writer.Put(ac.code[kEndOfBlock], ac.length[kEndOfBlock]);
    }
}

// Whole bytes still held go out; the last partial byte is completed with 1-bits.
void CJpegEncoder::FlushBits() {
    if (bitCount_ % 8 != 0) {
        const int fill = 8 - bitCount_ % 8;
        bitBuffer_ = (bitBuffer_ << fill) | ((1u << fill) - 1u);
        bitCount_ += fill;
    }
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        const uint8_t byte = static_cast<uint8_t>(bitBuffer_ >> bitCount_);
        output_->data()[written_++] = byte;
        if (byte == 0xFF) {
            output_->data()[written_++] = 0x00;
        }
    }
    bitBuffer_ = 0;
}

}  // namespace dvr
