// Smaller copies of a frame: any factor up to 1 with bilinear mixing (web frames and phone
// snapshots), and the plain halving of a 640x480 frame to the 320x240 that motion detection
// and the snapshot files use. Both write into a buffer the caller keeps per channel and reuses,
// so a steady stream of frames allocates nothing after the first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dvr/video/motion_detector.h"

namespace dvr {

// Resamples a bottom-up 24-bit frame of sourceWidth x sourceHeight (rows padded to 4 bytes)
// by factor, 0 < factor <= 1: the result is (int)(width x factor) by (int)(height x factor),
// rows padded likewise, each byte the bilinear mix of the four source pixels around
// (column / factor, row / factor), truncated. The neighbours beyond the last source row or
// column are that row or column. False, with `out` untouched, when the sizes or the factor
// do not make a frame.
bool ZoomFrame(int sourceHeight, int sourceWidth, float factor, std::span<const uint8_t> source,
               std::vector<uint8_t>& out);

// A 640x480 frame to 320x240: output pixel (x, y) is source pixel (2x, 2y), rows staying in
// buffer order. The same result as ZoomFrame with factor 0.5, without the arithmetic. False,
// with `out` untouched, for a source that is not 921,600 bytes or tables not built yet. Where
// the processor has byte shuffles (SSSE3) a vector implementation gives the same bytes.
bool HalveFrame(std::span<const uint8_t> source, const CMotionDetector& tables,
                std::vector<uint8_t>& out, motion::KernelPath path = motion::KernelPath::Best);

}  // namespace dvr
