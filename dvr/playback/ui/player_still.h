// The player's still capture: the paused picture written as a JPEG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_types.h"

namespace dvr {

// Encodes the bottom-up BGR24 picture that header describes and writes it to path; false when
// it could not be written.
bool SaveStillPicture(const platform::BITMAPINFOHEADER& header, const std::vector<uint8_t>& bits,
                      const std::string& path);

}  // namespace dvr
