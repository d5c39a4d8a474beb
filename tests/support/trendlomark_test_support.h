// Helpers of the settings program's tests: its texts in English for one test, and snapshot
// pictures as the recorder writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace testing_support {

// Installs the settings program's tables in English; the recorder's tables come back after.
class ScopedTrendlomarkTexts {
public:
    explicit ScopedTrendlomarkTexts(platform::Language language = platform::Language::English);
    ~ScopedTrendlomarkTexts();
    ScopedTrendlomarkTexts(const ScopedTrendlomarkTexts&) = delete;
    ScopedTrendlomarkTexts& operator=(const ScopedTrendlomarkTexts&) = delete;

private:
    platform::Language previous_;
};

// 320 x 240 bottom-up BGR pixels where each pixel tells its place: blue = x / 2, green = row
// of the file from the bottom, red = 7.
std::vector<uint8_t> TestSnapshotPixels();

// A bitmap file as the recorder writes it ("BM", 54-byte headers, the pixels); extraGap bytes
// between the headers and the pixels move the pixel offset.
std::string SnapshotFileBytes(const std::vector<uint8_t>& pixels, int width = 320, int height = 240,
                              int bits = 24, uint32_t compression = 0, int extraGap = 0);

}  // namespace testing_support
