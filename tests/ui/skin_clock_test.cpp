// The segment clock's proportions, cell positions, segment lines and colours.
#include <gtest/gtest.h>

#include <QImage>

#include "dvr/shell/digital_clock.h"

namespace dvr {
namespace {

// Each case pairs a height with the expected t and w: 40 gives 2 and 14, 100 gives 6 and 35;
// heights 1 and 0 still give 1 and 1, so neither metric drops to zero.
TEST(DigitalClock, MetricsFollowTheHeightAndNeverVanish) {
    struct Case {
        int height, t, w;
    };
    for (const Case c : {Case{40, 2, 14}, Case{34, 2, 11}, Case{100, 6, 35}, Case{10, 1, 3},
                         Case{1, 1, 1}, Case{0, 1, 1}}) {
        const ClockMetrics m = ClockMetricsForHeight(c.height);
        EXPECT_EQ(m.t, c.t) << c.height;
        EXPECT_EQ(m.w, c.w) << c.height;
    }
}

TEST(DigitalClock, ColonCellsStandCloserThanDigitCells) {
    const ClockMetrics m = ClockMetricsForHeight(40);  // t 2, w 14
    // Digit after digit: w + 4t = 22; colon: t + w = 16; digit after a colon: w + 1 = 15.
    EXPECT_EQ(ClockCellPositions("12:34:56", m),
              (std::vector<int>{0, 22, 38, 53, 75, 91, 106, 128}));
    // A character without a glyph keeps the usual width.
    EXPECT_EQ(ClockCellPositions("1x2", m), (std::vector<int>{0, 22, 44}));
    // An empty text yields no cell positions.
    EXPECT_TRUE(ClockCellPositions("", m).empty());
}

TEST(DigitalClock, GlyphMasks) {
    // From the segment lines below, bit 0x80 is the top, 0x40 upper right, 0x20 lower right, 0x10
    // bottom, 0x08 lower left, 0x04 upper left and 0x02 middle, so 0xFE lights all seven for '8'.
    EXPECT_EQ(GlyphMask('8'), 0xFEu);
    EXPECT_EQ(GlyphMask('0'), 0xFCu);
    EXPECT_EQ(GlyphMask('1'), 0x60u);  // upper and lower right
    EXPECT_EQ(GlyphMask('7'), 0xE0u);
    EXPECT_EQ(GlyphMask('-'), 0x02u);  // middle only
    EXPECT_EQ(GlyphMask('x'), 0u);
    // One line per lit bit: seven for '8', none for a character without a glyph.
    EXPECT_EQ(GlyphLines('8', 0, ClockMetricsForHeight(40)).size(), 7u);
    EXPECT_TRUE(GlyphLines('x', 0, ClockMetricsForHeight(40)).empty());
}

TEST(DigitalClock, SegmentLinesOfACell) {
    const ClockMetrics m = ClockMetricsForHeight(40);
    // For a cell at x 10 with t 2 and w 14, horizontals run from x+4 to x+14 at heights 2, 20 and
    // 36, and verticals stand at x+2 and x+16.
    const int x = 10;
    struct Case {
        unsigned bit;
        QLine line;
    };
    const Case cases[] = {
        {0x80, QLine(14, 2, 24, 2)},   {0x40, QLine(26, 4, 26, 18)},  {0x20, QLine(26, 22, 26, 34)},
        {0x10, QLine(14, 36, 24, 36)}, {0x08, QLine(12, 22, 12, 34)}, {0x04, QLine(12, 4, 12, 18)},
        {0x02, QLine(14, 20, 24, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SegmentLine(c.bit, x, m), c.line) << std::hex << c.bit;
    }
    // The point is one short line on the bottom row; the colon is two short lines at heights 14
    // and 30.
    EXPECT_EQ(GlyphLines('.', x, m), (std::vector<QLine>{QLine(14, 36, 17, 36)}));
    EXPECT_EQ(GlyphLines(':', x, m),
              (std::vector<QLine>{QLine(18, 14, 21, 14), QLine(18, 30, 21, 30)}));
}

// Colours are given as 0xBBGGRR, so 0x0000FF paints red and 0xFF0000 blue; for '1' the right
// segment is lit while the unlit top one shows the dim colour, and the empty corner stays black.
TEST(DigitalClock, PaintsLitSegmentsOverDimOnes) {
    CDigitalClock clock;
    clock.resize(60, 40);
    clock.SetSegmentColor(0x0000FF);     // red
    clock.SetDimSegmentColor(0xFF0000);  // blue
    clock.SetText("1");
    const QPoint topSegment(9, 2);      // middle of segment a of the first cell
    const QPoint rightSegment(16, 11);  // middle of segment b
    QImage image = clock.grab().toImage();
    EXPECT_EQ(image.pixelColor(rightSegment), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(topSegment), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(40, 38), QColor(0, 0, 0));
    EXPECT_EQ(clock.Metrics().w, 14);

    // With dim segments off, an unlit segment shows the black background.
    clock.SetDrawDimSegments(false);
    image = clock.grab().toImage();
    EXPECT_EQ(image.pixelColor(topSegment), QColor(0, 0, 0));
}

TEST(DigitalClock, DimColourIsAThirdOfTheLitOneUnlessGiven) {
    // Each channel is divided by three and truncated: 255 gives 85 and 100 gives 33.
    EXPECT_EQ(DimOf(QColor(255, 255, 255)), QColor(85, 85, 85));
    EXPECT_EQ(DimOf(QColor(0, 255, 100)), QColor(0, 85, 33));
    CDigitalClock clock;
    // The default lit colour is green, so its dim colour is a third of 255 in green only.
    EXPECT_EQ(clock.DimSegmentColor(), QColor(0, 85, 0));  // default green
    clock.SetSegmentColor(0xFFFFFF);
    clock.SetDimSegmentColor(0x323232);
    EXPECT_EQ(clock.SegmentColor(), QColor(255, 255, 255));
    EXPECT_EQ(clock.DimSegmentColor(), QColor(50, 50, 50));
}

TEST(DigitalClock, SetTimeFormatsTheTextAndTheTimeStamp) {
    std::tm now{};
    // tm_year counts from 1900 and tm_mon from zero, so these fields are the fourth of June 2024;
    // the time stamp writes the month one-based as 06/04.
    now.tm_year = 124;
    now.tm_mon = 5;
    now.tm_mday = 4;
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 3;
    CDigitalClock clock;
    clock.SetTime("%H:%M:%S", now);
    EXPECT_EQ(clock.Text(), "09:05:03");
    EXPECT_EQ(clock.TimeStamp(), " [06/04 09:05:03]");
}

}  // namespace
}  // namespace dvr
