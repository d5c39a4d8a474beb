/*
 * Tests SaveBitmapFile, which writes a 54-byte bitmap header followed by the caller's bytes
 * unchanged. The tests check the exact header bytes and the size fields for several frame sizes,
 * and that an existing longer file is replaced whole. They also check that bad sizes or places
 * return false and leave the folder as it was, and that a reader running at the same time sees
 * only complete files. Qt decodes the result with buffer row 0 as the bottom line.
 */
#include "dvr/video/bitmap_file_writer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

using dvr::SaveBitmapFile;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Builds width*height*3 bytes in which byte i is the low eight bits of i*7+seed, so neighbouring
// bytes differ and different seeds give different frames of the same size.
std::vector<uint8_t> Pixels(int width, int height, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(std::size_t(width) * height * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = uint8_t(i * 7 + seed);
    }
    return bytes;
}

// Reads a little-endian 32-bit field starting at offset at, which is how the header stores its
// sizes; at+3 must lie inside bytes.
uint32_t Le32(const std::string& bytes, std::size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Lists the names in the test folder, so a test can show that a save left no extra file behind.
std::vector<std::string> FolderEntries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(BitmapFileWriterTest, SnapshotFileHasExactHeadersThenThePixels) {
    TempDir dir;
    const std::vector<uint8_t> pixels = Pixels(320, 240);
    ASSERT_TRUE(SaveBitmapFile(dir.file("Imsi1"), pixels, 320, 240));

    const std::string file = ReadFileBytes(dir.file("Imsi1"));
    // 320*240*3 = 230,400 pixel bytes plus the 54 header bytes. Each row is 960 bytes, a multiple
    // of four, so there is no row padding.
    ASSERT_EQ(file.size(), 230'454u);
    const uint8_t headers[54] = {
        'B',  'M',  0x36, 0x84, 0x03, 0x00,        // file size 230,454
        0,    0,    0,    0,                       // reserved
        54,   0,    0,    0,                       // pixel offset
        40,   0,    0,    0,                       // header size
        0x40, 0x01, 0,    0,                       // width 320
        0xF0, 0,    0,    0,                       // height 240, bottom-up
        1,    0,    24,   0,                       // planes, bits
        0,    0,    0,    0,                       // no compression
        0x00, 0x84, 0x03, 0x00,                    // image size 230,400
        0,    0,    0,    0,    0,    0,    0, 0,  // resolutions
        0,    0,    0,    0,                       // colours used 0: no colour table
        0,    0,    0,    0,                       // colours important
    };
    EXPECT_EQ(file.substr(0, 54), std::string(reinterpret_cast<const char*>(headers), 54));
    // The pixel bytes follow the headers unchanged, with no reordering or padding.
    EXPECT_EQ(file.substr(54), std::string(pixels.begin(), pixels.end()));
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"Imsi1"});  // no temporary left
}

TEST(BitmapFileWriterTest, PhoneSizesGiveMatchingSizeFields) {
    TempDir dir;
    // Every width here times three is a multiple of four (720, 480, 360, 12 bytes per row), so
    // image size is exactly width*height*3.
    const struct { int width, height; } cases[] = {{240, 180}, {160, 120}, {120, 90}, {4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The same path is used for each case, so each save also overwrites the file from the case
        // before.
        const std::string path = dir.file(dvr::kMobileSnapshotBitmap);
        ASSERT_TRUE(SaveBitmapFile(path, Pixels(c.width, c.height), c.width, c.height));
        const std::string file = ReadFileBytes(path);
        // For example, 240x180 gives 129,600 image bytes and a file of 129,654.
        const uint32_t image = uint32_t(c.width * c.height * 3);
        EXPECT_EQ(file.size(), 54 + image);
        EXPECT_EQ(Le32(file, 2), 54 + image);
        EXPECT_EQ(Le32(file, 18), uint32_t(c.width));
        EXPECT_EQ(Le32(file, 22), uint32_t(c.height));
        EXPECT_EQ(Le32(file, 34), image);
    }
}

TEST(BitmapFileWriterTest, ReplacesALongerFileWhole) {
    TempDir dir;
    const std::string path = dir.file("Imsi2");
    WriteFileBytes(path, std::string(300'000, 'x'));
    ASSERT_TRUE(SaveBitmapFile(path, Pixels(160, 120), 160, 120));
    // 57,654 bytes, not 300,000, shows that the old file's tail is gone rather than overwritten in
    // place.
    EXPECT_EQ(ReadFileBytes(path).size(), 54u + 160 * 120 * 3);
}

TEST(BitmapFileWriterTest, BadInputOrPlaceWritesNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    const std::string existing = dir.file("Imsi3");
    WriteFileBytes(existing, "old picture");
    const std::vector<uint8_t> frame = Pixels(320, 240);
    const struct {
        const char* what;
        std::string path;
        std::size_t bytes;
        int width, height;
    } cases[] = {
        {"one byte short", existing, frame.size() - 1, 320, 240},
        {"a row too many", existing, frame.size(), 320, 239},
        {"no pixels", existing, 0, 0, 0},
        {"negative height", existing, frame.size(), 320, -240},
        {"row needs padding", existing, 318 * 3 * 240, 318, 240},
        {"missing folder", dir.file("none/Imsi1"), frame.size(), 320, 240},
        {"path is a folder", dir.file("folder"), frame.size(), 320, 240},
        {"empty path", "", frame.size(), 320, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case views the first c.bytes of the frame, so byte count and dimensions can
        // disagree. A 318-pixel row is 954 bytes, which is not a multiple of four and is refused.
        EXPECT_FALSE(SaveBitmapFile(c.path, std::span(frame).first(c.bytes), c.width, c.height));
    }
    // No failed case touched the existing file or replaced the folder.
    EXPECT_EQ(ReadFileBytes(existing), "old picture");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
    // Only the two entries made before the loop remain.
    EXPECT_EQ(FolderEntries(dir).size(), 2u);  // Imsi3 and folder, no temporaries
}

// The settings program may load a snapshot while a frame replaces it: it must find a whole
// picture, never the start of one.
TEST(BitmapFileWriterTest, ReaderNeverSeesAPartialFile) {
    TempDir dir;
    const std::string path = dir.file("Imsi4");
    const std::vector<uint8_t> first = Pixels(320, 240, 1);
    const std::vector<uint8_t> second = Pixels(320, 240, 2);
    ASSERT_TRUE(SaveBitmapFile(path, first, 320, 240));

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 60; ++i) {
            // Alternates the two frames, starting with second, so consecutive saves always change
            // the pixel bytes.
            SaveBitmapFile(path, i % 2 ? first : second, 320, 240);
        }
        done = true;
    });
    int reads = 0;
    int partial = 0;
    const std::string firstBody(first.begin(), first.end());
    const std::string secondBody(second.begin(), second.end());
    // reads == 0 keeps at least one read even if the writer finishes before the loop starts.
    while (!done || reads == 0) {
        const std::string file = ReadFileBytes(path);
        // A read counts as whole only with the full size and a body equal to one of the two
        // frames. A truncated file or a mix of old and new bytes fails.
        const bool whole =
            file.size() == 230'454u && (file.compare(54, std::string::npos, firstBody) == 0 ||
                                        file.compare(54, std::string::npos, secondBody) == 0);
        partial += whole ? 0 : 1;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
}

}  // namespace

namespace {

// An independent reader opens the file and sees the picture the right way up.
TEST(BitmapFileWriterTest, QtReadsTheFileAsTheSamePicture) {
    TempDir dir;
    std::vector<uint8_t> frame(320 * 240 * 3, 0);
    // Buffer row 0 is the bottom line: paint it blue (BGR), the top line red.
    for (int x = 0; x < 320; ++x) {
        // Blue is byte 0 of each pixel in BGR order, on buffer row 0.
        frame[x * 3 + 0] = 255;
        // Red is byte 2, on buffer row 239, the top line of the picture.
        frame[(239 * 320 + x) * 3 + 2] = 255;
    }
    ASSERT_TRUE(SaveBitmapFile(dir.file("Imsi1"), frame, 320, 240));
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(dir.file("Imsi1")), "BMP"));
    EXPECT_EQ(image.size(), QSize(320, 240));
    // Qt counts y from the top, so y 239 is the bottom line painted blue, and y 0 is the top line
    // painted red.
    EXPECT_EQ(image.pixelColor(10, 239), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(10, 0), QColor(255, 0, 0));
}

}  // namespace
