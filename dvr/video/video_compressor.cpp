#include "dvr/video/video_compressor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/video_encoder.h"

namespace dvr {
namespace {

// Larger than any camera frame the recorder handles; bounds how much of the caller's bits a bad
// header can make us read.
constexpr int kMaxDimension = 4096;

const AVCodec* FindEncoder(const InstalledCompressor& entry) {
    if (entry.encoderName.empty()) {
        return nullptr;
    }
    return avcodec_find_encoder_by_name(entry.encoderName.c_str());
}

}  // namespace

// An opened compressor. The encoder itself is set up at the first frame, when the frame size is
// known, and kept open for the next frames of the same size and quality.
class EncoderSession {
public:
    explicit EncoderSession(InstalledCompressor entry) : entry_(std::move(entry)) {}

    const InstalledCompressor& Entry() const { return entry_; }

    // Encodes one bottom-up BGR24 frame as one key frame; the bytes go to out.
    bool EncodeKeyFrame(int width, int height, const uint8_t* bits, int vfwQuality,
                        std::vector<uint8_t>& out) {
        const platform::VideoEncoderSettings& current = encoder_.Settings();
        if (!encoder_.IsOpen() || current.width != width || current.height != height ||
            current.quality != vfwQuality) {
            platform::VideoEncoderSettings settings;
            settings.width = width;
            settings.height = height;
            settings.fourCC = entry_.fourCC;
            settings.encoderName = entry_.encoderName;
            settings.quality = vfwQuality;
            settings.keyFrameInterval = 1;
            if (!encoder_.Open(settings)) {
                return false;
            }
        }
        std::vector<platform::EncodedPacket> packets;
        if (!encoder_.Encode(bits, packets, true) || packets.size() != 1) {
            encoder_.Close();  // start afresh with the next frame
            return false;
        }
        out = std::move(packets.front().bytes);
        return true;
    }

private:
    InstalledCompressor entry_;
    platform::VideoEncoder encoder_;
};

int FindStringIndex(const std::vector<std::string>& strings, std::string_view text) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < strings.size(); ++i) {
        if (std::ranges::equal(strings[i], text, {}, lower, lower)) {
            return int(i);
        }
    }
    return -1;
}

std::string WideToAnsi(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            out += '?';
            continue;
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

CompressedImage::CompressedImage(const platform::BITMAPINFOHEADER& header, const uint8_t* data,
                                 size_t size)
    : bytes_(sizeof header + size) {
    std::memcpy(bytes_.data(), &header, sizeof header);
    if (size != 0) {
        std::memcpy(bytes_.data() + sizeof header, data, size);
    }
}

const platform::BITMAPINFOHEADER* CompressedImage::Header() const {
    // The header is packed (alignment 1), so any byte address holds it.
    return reinterpret_cast<const platform::BITMAPINFOHEADER*>(bytes_.data());
}

const uint8_t* CompressedImage::Data() const {
    return bytes_.data() + sizeof(platform::BITMAPINFOHEADER);
}

size_t CompressedImage::DataSize() const {
    return bytes_.size() - sizeof(platform::BITMAPINFOHEADER);
}

CVideoCompressor::CVideoCompressor(const CompressorCatalog& catalog) : catalog_(&catalog) {
    Reset();
}

CVideoCompressor::~CVideoCompressor() {
    Close();
}

void CVideoCompressor::Reset() {
    mode_ = kModeClosed;
    fourCC_ = 0;
    handle_.reset();
    description_.clear();
    quality_ = 5;
}

void CVideoCompressor::Close() {
    handle_.reset();
    Reset();
}

CompressorHandle CVideoCompressor::Open(uint32_t fourCC, bool queryOnly) {
    const int wantedMode = queryOnly ? kModeQuery : kModeFastCompress;
    if (handle_) {
        if (wantedMode != mode_) {
            return 0;
        }
        return fourCC_ == fourCC ? 1 : 0;
    }
    mode_ = kModeClosed;
    fourCC_ = 0;
    for (const InstalledCompressor& entry : catalog_->Installed()) {
        if (entry.fourCC != fourCC) {
            continue;
        }
        if (FindEncoder(entry) != nullptr) {
            handle_ = std::make_unique<EncoderSession>(entry);
            break;
        }
    }
    if (!handle_) {
        return 0;
    }
    QueryInfo();
    mode_ = wantedMode;
    fourCC_ = fourCC;
    return reinterpret_cast<CompressorHandle>(handle_.get());
}

bool CVideoCompressor::QueryInfo() {
    if (!handle_) {
        return false;
    }
    description_ = handle_->Entry().description;
    fourCC_ = handle_->Entry().fourCC;
    return true;
}

CompressedImageHandle CVideoCompressor::CompressImage(const platform::BITMAPINFOHEADER* header,
                                                      const uint8_t* bits, bool anyCompressor) {
    // The caller vouches that bits hold the whole frame its header describes.
    return Compress(header, bits, SIZE_MAX, anyCompressor);
}

CompressedImageHandle CVideoCompressor::CompressImage(const platform::BITMAPINFOHEADER* header,
                                                      std::span<const uint8_t> bits,
                                                      bool anyCompressor) {
    return Compress(header, bits.data(), bits.size(), anyCompressor);
}

CompressedImageHandle CVideoCompressor::Compress(const platform::BITMAPINFOHEADER* frameHeader,
                                                 const uint8_t* bits, size_t bitsSize,
                                                 bool anyCompressor) {
    if (!handle_ || (mode_ != kModeFastCompress && mode_ != kModeCompressing)) {
        return nullptr;
    }
    if (frameHeader == nullptr || bits == nullptr) {
        return nullptr;
    }
    mode_ = kModeCompressing;

    const platform::BITMAPINFOHEADER& header = *frameHeader;
    const int width = header.biWidth;
    const int height = header.biHeight;
    // Only what the recorder hands over: bottom-up 24-bit frames with even sides (4:2:0 chroma
    // takes pixels in pairs). biSizeImage is left aside: the web frame header carries a quarter
    // of the real size, and an uncompressed frame's size follows from its dimensions anyway.
    if (header.biSize < sizeof(platform::BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biBitCount != 24 || header.biCompression != platform::BI_RGB) {
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension ||
        width % 2 != 0 || height % 2 != 0) {
        return nullptr;
    }
    if (bitsSize < platform::DibStride(width) * size_t(height)) {
        return nullptr;
    }

    // With anyCompressor the machine chooses: the first compressor of its catalog.
    EncoderSession* session = handle_.get();
    std::optional<EncoderSession> chosen;
    if (anyCompressor) {
        for (const InstalledCompressor& entry : catalog_->Installed()) {
            if (FindEncoder(entry) != nullptr) {
                if (entry.fourCC != handle_->Entry().fourCC) {
                    session = &chosen.emplace(entry);
                }
                break;
            }
        }
    }

    // A Video for Windows caller also names a wished-for size (1,000 bytes for web frames); it
    // is only a hint there, and a fixed quantiser at this quality gives pictures of that order.
    std::vector<uint8_t> data;
    if (!session->EncodeKeyFrame(width, height, bits, 5 * quality_, data)) {
        return nullptr;
    }
    platform::BITMAPINFOHEADER out{};
    out.biSize = sizeof(platform::BITMAPINFOHEADER);
    out.biWidth = width;
    out.biHeight = height;
    out.biPlanes = 1;
    out.biBitCount = 24;
    out.biCompression = session->Entry().fourCC;
    out.biSizeImage = uint32_t(data.size());
    return std::make_unique<CompressedImage>(out, data.data(), data.size());
}

const uint8_t* CVideoCompressor::LockResult(const CompressedImage* image,
                                            const platform::BITMAPINFOHEADER** header) {
    if (image == nullptr) {
        return nullptr;
    }
    if (header != nullptr) {
        *header = image->Header();
    }
    const platform::BITMAPINFOHEADER* h = image->Header();
    return reinterpret_cast<const uint8_t*>(h) + h->biSize + size_t(h->biClrUsed) * 4;
}

void CVideoCompressor::UnlockResult(const CompressedImage* /*image*/) {}

int CVideoCompressor::EnumCompressors(std::vector<std::string>& descriptions,
                                      std::vector<uint32_t>& fourCCs, std::vector<int>& flags,
                                      const CompressorCatalog& catalog) {
    descriptions.clear();
    fourCCs.clear();
    flags.clear();
    for (const InstalledCompressor& entry : catalog.Installed()) {
        if (FindEncoder(entry) == nullptr) {
            continue;  // cannot be opened
        }
        // The same compressor installed twice: the later registration is the one in use.
        const int earlier = FindStringIndex(descriptions, entry.description);
        if (earlier >= 0) {
            descriptions.erase(descriptions.begin() + earlier);
            fourCCs.erase(fourCCs.begin() + earlier);
            flags.erase(flags.begin() + earlier);
        }
        descriptions.push_back(entry.description);
        fourCCs.push_back(entry.fourCC);
        flags.push_back(int(entry.flags & 1));
    }
    return int(descriptions.size());
}

}  // namespace dvr
