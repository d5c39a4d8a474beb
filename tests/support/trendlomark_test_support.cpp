/*
 * Swaps the settings program's string tables in for a test and puts the recorder's tables back
 * afterwards, builds a 320 x 240 test picture whose bytes encode their position, and wraps pixels
 * in a bitmap file. SnapshotFileBytes lets a test vary the header's bit count, compression and
 * pixel offset to make files with unusual headers.
 */
#include "tests/support/trendlomark_test_support.h"

#include <cstring>

#include "platform/bitmap_types.h"
#include "resources/strings/norvi_strings.h"
#include "resources/strings/trendlomark_strings.h"

namespace testing_support {

ScopedTrendlomarkTexts::ScopedTrendlomarkTexts(platform::Language language)
    : previous_(platform::Strings::CurrentLanguage()) {
    platform::Strings::Install(resources::TrendlomarkStringTables());
    platform::Strings::SetLanguage(language);
}

ScopedTrendlomarkTexts::~ScopedTrendlomarkTexts() {
    // Installs the recorder's tables whatever was installed before construction, then restores the
    // earlier language.
    platform::Strings::Install(resources::NorviStringTables());
    platform::Strings::SetLanguage(previous_);
}

std::vector<uint8_t> TestSnapshotPixels() {
    std::vector<uint8_t> pixels(320 * 240 * 3);
    for (int row = 0; row < 240; ++row) {
        for (int x = 0; x < 320; ++x) {
            // Three bytes per pixel and 320 pixels per row: pixel x=100 of row 5 starts at
            // (5*320+100)*3 = 5100 and holds 50, 5, 7.
            uint8_t* p = &pixels[(row * 320 + x) * 3];
            p[0] = static_cast<uint8_t>(x / 2);
            p[1] = static_cast<uint8_t>(row);
            p[2] = 7;
        }
    }
    return pixels;
}

std::string SnapshotFileBytes(const std::vector<uint8_t>& pixels, int width, int height, int bits,
                              uint32_t compression, int extraGap) {
    platform::BITMAPFILEHEADER file{};
    platform::BITMAPINFOHEADER info = platform::Bgr24Header(width, height);
    info.biBitCount = static_cast<uint16_t>(bits);
    info.biCompression = compression;
    // 0x4D42 stored little-endian gives the bytes "BM".
    file.bfType = 0x4D42;
    // With the 14- and 40-byte headers and no gap the offset is 54, and bfSize for the default
    // pixels is 54 + 230400.
    file.bfOffBits = static_cast<uint32_t>(sizeof file + sizeof info + extraGap);
    file.bfSize = static_cast<uint32_t>(file.bfOffBits + pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
    // The gap is filled with 0x55 bytes, so the pixels begin right after it at bfOffBits.
    bytes.append(static_cast<std::size_t>(extraGap), '\x55');
    bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return bytes;
}

}  // namespace testing_support
