// The two capture sizes of a channel and the byte layout of their frames: 24-bit BGR pixels,
// rows bottom-up (buffer row 0 is the bottom line of the picture), no gap between rows.
#pragma once

#include <cstddef>

namespace dvr {

constexpr int kSmallWidth = 320;
constexpr int kSmallHeight = 240;
constexpr int kLargeWidth = 640;
constexpr int kLargeHeight = 480;
constexpr std::size_t kSmallFrameBytes = std::size_t(kSmallWidth) * kSmallHeight * 3;  // 230,400
constexpr std::size_t kLargeFrameBytes = std::size_t(kLargeWidth) * kLargeHeight * 3;  // 921,600

// Bytes of one 24-bit row as bitmaps store it: padded to a multiple of 4. Both capture sizes
// and every scaled size the recorder uses are already multiples of 4.
constexpr std::size_t PaddedRowBytes(int width) {
    return (std::size_t(width) * 3 + 3) & ~std::size_t(3);
}

}  // namespace dvr
