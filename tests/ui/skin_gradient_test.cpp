// Gradient bands: their colours, their count, and that together they paint every pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dvr/shell/gradient_fill.h"

namespace dvr {
namespace {

// Bands must follow each other without gap or overlap and end at the length.
void ExpectCovers(const std::vector<GradientBand>& bands, int start, int length) {
    // next holds where the following band must begin. It starts at the caller's offset, so a list
    // that begins late or skips a pixel fails the first check.
    int next = start;
    for (const GradientBand& band : bands) {
        EXPECT_EQ(band.start, next);
        // An empty band would pass the start check while painting nothing, so each band must be at
        // least one pixel long.
        EXPECT_GT(band.length, 0);
        next = band.start + band.length;
    }
    // After the loop, next is one past the last painted pixel: with start 5 and length 100 it must
    // be 105. An empty list leaves next at start, which passes only for a length of 0.
    EXPECT_EQ(next, start + length);
}

TEST(GradientFill, BandsCoverEveryPixelWhateverTheRemainder) {
    struct Case {
        QColor from, to;
        int length, maxBands;
        // The expected count is bounded by the pixel count and by maxBands, and drops to 1 when
        // both colours are equal.
        size_t bands;
    };
    const Case cases[] = {
        {QColor(0, 0, 0), QColor(3, 0, 0), 100, 256, 3},              // 100 / 3 leaves one
        {QColor(100, 100, 255), QColor(255, 255, 255), 50, 256, 50},  // capped by the pixels
        {QColor(0, 0, 0), QColor(255, 255, 255), 1000, 256, 255},
        {QColor(0, 0, 0), QColor(255, 0, 0), 1000, 7, 7},  // capped by the maximum
        {QColor(255, 0, 0), QColor(0, 0, 0), 97, 256, 97},
        {QColor(10, 20, 30), QColor(10, 20, 30), 77, 256, 1},  // equal colours: one band
    };
    for (const Case& c : cases) {
        // Every case starts at 5 rather than 0, so a builder that ignored the start offset would
        // fail ExpectCovers.
        const auto bands = BuildBands(c.from, c.to, 5, c.length, c.maxBands);
        EXPECT_EQ(bands.size(), c.bands) << c.length;
        ExpectCovers(bands, 5, c.length);
    }
    // A zero length gives no bands at all, not a single empty one.
    EXPECT_TRUE(BuildBands(Qt::black, Qt::white, 0, 0, 256).empty());
}

TEST(GradientFill, BandColoursStepFromTheStartTowardTheEnd) {
    // The largest channel difference is 8, so 40 pixels split into eight bands of 5. Band i takes
    // the start plus each difference times i/8.
    const auto rising = BuildBands(QColor(0, 0, 0), QColor(4, 8, 2), 0, 40, 256);
    ASSERT_EQ(rising.size(), 8u);
    EXPECT_EQ(rising[0].colour, QColor(0, 0, 0));
    EXPECT_EQ(rising[3].colour, QColor(1, 3, 0));  // 4*3/8, 8*3/8, 2*3/8 truncated
    // The last band gets 4*7/8=3, 8*7/8=7 and 2*7/8=1 after truncation, so it stops short of the
    // end colour.
    EXPECT_EQ(rising[7].colour, QColor(3, 7, 1));
    const auto falling = BuildBands(QColor(255, 255, 255), QColor(0, 0, 0), 0, 300, 256);
    // A channel difference of 255 limits the count to 255 bands, each one level apart, so band 1
    // is 254.
    ASSERT_EQ(falling.size(), 255u);
    EXPECT_EQ(falling[1].colour, QColor(254, 254, 254));
}

TEST(GradientFill, StopsSplitTheLengthAndTheLastEndsAtTheEnd) {
    // The first boundary falls at 50, but the last is forced to the full 101 rather than the 100
    // the stops add up to.
    EXPECT_EQ(SplitByStops(101, {50, 50}), (std::vector<int>{50, 101}));
    CGradientFill fill;
    fill.SetColors({Qt::red, Qt::green, Qt::blue, Qt::white});
    // Four colours give three stops, one per pair of neighbouring colours.
    ASSERT_EQ(fill.Stops().size(), 3u);
    EXPECT_EQ(SplitByStops(100, fill.Stops()).back(), 100);
    // Even when the stops add up to more than the length, the last boundary is still the length
    // itself.
    EXPECT_EQ(SplitByStops(7, {10, 10}), (std::vector<int>{0, 7}));
}

TEST(GradientFill, DrawLeavesNoPixelUnpainted) {
    CGradientFill fill;
    fill.SetColorRefs({0xFF6464, 0xFF6464, 0xFFFFFF});
    const QColor sentinel(255, 0, 255);
    // Odd and thin sizes leave remainders when the length is split between stops and bands, which
    // is where a gap would show.
    for (const QSize size : {QSize(150, 100), QSize(151, 97), QSize(3, 301), QSize(640, 7)}) {
        for (const Qt::Orientation axis : {Qt::Vertical, Qt::Horizontal}) {
            QImage image(size, QImage::Format_RGB32);
            // The image starts in a colour the gradient never uses, so any pixel still equal to it
            // after Draw was never painted.
            image.fill(sentinel);
            QPainter painter(&image);
            fill.Draw(painter, image.rect(), axis);
            // The painter is ended before any pixel is read so that its drawing has reached the
            // image.
            painter.end();
            int unpainted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    unpainted += image.pixelColor(x, y) == sentinel;
                }
            }
            EXPECT_EQ(unpainted, 0) << size.width() << "x" << size.height() << " axis " << axis;
        }
    }
    // The first stop joins two equal colours: one solid band over the first half.
    const auto bands = fill.Bands(100);
    // Three colours over 100 pixels give each stop 50 pixels. Equal colours collapse into a single
    // band covering all 50.
    EXPECT_EQ(bands.front().length, 50);
    // 0xFF6464 is read with red in the low byte, as this expected colour shows.
    EXPECT_EQ(bands.front().colour, QColor(100, 100, 255));
    // The second stop runs red from 100 to 255 over 50 bands. The last, band 49, gets 100 +
    // 155*49/50 = 100 + 151 = 251 with integer division.
    EXPECT_EQ(bands.back().colour.red(), 100 + 155 * (50 - 1) / 50);
}

}  // namespace
}  // namespace dvr
