// The time stamp burned into a channel's picture: month, day and year, then hour, minute and
// second, as grey 7-segment digits along the bottom right of the frame. Drawn in place; only
// the segment pixels change, so the picture shows through the digits' gaps.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>

#include "dvr/video/motion_detector.h"

namespace dvr {

constexpr uint8_t kStampGrey = 0x7D;  // every byte of a drawn pixel
constexpr int kSeparatorGlyph = 100;  // the two dots between hour, minute and second

// Scale 1 is a 320x240 frame (230,400 bytes), scale 2 a 640x480 frame (921,600 bytes).
bool IsFrameOfScale(std::span<const uint8_t> frame, int scale);

// Draws one cell whose left column is x: value 0-9 a digit, kSeparatorGlyph the dots, any
// other value nothing. A cell is 8 x scale pixels wide and its segments span buffer rows
// scale to 11 x scale. Scale 1 addresses pixels through the detector's pixel-offset table.
// False, with the frame untouched, for a frame of the wrong size, a bad scale, a cell that
// does not fit, or tables not built yet.
bool DrawSegmentDigit(std::span<uint8_t> frame, int value, int x, int scale,
                      const CMotionDetector& tables);

// Burns `local` into the frame as MMDD YYYY HH:MM:SS: month and day at cells 0, 1 and 3, 4;
// the year at cells 6-9; hour at 11, 12, minute at 14, 15 and second at 17, 18 with the
// separator at 13 and 16. Cells are 9 x scale apart starting at column 148 x scale. The same
// checks and result as DrawSegmentDigit.
bool StampTime(std::span<uint8_t> frame, int scale, const std::tm& local,
               const CMotionDetector& tables);

}  // namespace dvr
