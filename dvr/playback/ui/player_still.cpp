#include "dvr/playback/ui/player_still.h"

namespace dvr {

bool SaveStillPicture(const platform::BITMAPINFOHEADER&, const std::vector<uint8_t>&,
                      const std::string&) {
    return false;  // waits for the JPEG encoder
}

}  // namespace dvr
