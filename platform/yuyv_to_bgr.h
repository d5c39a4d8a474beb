// A webcam's YUYV picture (4:2:2, BT.601, luma 16-235, top-down) to the recorder's bottom-up
// 24-bit BGR, in integers, each pair of pixels sharing its chroma; terms in quarter levels:
//     C = Y - 16, D = U - 128, E = V - 128, M(a, k) = (512 a k + 2^14) >> 15 (a k / 64, rounded)
//     R = (M(C, 298) + M(E, 409) + 2) >> 2
//     G = (M(C, 298) - M(D, 100) - M(E, 208) + 2) >> 2
//     B = (M(C, 298) + M(D, 516) + 2) >> 2                          each clamped to 0..255
// On processors with AVX2 a vector implementation gives the same bytes in a small part of the
// time the video library's conversion takes.
#pragma once

#include <cstdint>

namespace platform {

// width even and positive; stride bytes from one YUYV row to the next; out holds
// width x height x 3 bytes.
void YuyvToBgr(const uint8_t* yuyv, int width, int height, int stride, uint8_t* out,
               bool allowVector = true);

}  // namespace platform
