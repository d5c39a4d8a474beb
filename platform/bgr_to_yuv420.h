// The encoder's colour conversion: a bottom-up 24-bit BGR frame to top-down 4:2:0 planar YUV,
// BT.601 with luma 16-235 and chroma 16-240, in integers:
//     Y = (66 R + 129 G + 25 B + 128) / 256 + 16                        for every pixel
//     U = (-38 R' - 74 G' + 112 B' + 128) / 256 + 128                   for every 2x2 block,
//     V = (112 R' - 94 G' - 18 B' + 128) / 256 + 128                    R' = (sum of 4 R + 2) / 4
// (divisions rounding down). On processors with AVX2 a vector implementation gives the same
// bytes in a small part of the time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct Yuv420Planes {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
};

// width and height even and positive; bgrStride bytes from one stored row to the next.
void BgrToYuv420(const uint8_t* bgr, int width, int height, size_t bgrStride,
                 const Yuv420Planes& out, bool allowVector = true);

}  // namespace platform
