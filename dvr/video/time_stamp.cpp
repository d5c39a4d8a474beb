#include "dvr/video/time_stamp.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "dvr/video/frame_format.h"

namespace dvr {
namespace {

constexpr int kCellWidth = 8;      // in units of the scale
constexpr int kStampLeft = 148;    // in units of the scale
constexpr int kCellPitch = 9;      // in units of the scale
constexpr int kSeparatorBit = 10;  // glyph bit of kSeparatorGlyph; digits use bits 0-9

constexpr uint16_t Glyphs(std::initializer_list<int> values) {
    uint16_t bits = 0;
    for (int v : values) {
        bits |= uint16_t(1u << (v == kSeparatorGlyph ? kSeparatorBit : v));
    }
    return bits;
}

// A rectangle of a cell in units of the scale, relative to the cell's left column and buffer
// row 0, half-open, and the glyphs that light it.
struct Segment {
    int left, right, bottom, top;
    uint16_t glyphs;
};

constexpr std::array<Segment, 10> kSegments{{
    {0, 8, 9, 11, Glyphs({0, 2, 3, 5, 6, 7, 8, 9})},  // top bar
    {0, 8, 5, 7, Glyphs({2, 3, 4, 5, 6, 8, 9})},      // middle bar
    {0, 8, 1, 3, Glyphs({0, 2, 3, 5, 6, 8, 9})},      // bottom bar
    {0, 2, 6, 11, Glyphs({0, 4, 5, 6, 8, 9})},        // upper left
    {6, 8, 6, 11, Glyphs({0, 2, 3, 4, 7, 8, 9})},     // upper right
    {0, 2, 1, 7, Glyphs({0, 2, 6, 8})},               // lower left
    {6, 8, 1, 7, Glyphs({0, 3, 4, 5, 6, 7, 8, 9})},   // lower right
    {4, 6, 1, 11, Glyphs({1})},                       // the one: a centred bar
    {4, 6, 8, 10, Glyphs({kSeparatorGlyph})},         // upper dot
    {4, 6, 3, 5, Glyphs({kSeparatorGlyph})},          // lower dot
}};

// The cells that hold glyphs; 2, 5 and 10 stay empty to part month, day, year and the time.
constexpr int kStampCells = 16;
constexpr std::array<int, kStampCells> kCellIndex{0,  1,  3,  4,  6,  7,  8,  9,
                                                  11, 12, 13, 14, 15, 16, 17, 18};

bool CheckCell(std::span<const uint8_t> frame, int x, int scale, const CMotionDetector& tables) {
    if (!IsFrameOfScale(frame, scale) || (scale == 1 && !tables.IsInitialised())) {
        return false;
    }
    return x >= 0 && x <= kSmallWidth * scale - kCellWidth * scale;
}

void PaintSegments(std::span<uint8_t> frame, int value, int x, int scale,
                   const CMotionDetector& tables) {
    int bit = -1;
    if (value >= 0 && value <= 9) {
        bit = value;
    } else if (value == kSeparatorGlyph) {
        bit = kSeparatorBit;
    } else {
        return;
    }
    const std::span<const int> offsets = tables.PixelOffsets();
    const int rowBytes = kSmallWidth * 3 * scale;
    for (const Segment& segment : kSegments) {
        if ((segment.glyphs & (1u << bit)) == 0) {
            continue;
        }
        for (int row = segment.bottom * scale; row < segment.top * scale; ++row) {
            for (int col = x + segment.left * scale; col < x + segment.right * scale; ++col) {
                const std::size_t at = scale == 1
                                           ? std::size_t(offsets[row * kSmallWidth + col])
                                           : std::size_t(row) * rowBytes + std::size_t(col) * 3;
                frame[at] = frame[at + 1] = frame[at + 2] = kStampGrey;
            }
        }
    }
}

// The two low decimal digits of a field, after keeping it in 0-99 so a stray value still
// gives two digits.
void PutTwo(std::array<int, kStampCells>& digits, int& n, int value) {
    value = std::clamp(value, 0, 99);
    digits[n++] = value / 10;
    digits[n++] = value % 10;
}

}  // namespace

bool IsFrameOfScale(std::span<const uint8_t> frame, int scale) {
    return (scale == 1 && frame.size() == kSmallFrameBytes) ||
           (scale == 2 && frame.size() == kLargeFrameBytes);
}

bool DrawSegmentDigit(std::span<uint8_t> frame, int value, int x, int scale,
                      const CMotionDetector& tables) {
    if (!CheckCell(frame, x, scale, tables)) {
        return false;
    }
    PaintSegments(frame, value, x, scale, tables);
    return true;
}

bool StampTime(std::span<uint8_t> frame, int scale, const std::tm& local,
               const CMotionDetector& tables) {
    // The rightmost cell is the last to fit; checking it covers every cell.
    if (!CheckCell(frame, (kStampLeft + kCellIndex.back() * kCellPitch) * scale, scale, tables)) {
        return false;
    }
    std::array<int, kStampCells> glyphs{};
    int n = 0;
    PutTwo(glyphs, n, local.tm_mon + 1);
    PutTwo(glyphs, n, local.tm_mday);
    const int year = std::clamp(local.tm_year + 1900, 0, 9999);
    PutTwo(glyphs, n, year / 100);
    PutTwo(glyphs, n, year % 100);
    PutTwo(glyphs, n, local.tm_hour);
    glyphs[n++] = kSeparatorGlyph;
    PutTwo(glyphs, n, local.tm_min);
    glyphs[n++] = kSeparatorGlyph;
    PutTwo(glyphs, n, local.tm_sec);
    for (int i = 0; i < kStampCells; ++i) {
        PaintSegments(frame, glyphs[i], (kStampLeft + kCellIndex[i] * kCellPitch) * scale, scale,
                      tables);
    }
    return true;
}

}  // namespace dvr
