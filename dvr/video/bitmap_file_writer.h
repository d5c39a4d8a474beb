// Raw 24-bit frames as bitmap files: the per-channel snapshots "Imsi1" to "Imsi4" that the
// settings program shows behind its area editor, and the phone picture "handphone.bmp" that is
// converted to JPEG. A file is replaced whole: readers see the old picture or the new one,
// never part of one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/bitmap_types.h"

namespace dvr {

constexpr const char* kMobileSnapshotBitmap = "handphone.bmp";

// "Imsi1" to "Imsi4": the snapshot file of a channel, no extension, in the program folder.
std::string SnapshotFileName(int channel);

// The information header of a bottom-up 24-bit frame. A 24-bit picture has no colour table,
// so colours used is 0: a count of 256 would tell readers to skip a table that is not there.
platform::BITMAPINFOHEADER FrameBitmapInfo(int width, int height);

// Writes "BM" file header, information header and the pixels (bottom-up rows of width x 3
// bytes, no padding) to path. The width must be a multiple of 4 so the rows need no padding
// and pixels must hold exactly width x height x 3 bytes. False, with any existing file left as
// it was, when the input is wrong or the file cannot be written.
bool SaveBitmapFile(const std::string& path, std::span<const uint8_t> pixels, int width,
                    int height);

}  // namespace dvr
