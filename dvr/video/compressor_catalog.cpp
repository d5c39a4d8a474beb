#include "dvr/video/compressor_catalog.h"

#include "platform/bitmap_types.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace dvr {
namespace {

struct KnownCompressor {
    const char* description;
    uint32_t fourCC;
    uint32_t flags;
    AVCodecID codec;
};

// The compressors a Windows viewer of our streams knows, in the order their drivers are listed.
// The encoder is looked up by codec id: its name in libavcodec ("msmpeg4" for V3) is not the
// name a reader would guess.
constexpr KnownCompressor kKnown[] = {
    {"Microsoft MPEG-4 Video Codec V3", platform::MakeFourCC('M', 'P', '4', '3'), 1,
     AV_CODEC_ID_MSMPEG4V3},
    {"Microsoft MPEG-4 Video Codec V2", platform::MakeFourCC('M', 'P', '4', '2'), 1,
     AV_CODEC_ID_MSMPEG4V2},
};

std::vector<InstalledCompressor> ListInstalled() {
    std::vector<InstalledCompressor> list;
    for (const auto& known : kKnown) {
        // Only encoders this libavcodec was built with count as installed.
        const AVCodec* encoder = avcodec_find_encoder(known.codec);
        if (encoder != nullptr) {
            list.push_back({known.description, known.fourCC, known.flags, encoder->name});
        }
    }
    return list;
}

class LibavcodecCatalog : public CompressorCatalog {
public:
    std::vector<InstalledCompressor> Installed() const override {
        // The set of built-in encoders cannot change while the program runs: look once.
        static const std::vector<InstalledCompressor> installed = ListInstalled();
        return installed;
    }
};

}  // namespace

const CompressorCatalog& DefaultCompressorCatalog() {
    static const LibavcodecCatalog catalog;
    return catalog;
}

}  // namespace dvr
