// The JPEG encoder against libjpeg-turbo as the reference decoder: its pictures decode, its
// coefficients are those of the defining double sum, its entropy coding survives the hard cases,
// and its headers carry the fixed tables in the fixed order.
#include "dvr/video/jpeg_encoder.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "dvr/video/frame_format.h"
#include "tests/support/test_support.h"

using dvr::CJpegEncoder;

namespace {

// Maps each zig-zag position k to the row-major index of its coefficient within an 8x8 block. The
// tests read decoder output, which is in natural order, at kNatural[k] to compare it with zig-zag
// data.
constexpr std::array<int, 64> kNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// libjpeg reports errors through longjmp; a broken stream fails the test instead of exiting.
struct ErrorTrap {
    // Must stay the first member, because OnError reinterprets libjpeg's error manager pointer as
    // the whole trap.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// Installed as error_exit, it formats libjpeg's message into the trap and jumps back to the setjmp
// in Decode, so it never returns to libjpeg.
void OnError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    longjmp(trap->jump, 1);
}

// ok stays false and error holds libjpeg's message when decoding fails. Only one of rgb and
// coefficients is filled, depending on what was asked for.
struct Decoded {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;                          // top-down
    std::array<std::vector<int16_t>, 3> coefficients;  // per component, natural order per block
    int blocksWide = 0;
};

// Pixels (RGB) or the quantised coefficients of a JPEG held in memory.
Decoded Decode(const std::vector<uint8_t>& jpeg, bool coefficients) {
    Decoded result;
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnError;
    // setjmp returns zero on the first pass. A later libjpeg error lands here with a nonzero
    // value, and only the destroy call is made on the half-used decompressor.
    if (setjmp(trap.jump)) {
        result.error = trap.message;
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    result.width = int(info.image_width);
    result.height = int(info.image_height);
    if (coefficients) {
        // Reading coefficients skips the inverse transform and leaves the quantised blocks in
        // virtual arrays, one per component.
        jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
        for (int c = 0; c < 3; ++c) {
            const jpeg_component_info& component = info.comp_info[c];
            // Set for each component, so it ends as the last one's count; the three counts match
            // when no component is subsampled.
            result.blocksWide = int(component.width_in_blocks);
            for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
                // Reads one block row at a time, read-only. blocks[0][b] is block b of that row,
                // as 64 coefficients in natural order.
                JBLOCKARRAY blocks = info.mem->access_virt_barray(
                    reinterpret_cast<j_common_ptr>(&info), arrays[c], row, 1, FALSE);
                for (JDIMENSION b = 0; b < component.width_in_blocks; ++b) {
                    result.coefficients[c].insert(result.coefficients[c].end(), blocks[0][b],
                                                  blocks[0][b] + 64);
                }
            }
        }
    } else {
        // Asks libjpeg to convert the YCbCr scan to RGB, which is why Psnr swaps the source's BGR
        // order.
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        result.rgb.resize(std::size_t(result.width) * result.height * 3);
        while (info.output_scanline < info.output_height) {
            // Each scanline lands at its own row of the tightly packed top-down buffer, with no
            // row padding.
            JSAMPROW row = result.rgb.data() + std::size_t(info.output_scanline) * result.width * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    // Reached on both paths; finishing after reading coefficients is also valid in libjpeg.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

// A top-down BGR picture with rows padded to 4 bytes: gradients, a disc and some noise.
std::vector<uint8_t> TestPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 4.0);
    const std::size_t row = dvr::PaddedRowBytes(width);
    std::vector<uint8_t> pixels(row * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x - width * 0.6;
            const double dy = y - height * 0.4;
            const bool disc = dx * dx + dy * dy < double(height * height) / 9;
            double b = 255.0 * x / width;
            double g = disc ? 40.0 : 255.0 * y / height;
            double r = disc ? 230.0 : 128.0 + 100.0 * std::sin(x * 0.05);
            uint8_t* p = pixels.data() + y * row + x * 3;
            p[0] = uint8_t(std::clamp(b + noise(random), 0.0, 255.0));
            p[1] = uint8_t(std::clamp(g + noise(random), 0.0, 255.0));
            p[2] = uint8_t(std::clamp(r + noise(random), 0.0, 255.0));
        }
    }
    return pixels;
}

// Peak signal-to-noise ratio of the decoded picture against the padded BGR source: the mean
// squared error over all samples, then 10·log10(255²/mse). For example, an mse of 51 gives
// 10·log10(1,275), about 31.1 dB.
double Psnr(const std::vector<uint8_t>& bgr, const Decoded& decoded) {
    double squares = 0;
    const std::size_t row = dvr::PaddedRowBytes(decoded.width);
    for (int y = 0; y < decoded.height; ++y) {
        for (int x = 0; x < decoded.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // 2 - c turns the decoded RGB channel index into the source's BGR byte.
                const double source = bgr[y * row + x * 3 + (2 - c)];
                const double got = decoded.rgb[(std::size_t(y) * decoded.width + x) * 3 + c];
                squares += (source - got) * (source - got);
            }
        }
    }
    const double mse = squares / (double(decoded.width) * decoded.height * 3);
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The coefficients as the definition gives them: the direct sum of 64 terms per coefficient
// over the level-shifted samples, with the cosines to four digits, truncated, then divided.
std::array<std::vector<int16_t>, 3> ReferenceCoefficients(const std::vector<uint8_t>& bgr,
                                                          int width, int height) {
    // quarter[a] is the cosine of a·π/16 over a quarter turn, to four digits. cosine() folds any
    // angle (2x+1)·u·π/16 onto it using the cosine's symmetries: for x = 7 and u = 1, a = 15,
    // giving -quarter[1] = -0.9808.
    const double quarter[9] = {1.0, 0.9808, 0.9239, 0.8315, 0.7071, 0.5556, 0.3827, 0.1951, 0.0};
    auto cosine = [&](int x, int u) {
        const int a = ((2 * x + 1) * u) % 32;
        return a <= 8    ? quarter[a]
               : a <= 16 ? -quarter[16 - a]
               : a <= 24 ? -quarter[a - 16]
                         : quarter[32 - a];
    };
    // Partial blocks count as whole ones, so a width of 13 gives two blocks across.
    const int blocksWide = (width + 7) / 8;
    const int blocksHigh = (height + 7) / 8;
    const std::size_t row = dvr::PaddedRowBytes(width);
    std::array<std::vector<int16_t>, 3> out;
    for (int by = 0; by < blocksHigh; ++by) {
        for (int bx = 0; bx < blocksWide; ++bx) {
            double samples[3][8][8] = {};
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int px = bx * 8 + x;
                    const int py = by * 8 + y;
                    if (px >= width || py >= height) {
                        continue;  // the padding is mid grey: 0 after the shift
                    }
                    const uint8_t* p = bgr.data() + py * row + px * 3;
                    const double B = p[0], G = p[1], R = p[2];
                    const double ycc[3] = {0.299 * R + 0.587 * G + 0.114 * B,
                                           0.5 * B - (0.1687 * R + 0.3313 * G) + 128,
                                           0.5 * R - 0.4187 * G - 0.0813 * B + 128};
                    for (int c = 0; c < 3; ++c) {
                        // int() truncates the clamped value before the level shift of 128, so
                        // 127.9 becomes 127 and then -1. The encoder's samples must match this for
                        // the coefficients to agree exactly.
                        samples[c][y][x] = int(std::clamp(ycc[c], 0.0, 255.0)) - 128;
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                const auto& quant =
                    c == 0 ? CJpegEncoder::kLuminanceQuant : CJpegEncoder::kChrominanceQuant;
                int natural[64];
                for (int v = 0; v < 8; ++v) {
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0;
                        for (int y = 0; y < 8; ++y) {
                            for (int x = 0; x < 8; ++x) {
                                sum += samples[c][y][x] * cosine(x, u) * cosine(y, v);
                            }
                        }
                        // 0.7071 stands for 1/√2, the scale of the u = 0 and v = 0 terms.
                        const double cu = u == 0 ? 0.7071 : 1.0;
                        const double cv = v == 0 ? 0.7071 : 1.0;
                        // int() truncates toward zero, so -3.7 becomes -3.
                        natural[v * 8 + u] = int(0.25 * cu * cv * sum);
                    }
                }
                for (int k = 0; k < 64; ++k) {
                    // The quantisation tables are indexed in zig-zag order here, so each
                    // coefficient is read through kNatural and stored in zig-zag order. Integer
                    // division also truncates toward zero: -37 / 16 gives -2.
                    out[c].push_back(int16_t(natural[kNatural[k]] / quant[k]));
                }
            }
        }
    }
    return out;
}

struct Segment {
    uint8_t marker;
    std::vector<uint8_t> body;  // after the length
};

// The marker segments before the scan, then the scan's entropy-coded bytes.
std::vector<Segment> Segments(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& scan) {
    std::vector<Segment> segments;
    std::size_t at = 2;
    // Stops early if a segment is not introduced by 0xFF, or if too few bytes remain for a marker
    // and a length.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const uint8_t marker = jpeg[at + 1];
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        segments.push_back(
            {marker, {jpeg.begin() + long(at + 4), jpeg.begin() + long(at + 2 + length)}});
        at += 2 + length;
        if (marker == 0xDA) {
            break;
        }
    }
    scan.assign(jpeg.begin() + long(at), jpeg.end() - 2);
    return segments;
}

TEST(JpegEncoderTest, HeadersCarryTheFixedTablesInOrder) {
    const std::vector<uint8_t> picture = TestPicture(100, 60, 1);
    CJpegEncoder encoder;
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(encoder.EncodeToMemory(100, 60, picture.data(), jpeg));
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    std::vector<uint8_t> scan;
    const std::vector<Segment> segments = Segments(jpeg, scan);
    ASSERT_EQ(segments.size(), 5u);  // no APP0
    const uint8_t markers[] = {0xDB, 0xDB, 0xC4, 0xC0, 0xDA};
    // Each quantisation table has one id byte plus 64 entries. The Huffman segment holds four
    // tables of 1 + 16 count bytes each, plus 12 DC or 162 AC symbols: 4 × 17 + 2 × 12 + 2 × 162 =
    // 416.
    const std::size_t lengths[] = {65, 65, 416, 15, 10};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(segments[i].marker, markers[i]) << i;
        EXPECT_EQ(segments[i].body.size(), lengths[i]) << i;
    }
    // Luminance: the example table of T.81 Annex K but at zig-zag positions 22, 42 and 43.
    const int k1[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    const int k2Corner[4][4] = {
        {17, 18, 24, 47}, {18, 21, 26, 66}, {24, 26, 56, 99}, {47, 66, 99, 99}};
    // The first body byte of each quantisation segment is its table id: 0 for luminance, 1 for
    // chrominance.
    EXPECT_EQ(segments[0].body[0], 0);
    EXPECT_EQ(segments[1].body[0], 1);
    for (int k = 0; k < 64; ++k) {
        const int natural = kNatural[k];
        const int luminance = segments[0].body[1 + k];
        if (k == 22 || k == 42 || k == 43) {
            EXPECT_EQ(luminance, k == 22 ? 36 : k == 42 ? 66 : 57);
        } else {
            // k1 is laid out row by row, so it is read at the natural index of zig-zag position k.
            EXPECT_EQ(luminance, k1[natural]) << k;
        }
        const int row = natural / 8, column = natural % 8;
        // Chrominance has its own values only in the upper-left 4x4 corner of the block; every
        // other entry is 99.
        EXPECT_EQ(segments[1].body[1 + k], row < 4 && column < 4 ? k2Corner[row][column] : 99) << k;
    }
    // DHT: DC luminance, AC luminance, DC chrominance, AC chrominance.
    const std::vector<uint8_t>& dht = segments[2].body;
    std::size_t at = 0;
    // The class/id bytes name DC (0x0_) or AC (0x1_) tables for ids 0 and 1. The 16 bytes after
    // each give the number of codes of lengths 1 to 16, and their sum is the number of symbol
    // bytes to skip.
    for (int expected : {0x00, 0x10, 0x01, 0x11}) {
        ASSERT_LT(at, dht.size());
        EXPECT_EQ(dht[at], expected);
        int count = 0;
        for (int i = 1; i <= 16; ++i) {
            count += dht[at + i];
        }
        EXPECT_EQ(count, expected & 0x10 ? 162 : 12);
        at += 17 + count;
    }
    // Frame header: 8-bit precision, height 60, width 100, then three components. Each has no
    // subsampling (0x11) and its quantisation table, 0 for luminance and 1 for chroma.
    EXPECT_EQ(segments[3].body,
              (std::vector<uint8_t>{8, 0, 60, 0, 100, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
    // Scan header: three components with their DC/AC table pairs, spectral range 0 to 63 and no
    // successive approximation, that is, one baseline scan.
    EXPECT_EQ(segments[4].body, (std::vector<uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    // Inside the scan, every 0xFF data byte must be followed by a stuffed 0x00, since no markers
    // are expected there.
    for (std::size_t i = 0; i < scan.size(); ++i) {
        if (scan[i] == 0xFF) {
            ASSERT_LT(i + 1, scan.size());
            EXPECT_EQ(scan[i + 1], 0x00) << i;
        }
    }
}

TEST(JpegEncoderTest, CoefficientsAreThoseOfTheDefiningSumWithMidGreyPadding) {
    struct Size {
        int width, height;
    };
    // 8x8 is exactly one block. 100x60 and 13x3 leave partial blocks at the right and bottom,
    // where the padding must be mid grey.
    for (const Size size : {Size{100, 60}, Size{8, 8}, Size{13, 3}}) {
        const std::vector<uint8_t> picture = TestPicture(size.width, size.height, 7);
        CJpegEncoder encoder;
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(encoder.EncodeToMemory(size.width, size.height, picture.data(), jpeg));
        const Decoded decoded = Decode(jpeg, true);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.width, size.width);
        EXPECT_EQ(decoded.height, size.height);
        EXPECT_EQ(decoded.blocksWide, (size.width + 7) / 8);
        const auto reference = ReferenceCoefficients(picture, size.width, size.height);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(decoded.coefficients[c].size(), reference[c].size());
            for (std::size_t b = 0; b < reference[c].size() / 64; ++b) {
                for (int k = 0; k < 64; ++k) {
                    // Decoded blocks are in natural order and the reference in zig-zag order,
                    // hence the kNatural lookup. A difference of even one unit fails.
                    ASSERT_EQ(decoded.coefficients[c][b * 64 + kNatural[k]],
                              reference[c][b * 64 + k])
                        << size.width << "x" << size.height << " component " << c << " block " << b
                        << " zig-zag " << k;
                }
            }
        }
    }
}

// The colours whose component sums in whole numbers (the formula's coefficients times 1,000 or
// 10,000) divide evenly: there the formula in doubles may truncate to one less than the exact
// quotient. Each fills a block of its own, so a sample off by one moves the block's DC value.
TEST(JpegEncoderTest, CoefficientsFollowTheFormulaWhereColourSumsDivideEvenly) {
    std::vector<std::array<uint8_t, 3>> colours;  // B, G, R
    int lowered = 0;
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                // The sums are scaled to whole numbers, Y by 1,000 and each chroma by 10,000, with
                // 128 scaled by the same factor. A remainder of zero means the exact value is
                // whole.
                const int luma = 299 * r + 587 * g + 114 * b;
                const int blue = 5000 * b - 1687 * r - 3313 * g + 1280000;
                const int red = 5000 * r - 4187 * g - 813 * b + 1280000;
                const double B = b, G = g, R = r;
                // A colour qualifies when the exact value is whole but the double formula,
                // truncated by int(), lands below it.
                const bool formulaLower =
                    (luma % 1000 == 0 && int(0.299 * R + 0.587 * G + 0.114 * B) < luma / 1000) ||
                    (blue % 10000 == 0 &&
                     int(0.5 * B - (0.1687 * R + 0.3313 * G) + 128) < blue / 10000) ||
                    (red % 10000 == 0 &&
                     int(0.5 * R - 0.4187 * G - 0.0813 * B + 128) < red / 10000);
                lowered += formulaLower;
                // Every colour the formula lowers, and the greys, whose sums all divide evenly.
                if (formulaLower || (r == g && g == b)) {
                    colours.push_back({uint8_t(b), uint8_t(g), uint8_t(r)});
                }
            }
        }
    }
    // Fails unless the sweep found more than a thousand such colours, so the cases cannot silently
    // shrink.
    ASSERT_GT(lowered, 1000);
    const int blocksWide = 61;  // the last eight pixels of a row take the row's tail path
    const int width = blocksWide * 8;
    // Rows of blocks round up: 130 colours would give three block rows, 24 pixels high, and the
    // unused blocks of the last row stay black.
    const int height = int((colours.size() + blocksWide - 1) / blocksWide) * 8;
    const std::size_t row = dvr::PaddedRowBytes(width);
    std::vector<uint8_t> picture(row * height, 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::size_t px = (i % blocksWide) * 8 + x;
                const std::size_t py = (i / blocksWide) * 8 + y;
                // Copies the colour's three bytes into all 64 pixels of block i, which sits at
                // block column i mod 61 and block row i / 61.
                std::copy(colours[i].begin(), colours[i].end(),
                          picture.begin() + py * row + px * 3);
            }
        }
    }
    CJpegEncoder encoder;
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(encoder.EncodeToMemory(width, height, picture.data(), jpeg));
    const Decoded decoded = Decode(jpeg, true);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const auto reference = ReferenceCoefficients(picture, width, height);
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(decoded.coefficients[c].size(), reference[c].size());
        for (std::size_t b = 0; b < reference[c].size() / 64; ++b) {
            for (int k = 0; k < 64; ++k) {
                ASSERT_EQ(decoded.coefficients[c][b * 64 + kNatural[k]], reference[c][b * 64 + k])
                    << "component " << c << " block " << b << " zig-zag " << k;
            }
        }
    }
}

// One encoder taking pictures of changing sizes, and coefficients in between, gives what a new
// encoder gives for each: nothing of one picture's strips, bits or DC predictions stays behind.
TEST(JpegEncoderTest, OneEncoderAcrossSizesGivesWhatNewOnesGive) {
    struct Size {
        int width, height;
    };
    // Sizes shrink to a single pixel, grow and repeat, so leftovers from a larger picture meet a
    // smaller one.
    const Size sizes[] = {{640, 480}, {1, 1}, {13, 3}, {9, 17}, {100, 60}, {640, 480}, {7, 200}};
    CJpegEncoder reused;
    for (const Size size : sizes) {
        const std::vector<uint8_t> picture = TestPicture(size.width, size.height, 11);
        std::vector<uint8_t> fresh;
        // A fresh encoder for each size gives the expected bytes to compare the reused one
        // against.
        ASSERT_TRUE(CJpegEncoder().EncodeToMemory(size.width, size.height, picture.data(), fresh));
        std::vector<uint8_t> again;
        ASSERT_TRUE(reused.EncodeToMemory(size.width, size.height, picture.data(), again));
        EXPECT_EQ(again, fresh) << size.width << "x" << size.height;
        const Decoded decoded = Decode(again, false);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.width, size.width);
        EXPECT_EQ(decoded.height, size.height);
        // Coefficients of another size through the same encoder before the next picture.
        const std::size_t count =
            std::size_t((size.height + 7) / 8) * ((size.width + 7) / 8 + 1) * 64;
        std::array<std::vector<int16_t>, 3> blocks;
        for (auto& plane : blocks) {
            plane.assign(count, 0);
            // Only the first block of each plane is nonzero, with a DC of 1000, so a DC prediction
            // left over from the previous picture would change the output.
            plane[0] = 1000;
        }
        std::vector<uint8_t> coded;
        ASSERT_TRUE(reused.EncodeCoefficients(size.width + 8, size.height, blocks, coded));
        std::vector<uint8_t> codedFresh;
        ASSERT_TRUE(
            CJpegEncoder().EncodeCoefficients(size.width + 8, size.height, blocks, codedFresh));
        EXPECT_EQ(coded, codedFresh) << size.width << "x" << size.height;
    }
}

TEST(JpegEncoderTest, PicturesDecodeCloseToTheSource) {
    struct Case {
        int width, height;
        double floorDb;
    };
    for (const Case c :
         {Case{320, 240, 31.0}, Case{640, 480, 31.0}, Case{120, 90, 28.0}, Case{101, 37, 27.0}}) {
        const std::vector<uint8_t> picture = TestPicture(c.width, c.height, 3);
        CJpegEncoder encoder;
        std::vector<uint8_t> jpeg;
        ASSERT_TRUE(encoder.EncodeToMemory(c.width, c.height, picture.data(), jpeg));
        const Decoded decoded = Decode(jpeg, false);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        // Smaller pictures get lower floors: 120x90 needs over 28 dB, and 101x37, with partial
        // blocks at the right and bottom, over 27 dB.
        EXPECT_GT(Psnr(picture, decoded), c.floorDb) << c.width << "x" << c.height;
    }
}

// Blocks that take the coder's rarer paths, each followed by another block, so a wrong end of
// block would shift everything after it.
TEST(JpegEncoderTest, EntropyCodingOfTheHardBlocksDecodesExactly) {
    std::vector<std::array<int16_t, 64>> blocks;
    std::array<int16_t, 64> lastNonZero{};
    lastNonZero[0] = 5;
    lastNonZero[63] = -3;  // no end-of-block code may follow
    blocks.push_back(lastNonZero);
    std::array<int16_t, 64> longRun{};
    longRun[0] = -40;
    longRun[1] = 1;
    longRun[42] = 7;  // 40 zeros before it: two zero runs of 16, then run 8
    blocks.push_back(longRun);
    std::array<int16_t, 64> extremes{};
    extremes[0] = 1023;  // the DC difference to the previous block spans 11 bits
    for (int k = 1; k < 64; ++k) {
        extremes[k] = int16_t(k % 2 ? 1023 : -1023);
    }
    blocks.push_back(extremes);
    std::array<int16_t, 64> minimum{};
    minimum[0] = -1024;
    minimum[16] = -1;
    blocks.push_back(minimum);
    blocks.push_back(std::array<int16_t, 64>{});  // DC only, all AC zero
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(-60, 60);
    for (int i = 0; i < 3; ++i) {
        std::array<int16_t, 64> noisy{};
        for (int16_t& v : noisy) {
            v = int16_t(value(random));
        }
        blocks.push_back(noisy);
    }

    // One block row with one block per test block: eight blocks make 64 pixels across and 8 high.
    const int width = int(blocks.size()) * 8;
    std::array<std::vector<int16_t>, 3> planes;
    for (int c = 0; c < 3; ++c) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // Each component gets the blocks in another order, so all meet every predecessor.
            const auto& block = blocks[(b + c) % blocks.size()];
            // Blocks go to EncodeCoefficients in zig-zag order, which is why the check below reads
            // each decoded natural-order block at kNatural[k].
            planes[c].insert(planes[c].end(), block.begin(), block.end());
        }
    }
    CJpegEncoder encoder;
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(encoder.EncodeCoefficients(width, 8, planes, jpeg));
    const Decoded decoded = Decode(jpeg, true);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    for (int c = 0; c < 3; ++c) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            for (int k = 0; k < 64; ++k) {
                ASSERT_EQ(decoded.coefficients[c][b * 64 + kNatural[k]], planes[c][b * 64 + k])
                    << "component " << c << " block " << b << " zig-zag " << k;
            }
        }
    }
    std::vector<uint8_t> scan;
    Segments(jpeg, scan);
    int stuffed = 0;
    // Counts the stuffed 0xFF 0x00 pairs in the scan. The last byte is left out because no pair
    // can start there.
    for (std::size_t i = 0; i + 1 < scan.size(); ++i) {
        if (scan[i] == 0xFF) {
            EXPECT_EQ(scan[i + 1], 0x00);
            ++stuffed;
        }
    }
    EXPECT_GT(stuffed, 0);  // the extremes make 0xFF bytes
}

// A refused SetImage returns 0 and keeps the image set before it, as the unchanged 20x10 size
// shows afterwards.
TEST(JpegEncoderTest, BadInputIsRefusedAndTheKeptImageStays) {
    const std::vector<uint8_t> picture(dvr::PaddedRowBytes(20) * 10, 0x80);
    CJpegEncoder encoder;
    testing_support::TempDir dir;
    EXPECT_EQ(encoder.SaveFile(dir.file("none.jpg")), 0);  // nothing kept yet
    const platform::BITMAPINFOHEADER good = platform::Bgr24Header(20, 10);
    ASSERT_EQ(encoder.SetImage(good, picture.data(), picture.size()), 1);

    struct Case {
        int width, height, bits;
        std::size_t bytes;
    };
    // Each of these is refused: zero width, zero or negative height, a width of 65,536 even with
    // enough bytes, 32 bits per pixel, and one byte less than ten padded 60-byte rows.
    for (const Case c : {Case{0, 10, 24, 1000}, Case{20, 0, 24, 1000}, Case{20, -10, 24, 1000},
                         Case{65536, 1, 24, 65536 * 3}, Case{20, 10, 32, 1000},
                         Case{20, 10, 24, dvr::PaddedRowBytes(20) * 10 - 1}}) {
        platform::BITMAPINFOHEADER header = platform::Bgr24Header(c.width, c.height);
        header.biBitCount = uint16_t(c.bits);
        std::vector<uint8_t> bytes(c.bytes, 0);
        EXPECT_EQ(encoder.SetImage(header, bytes.data(), bytes.size()), 0)
            << c.width << "x" << c.height << "/" << c.bits << "/" << c.bytes;
    }
    // Null pixels are refused even with the 600 bytes a 20x10 bitmap needs.
    EXPECT_EQ(encoder.SetImage(good, nullptr, 600), 0);
    int width = 0, height = 0;
    encoder.GetImageSize(width, height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);

    // A folder that does not exist makes SaveFile return 0. A plain path returns 1 and writes
    // exactly what EncodeKeptImage returns.
    EXPECT_EQ(encoder.SaveFile(dir.file("missing/folder/x.jpg")), 0);
    ASSERT_EQ(encoder.SaveFile(dir.file("still.jpg")), 1);
    const std::string written = testing_support::ReadFileBytes(dir.file("still.jpg"));
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), encoder.EncodeKeptImage());
    std::vector<uint8_t> out{1, 2, 3};
    // A refused EncodeToMemory leaves the output empty rather than keeping its old bytes.
    EXPECT_FALSE(encoder.EncodeToMemory(70000, 1, picture.data(), out));
    EXPECT_TRUE(out.empty());
}

TEST(JpegEncoderTest, KeptBitmapIsWrittenTopDown) {
    // A bottom-up bitmap whose bottom half is black and top half white.
    const int width = 16, height = 16;
    // Stored rows from the middle to the last are white. In a bottom-up bitmap the last stored row
    // is the topmost, so the picture's top half is white.
    std::vector<uint8_t> bottomUp(dvr::PaddedRowBytes(width) * height, 0);
    for (int row = height / 2; row < height; ++row) {
        std::fill_n(bottomUp.begin() + long(row * dvr::PaddedRowBytes(width)), width * 3, 255);
    }
    CJpegEncoder encoder;
    ASSERT_EQ(
        encoder.SetImage(platform::Bgr24Header(width, height), bottomUp.data(), bottomUp.size()),
        1);
    for (int round = 0; round < 2; ++round) {  // saving leaves the kept image as it was
        const Decoded decoded = Decode(encoder.EncodeKeptImage(), false);
        ASSERT_TRUE(decoded.ok);
        // Decoded rows are top-down, so row 1 must be near white and row 14 near black; only the
        // red channel is read.
        EXPECT_GT(decoded.rgb[(1 * width + 3) * 3], 200);  // top row: white
        EXPECT_LT(decoded.rgb[(14 * width + 3) * 3], 50);  // bottom row: black
    }
}

// Each thread owns its encoder and encodes its picture five times. The results must equal those
// encoded one after another beforehand.
TEST(JpegEncoderTest, EncodersOnSeveralThreadsGiveWhatOneGivesAlone) {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> alone(4);
    for (unsigned i = 0; i < 4; ++i) {
        pictures.push_back(TestPicture(160, 120, 20 + i));
        CJpegEncoder encoder;
        encoder.EncodeToMemory(160, 120, pictures[i].data(), alone[i]);
    }
    std::vector<std::vector<uint8_t>> together(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            CJpegEncoder encoder;
            for (int round = 0; round < 5; ++round) {
                encoder.EncodeToMemory(160, 120, pictures[i].data(), together[i]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(together, alone);
}

}  // namespace
