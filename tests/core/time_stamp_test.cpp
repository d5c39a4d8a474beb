#include "dvr/video/time_stamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using dvr::CMotionDetector;
using dvr::DrawSegmentDigit;
using dvr::StampTime;

// A bottom-up frame of one scale, addressed by column and buffer row, filled with values that
// are never the stamp's grey so every drawn pixel shows.
struct TestFrame {
    explicit TestFrame(int s) : scale(s), bytes(std::size_t(320 * s) * (240 * s) * 3) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = uint8_t(i % 101);
        }
    }
    int width() const { return 320 * scale; }
    int height() const { return 240 * scale; }
    std::size_t At(int col, int row) const { return (std::size_t(row) * width() + col) * 3; }
    bool Lit(int col, int row) const {
        const std::size_t at = At(col, row);
        return bytes[at] == 0x7D && bytes[at + 1] == 0x7D && bytes[at + 2] == 0x7D;
    }
    bool Changed(int col, int row) const {
        const std::size_t at = At(col, row);
        for (int k = 0; k < 3; ++k) {
            if (bytes[at + k] != uint8_t((at + k) % 101)) {
                return true;
            }
        }
        return false;
    }

    int scale;
    std::vector<uint8_t> bytes;
};

// One probe pixel per segment, in cell units (column, row from the bottom), each inside its
// own segment only; i and j sit where the separator's dots and the bar of the one overlap.
const std::map<char, std::pair<int, int>> kProbes = {
    {'a', {3, 10}},  // top bar
    {'b', {7, 8}},   // upper right
    {'c', {7, 3}},   // lower right
    {'d', {3, 1}},   // bottom bar
    {'e', {0, 3}},   // lower left
    {'f', {0, 8}},   // upper left
    {'g', {3, 5}},   // middle bar
    {'h', {5, 7}},   // bar of the one, between the dots
    {'i', {4, 8}},   // upper dot
    {'j', {4, 3}},   // lower dot
};

// Which probes a glyph lights, as a 7-segment display draws it. ' ' is an empty cell.
const std::map<char, std::string> kLitProbes = {
    {'0', "abcdef"}, {'1', "hij"}, {'2', "abdeg"},   {'3', "abcdg"},  {'4', "bcfg"}, {'5', "acdfg"},
    {'6', "acdefg"}, {'7', "abc"}, {'8', "abcdefg"}, {'9', "abcdfg"}, {':', "ij"},   {' ', ""},
};

// The probes lit in the cell whose left column is x; each probe checks its whole s x s block.
std::string LitProbes(const TestFrame& frame, int x) {
    const int s = frame.scale;
    std::string lit;
    for (const auto& [name, at] : kProbes) {
        bool all = true;
        for (int dy = 0; dy < s; ++dy) {
            for (int dx = 0; dx < s; ++dx) {
                all = all && frame.Lit(x + at.first * s + dx, at.second * s + dy);
            }
        }
        lit += all ? std::string(1, name) : "";
    }
    return lit;
}

// The cell read back in cell units, top row first: '#' drawn, '.' untouched, '?' a block
// that is neither (a scale fault).
std::vector<std::string> Render(const TestFrame& frame, int x) {
    const int s = frame.scale;
    std::vector<std::string> rows;
    for (int row = 11; row >= 0; --row) {
        std::string line;
        for (int col = 0; col < 8; ++col) {
            int lit = 0;
            for (int dy = 0; dy < s; ++dy) {
                for (int dx = 0; dx < s; ++dx) {
                    lit += frame.Lit(x + col * s + dx, row * s + dy) ? 1 : 0;
                }
            }
            line += lit == s * s ? '#' : lit == 0 ? '.' : '?';
        }
        rows.push_back(line);
    }
    return rows;
}

int GlyphValue(char c) {
    return c == ':' ? dvr::kSeparatorGlyph : c - '0';
}

class TimeStampTest : public ::testing::Test {
protected:
    void SetUp() override { tables.Init(); }
    CMotionDetector tables;
};

TEST_F(TimeStampTest, EachGlyphLightsItsSegments) {
    for (int scale : {1, 2}) {
        for (const auto& [glyph, expected] : kLitProbes) {
            if (glyph == ' ') {
                continue;
            }
            SCOPED_TRACE(std::string("scale ") + std::to_string(scale) + " glyph " + glyph);
            TestFrame frame(scale);
            const int x = 40 * scale;
            ASSERT_TRUE(DrawSegmentDigit(frame.bytes, GlyphValue(glyph), x, scale, tables));
            EXPECT_EQ(LitProbes(frame, x), expected);
        }
    }
}

TEST_F(TimeStampTest, SegmentsHaveTheirExactExtent) {
    const std::vector<std::string> eight = {
        "........", "########", "########", "##....##", "##....##", "########",
        "########", "##....##", "##....##", "########", "########", "........",
    };
    const std::vector<std::string> one = {
        "........", "....##..", "....##..", "....##..", "....##..", "....##..",
        "....##..", "....##..", "....##..", "....##..", "....##..", "........",
    };
    const std::vector<std::string> separator = {
        "........", "........", "....##..", "....##..", "........", "........",
        "........", "....##..", "....##..", "........", "........", "........",
    };
    const struct {
        int value;
        const std::vector<std::string>& art;
    } cases[] = {{8, eight}, {1, one}, {dvr::kSeparatorGlyph, separator}};
    for (int scale : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " value " + std::to_string(c.value));
            TestFrame frame(scale);
            // The last cell that fits, so a segment one column too wide would not.
            const int x = (320 - 8) * scale;
            ASSERT_TRUE(DrawSegmentDigit(frame.bytes, c.value, x, scale, tables));
            EXPECT_EQ(Render(frame, x), c.art);
        }
    }
}

TEST_F(TimeStampTest, OtherValuesDrawNothing) {
    TestFrame frame(1);
    for (int value : {-1, 10, 99, 101}) {
        EXPECT_TRUE(DrawSegmentDigit(frame.bytes, value, 0, 1, tables)) << value;
    }
    EXPECT_EQ(frame.bytes, TestFrame(1).bytes);
}

// 5 January 2026, 13:48:27: a one-digit month and day get their leading zero.
TEST_F(TimeStampTest, StampShowsTheTimeInItsCellsAndNothingElse) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* shown;  // one character per cell
    };
    const Case cases[] = {{2026, 1, 5, 13, 48, 27, "01 05 2026 13:48:27"},
                          {2026, 12, 31, 23, 59, 59, "12 31 2026 23:59:59"},
                          {2027, 1, 1, 0, 0, 0, "01 01 2027 00:00:00"}};
    for (const Case& c : cases)
        for (int scale : {1, 2}) {
            std::tm when{};
            when.tm_year = c.year - 1900;
            when.tm_mon = c.month - 1;
            when.tm_mday = c.day;
            when.tm_hour = c.hour;
            when.tm_min = c.minute;
            when.tm_sec = c.second;
            const std::string shown = c.shown;
            SCOPED_TRACE(shown + " scale " + std::to_string(scale));
            TestFrame frame(scale);
            ASSERT_TRUE(StampTime(frame.bytes, scale, when, tables));

            for (std::size_t cell = 0; cell < shown.size(); ++cell) {
                SCOPED_TRACE("cell " + std::to_string(cell));
                EXPECT_EQ(LitProbes(frame, (148 + 9 * int(cell)) * scale),
                          kLitProbes.at(shown[cell]));
            }
            // Columns 148 to 317 and rows 1 to 10 at scale 1, doubled at scale 2: every changed
            // pixel lies there and is grey, and the digits reach each edge.
            const int left = 148 * scale, right = 318 * scale, bottom = scale, top = 11 * scale;
            int outside = 0, notGrey = 0;
            int minCol = frame.width(), maxCol = -1, minRow = frame.height(), maxRow = -1;
            for (int row = 0; row < frame.height(); ++row) {
                for (int col = 0; col < frame.width(); ++col) {
                    if (!frame.Changed(col, row)) {
                        continue;
                    }
                    outside += (col < left || col >= right || row < bottom || row >= top) ? 1 : 0;
                    notGrey += frame.Lit(col, row) ? 0 : 1;
                    minCol = std::min(minCol, col);
                    maxCol = std::max(maxCol, col);
                    minRow = std::min(minRow, row);
                    maxRow = std::max(maxRow, row);
                }
            }
            EXPECT_EQ(outside, 0);
            EXPECT_EQ(notGrey, 0);
            // A leading "1" lights only its centre bar, four cells' columns in.
            EXPECT_EQ(minCol, shown[0] == '1' ? left + 4 * scale : left);
            EXPECT_EQ(maxCol, right - 1);
            EXPECT_EQ(minRow, bottom);
            EXPECT_EQ(maxRow, top - 1);
            // The empty cells between date parts stay untouched.
            for (int cell : {2, 5, 10}) {
                for (int row = 0; row < 12 * scale; ++row) {
                    for (int col = 0; col < 9 * scale; ++col) {
                        ASSERT_FALSE(frame.Changed((148 + 9 * cell) * scale + col, row)) << cell;
                    }
                }
            }
        }
}

TEST_F(TimeStampTest, BadFramesAndCellsAreRefusedUntouched) {
    CMotionDetector notBuilt;
    const std::tm when{};
    const struct {
        const char* what;
        std::size_t bytes;
        int scale;
        int x;
        const CMotionDetector& detector;
    } cases[] = {
        {"small frame at scale 2", 230'400, 2, 0, tables},
        {"large frame at scale 1", 921'600, 1, 0, tables},
        {"one byte over", 230'401, 1, 0, tables},
        {"no frame", 0, 1, 0, tables},
        {"scale 0", 230'400, 0, 0, tables},
        {"scale 3", 230'400, 3, 0, tables},
        {"tables not built", 230'400, 1, 0, notBuilt},
        {"cell left of the frame", 230'400, 1, -1, tables},
        {"cell past the right edge", 230'400, 1, 313, tables},
        {"cell past the right edge at scale 2", 921'600, 2, 625, tables},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> frame(c.bytes, 0x11);
        EXPECT_FALSE(DrawSegmentDigit(frame, 8, c.x, c.scale, c.detector));
        if (c.x == 0) {
            EXPECT_FALSE(StampTime(frame, c.scale, when, c.detector));
        }
        EXPECT_EQ(frame, std::vector<uint8_t>(c.bytes, 0x11));
    }
}

}  // namespace
