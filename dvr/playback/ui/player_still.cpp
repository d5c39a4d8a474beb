/*
 * Encodes the paused picture's BGR24 bits into a JPEG and writes them to the given path.
 */
#include "dvr/playback/ui/player_still.h"

#include "dvr/video/jpeg_encoder.h"

namespace dvr {

bool SaveStillPicture(const platform::BITMAPINFOHEADER& header, const std::vector<uint8_t>& bits,
                      const std::string& path) {
    CJpegEncoder encoder;
    return encoder.SetImage(header, bits.data(), bits.size()) == 1 && encoder.SaveFile(path) == 1;
}

}  // namespace dvr
