/*
 * Checks two ways a padded BGR frame is shrunk. ZoomFrame resamples by any factor up to one with
 * bilinear weights, and HalveFrame turns a 640x480 frame into 320x240 using the offset tables a
 * CMotionDetector builds in Init. A gradient whose bytes encode their own column and row lets each
 * probe predict an exact value. The tests also hold that a repeated call of one size keeps the
 * output vector's storage and that refused input leaves the output untouched. HalveFrame's vector
 * and portable paths must agree byte for byte.
 */
#include "dvr/video/frame_resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "dvr/video/frame_format.h"

namespace {

using dvr::CMotionDetector;
using dvr::HalveFrame;
using dvr::PaddedRowBytes;
using dvr::ZoomFrame;

// A gradient whose bytes tell where they came from: blue is the column, green twice the row
// and red the row, each modulo 256, so a probe near the origin sees linear ramps.
std::vector<uint8_t> Gradient(int width, int height) {
    // PaddedRowBytes rounds each row up to a multiple of four bytes, so 10 pixels take 30 bytes
    // stored in 32. The 0xEE filler differs from the zero the output padding is expected to hold.
    const std::size_t stride = PaddedRowBytes(width);
    std::vector<uint8_t> frame(stride * height, 0xEE);  // padding keeps a visible value
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame.data() + y * stride + x * 3;
            // Blue wraps at column 256 and green at row 128, so probes beyond them read wrapped
            // values: in the last-pixel case, column 319 gives 63 and green 478 gives 222.
            p[0] = uint8_t(x);
            p[1] = uint8_t(2 * y);
            p[2] = uint8_t(y);
        }
    }
    return frame;
}

struct Probe {
    int col, row;
    uint8_t blue, green, red;
};

// For 0.375, output (1,1) lies at source 2.67 in both directions. Blue and red truncate to 2, and
// green, 2 × 2.67 = 5.33, truncates to 5.
TEST(FrameResampleTest, ZoomGivesTheSizesAndBilinearValues) {
    // Values are the ramps at (col / factor, row / factor), truncated: 0.75 puts output
    // column 2 at source column 2.67, which must give 2, not 3.
    const struct {
        int width, height;
        float factor;
        int outWidth, outHeight;
        std::vector<Probe> probes;
    } cases[] = {
        {640, 480, 0.5f, 320, 240, {{0, 0, 0, 0, 0}, {3, 5, 6, 20, 10}, {100, 100, 200, 144, 200}}},
        {640, 480, 0.375f, 240, 180, {{3, 3, 8, 16, 8}, {1, 1, 2, 5, 2}}},
        {640, 480, 0.25f, 160, 120, {{1, 2, 4, 16, 8}}},
        {640, 480, 0.1875f, 120, 90, {{3, 3, 16, 32, 16}, {1, 0, 5, 0, 0}}},
        {320, 240, 0.75f, 240, 180, {{1, 0, 1, 0, 0}, {2, 1, 2, 2, 1}, {3, 3, 4, 8, 4}}},
        {320, 240, 0.5f, 160, 120, {{7, 9, 14, 36, 18}}},
        {320, 240, 0.375f, 120, 90, {{3, 3, 8, 16, 8}, {2, 1, 5, 5, 2}}},
        {320, 240, 1.0f, 320, 240, {{319, 239, 63, 222, 239}}},  // last pixel, no neighbour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " by " +
                     std::to_string(c.factor));
        std::vector<uint8_t> out;
        ASSERT_TRUE(ZoomFrame(c.height, c.width, c.factor, Gradient(c.width, c.height), out));
        // These outputs need no row padding, because each output width times three is already a
        // multiple of four.
        ASSERT_EQ(out.size(), std::size_t(c.outWidth) * c.outHeight * 3);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE("at " + std::to_string(p.col) + "," + std::to_string(p.row));
            const uint8_t* pixel = out.data() + (p.row * c.outWidth + p.col) * 3;
            EXPECT_EQ(pixel[0], p.blue);
            EXPECT_EQ(pixel[1], p.green);
            EXPECT_EQ(pixel[2], p.red);
        }
    }
}

TEST(FrameResampleTest, ZoomKeepsRowsPaddedToFourBytes) {
    // 10 pixels make 30-byte rows stored in 32; the 5-pixel result has 15-byte rows in 16.
    std::vector<uint8_t> out;
    ASSERT_TRUE(ZoomFrame(4, 10, 0.5f, Gradient(10, 4), out));
    ASSERT_EQ(out.size(), 16u * 2);
    const uint8_t* secondRow = out.data() + 16;
    EXPECT_EQ(secondRow[4 * 3], 8);      // blue of output (4, 1) = source column 8
    EXPECT_EQ(secondRow[4 * 3 + 1], 4);  // green of source row 2
    EXPECT_EQ(secondRow[15], 0);         // padding
}

TEST(FrameResampleTest, ZoomReusesTheBufferForFramesOfOneSize) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> frame = Gradient(640, 480);
    ASSERT_TRUE(ZoomFrame(480, 640, 0.5f, frame, out));
    const uint8_t* first = out.data();
    ASSERT_TRUE(ZoomFrame(480, 640, 0.5f, frame, out));
    // The same data pointer after the second call shows the vector kept its storage instead of
    // being allocated again.
    EXPECT_EQ(out.data(), first);
}

TEST(FrameResampleTest, ZoomRefusesWhatIsNoFrame) {
    const std::vector<uint8_t> frame = Gradient(320, 240);
    const struct {
        const char* what;
        int height, width;
        float factor;
        std::size_t bytes;
    } cases[] = {
        {"one byte short", 240, 320, 0.5f, frame.size() - 1},
        {"sizes of another frame", 480, 640, 0.5f, frame.size()},
        {"zero height", 0, 320, 0.5f, 0},
        {"negative width", 240, -320, 0.5f, frame.size()},
        {"zero factor", 240, 320, 0.0f, frame.size()},
        {"negative factor", 240, 320, -0.5f, frame.size()},
        {"enlarging", 240, 320, 2.0f, frame.size()},
        {"not a number", 240, 320, std::numeric_limits<float>::quiet_NaN(), frame.size()},
        {"nothing left", 240, 320, 0.001f, frame.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Seven bytes of 0x55 make any write, shrink or clear on refusal visible.
        std::vector<uint8_t> out(7, 0x55);
        EXPECT_FALSE(ZoomFrame(c.height, c.width, c.factor, std::span(frame).first(c.bytes), out));
        EXPECT_EQ(out, std::vector<uint8_t>(7, 0x55));
    }
}

class HalveFrameTest : public ::testing::Test {
protected:
    void SetUp() override { tables.Init(); }
    CMotionDetector tables;
};

TEST_F(HalveFrameTest, TakesEveryOtherPixelKeepingRowOrder) {
    const std::vector<uint8_t> source = Gradient(640, 480);
    std::vector<uint8_t> out;
    // HalveFrame takes only a 640x480 frame: 921,600 bytes in, 230,400 out.
    ASSERT_TRUE(HalveFrame(source, tables, out));
    ASSERT_EQ(out.size(), 230'400u);
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Output pixel (x, y) must be source pixel (2x, 2y). Rows of 640 pixels need no
            // padding, so plain multiplication finds both.
            const uint8_t* from = source.data() + (2 * y * 640 + 2 * x) * 3;
            const uint8_t* to = out.data() + (y * 320 + x) * 3;
            wrong += (from[0] != to[0] || from[1] != to[1] || from[2] != to[2]) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);

    std::vector<uint8_t> zoomed;
    // Bilinear zoom at exactly one half lands on whole source pixels, so it must give the same
    // frame.
    ASSERT_TRUE(ZoomFrame(480, 640, 0.5f, source, zoomed));
    EXPECT_EQ(zoomed, out);

    const uint8_t* first = out.data();
    ASSERT_TRUE(HalveFrame(source, tables, out));
    EXPECT_EQ(out.data(), first);
}

// The vector halving gives the plain one's bytes, over the whole frame and every byte value.
TEST_F(HalveFrameTest, VectorAndPortableGiveTheSameFrame) {
    // The fixed seed keeps the random frames the same on every run, while their bytes cover every
    // value from 0 to 255.
    std::mt19937 random(11);
    for (int round = 0; round < 3; ++round) {
        std::vector<uint8_t> source(921'600);
        for (uint8_t& byte : source) {
            byte = uint8_t(random());
        }
        std::vector<uint8_t> best;
        std::vector<uint8_t> portable;
        ASSERT_TRUE(HalveFrame(source, tables, best, dvr::motion::KernelPath::Best));
        ASSERT_TRUE(HalveFrame(source, tables, portable, dvr::motion::KernelPath::Portable));
        EXPECT_EQ(best, portable);
    }
}

TEST_F(HalveFrameTest, RefusesOtherSizesAndUnbuiltTables) {
    CMotionDetector notBuilt;
    std::vector<uint8_t> out(3, 0x55);
    EXPECT_FALSE(HalveFrame(std::vector<uint8_t>(230'400), tables, out));
    EXPECT_FALSE(HalveFrame(std::vector<uint8_t>(921'599), tables, out));
    // Tables never built by Init are refused even when the frame has the right size.
    EXPECT_FALSE(HalveFrame(std::vector<uint8_t>(921'600), notBuilt, out));
    EXPECT_EQ(out, std::vector<uint8_t>(3, 0x55));
}

TEST_F(HalveFrameTest, DetectorTablesHoldTheirOffsets) {
    // PixelOffsets holds one byte offset for each of the 320 × 240 halved pixels, three bytes
    // apart, so pixel 321 sits at 963.
    const auto offsets = tables.PixelOffsets();
    ASSERT_EQ(offsets.size(), 76'800u);
    EXPECT_EQ(offsets[0], 0);
    EXPECT_EQ(offsets[321], 963);
    EXPECT_EQ(offsets[76'799], 230'397);
    const CMotionDetector::HalvingTables& h = tables.Halving();
    // Picture row 0 sits at 239 × 960 = 229,440 and row 239 at 0, so picture rows run back from
    // the end of the buffer. Source rows step by two 1,920-byte rows, so row 1 starts at 3,840.
    // Columns step by two pixels, so column 319 is at 638 × 3 = 1,914.
    EXPECT_EQ(h.pictureRow[0], 229'440);
    EXPECT_EQ(h.pictureRow[239], 0);
    EXPECT_EQ(h.sourceRow[1], 3'840);
    EXPECT_EQ(h.nextSourceRow[239], 479 * 1'920);
    EXPECT_EQ(h.sourceColumn[319], 1'914);
    EXPECT_EQ(h.nextSourceColumn[0], 3);
}

}  // namespace
