// The settings program's reading of the recorder's channel pictures, and the area marked in them.
#include <gtest/gtest.h>

#include "settings_app/snapshot_loader.h"
#include "tests/support/test_support.h"
#include "tests/support/trendlomark_test_support.h"

namespace {

using namespace trendlomark;
using testing_support::SnapshotFileBytes;
using testing_support::TempDir;
using testing_support::TestSnapshotPixels;

// Three files with the same pixels must each load to exactly those pixels. They are the default
// layout, a header whose data offset puts the pixels further in, and a file with 5000 extra bytes
// after the frame, which are ignored.
TEST(TrendlomarkSnapshot, ReadsExactlyOneFrameFromWhereTheHeaderSays) {
    TempDir dir;
    const auto pixels = TestSnapshotPixels();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"as the recorder writes it", SnapshotFileBytes(pixels)},
        {"pixels further in", SnapshotFileBytes(pixels, 320, 240, 24, 0, 66)},
        {"bytes after the frame", SnapshotFileBytes(pixels) + std::string(5000, '\x11')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFileBytes(dir.file("Imsi1"), c.bytes);
        const auto loaded = LoadSnapshot(dir.file("Imsi1"));
        // ASSERT ends the case before an empty result is dereferenced.
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, pixels);
    }
}

TEST(TrendlomarkSnapshot, AnythingElseIsRefused) {
    TempDir dir;
    const auto pixels = TestSnapshotPixels();
    const std::string good = SnapshotFileBytes(pixels);
    std::string wrongMagic = good;
    wrongMagic[0] = 'X';
    std::string farOffset = good;
    farOffset[10] = '\x40';  // pixels would start past the end of the file
    farOffset[11] = '\x40';
    std::string insideHeader = good;
    // An offset of 20 points inside the 54 bytes of file and info headers.
    insideHeader[10] = 20;  // pixels "inside" the headers
    const std::vector<uint8_t> big(640 * 480 * 3);
    // Going by these cases, only a complete 320 by 240, bottom-up, 24-bit, uncompressed frame
    // loads. "one row short" cuts 960 bytes, which is 320 pixels times 3.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"headers only", good.substr(0, 54)},
        {"one row short", good.substr(0, good.size() - 960)},
        {"not BM", wrongMagic},
        {"offset past the end", farOffset},
        {"offset inside the headers", insideHeader},
        {"640 x 480", SnapshotFileBytes(big, 640, 480)},
        {"top-down rows", SnapshotFileBytes(pixels, 320, -240)},
        {"32 bits", SnapshotFileBytes(std::vector<uint8_t>(320 * 240 * 4), 320, 240, 32)},
        {"compressed", SnapshotFileBytes(pixels, 320, 240, 24, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFileBytes(dir.file("Imsi2"), c.bytes);
        EXPECT_FALSE(LoadSnapshot(dir.file("Imsi2")).has_value());
    }
    // A path with no file gives no value either.
    EXPECT_FALSE(LoadSnapshot(dir.file("missing")).has_value());
}

TEST(TrendlomarkSnapshot, StoredAreaIsMarkedOnTheRowsTheRecorderWatches) {
    const std::vector<uint8_t> before = TestSnapshotPixels();
    std::vector<uint8_t> marked = before;
    // Drawn backwards; picture rows count from the top, the file's rows from the bottom.
    PaintStoredArea(marked, {110, 60, 10, 20});
    // Maps a picture point to its pixel: picture row y is file row 239 - y, with 3 bytes per pixel
    // and 960 bytes per row. Picture row 0 is therefore the last row in memory.
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) {
        return &p[((239 - y) * 320 + x) * 3];
    };
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t* was = at(before, x, y);
            const uint8_t* is = at(marked, x, y);
            // The rectangle {110, 60, 10, 20} covers x 10 to 109 and y 20 to 59, so the larger
            // corner is exclusive.
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 60;
            // The rectangle's outermost pixels are painted black.
            const bool border = inside && (x == 10 || x == 109 || y == 20 || y == 59);
            if (border) {
                ASSERT_EQ(is[0] | is[1] | is[2], 0) << x << "," << y;
            } else if (inside) {
                // Inside the border only the first byte of each pixel is set to 255; the other two
                // keep their values.
                ASSERT_EQ(is[0], 255) << x << "," << y;
                ASSERT_EQ(is[1], was[1]);
                ASSERT_EQ(is[2], was[2]);
            } else {
                ASSERT_TRUE(std::equal(is, is + 3, was)) << x << "," << y;
            }
        }
    }
    std::vector<uint8_t> untouched = before;
    // An all-zero rectangle paints nothing, not even a border.
    PaintStoredArea(untouched, {0, 0, 0, 0});
    EXPECT_EQ(untouched, before);
}

}  // namespace
