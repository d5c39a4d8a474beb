#include "dvr/video/video_compressor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace dvr {
namespace {

// Larger than any camera frame the recorder handles; bounds how much of the caller's bits a bad
// header can make us read.
constexpr int kMaxDimension = 4096;

// Bytes of one 24-bit DIB row: rows are padded to a multiple of four bytes.
size_t DibStride(int width) {
    return (size_t(width) * 3 + 3) & ~size_t(3);
}

const AVCodec* FindEncoder(const InstalledCompressor& entry) {
    if (entry.encoderName.empty()) {
        return nullptr;
    }
    return avcodec_find_encoder_by_name(entry.encoderName.c_str());
}

// Video for Windows quality (0..10000, higher is better) as a fixed MPEG quantiser (2..31,
// lower is better).
int QualityToQscale(int vfwQuality) {
    const int clamped = std::clamp(vfwQuality, 0, 10000);
    return std::clamp(2 + (10000 - clamped) * 29 / 10000, 2, 31);
}

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

}  // namespace

// An opened compressor. The encoder itself is set up at the first frame, when the frame size is
// known, and kept open for the next frames of the same size.
class EncoderSession {
public:
    EncoderSession(InstalledCompressor entry, const AVCodec* codec)
        : entry_(std::move(entry)), codec_(codec) {}

    const InstalledCompressor& Entry() const { return entry_; }

    // Encodes one bottom-up BGR24 frame as one key frame; the bytes go to out.
    bool EncodeKeyFrame(int width, int height, const uint8_t* bits, int qscale,
                        std::vector<uint8_t>& out) {
        if (!Prepare(width, height, qscale)) {
            return false;
        }
        // The encoder may still hold a reference to the previous picture's buffers.
        if (av_frame_make_writable(frame_.get()) < 0) {
            return false;
        }
        // Start at the last row in memory, the top of the picture, and walk upwards.
        const int stride = int(DibStride(width));
        const uint8_t* source[1] = {bits + size_t(stride) * size_t(height - 1)};
        const int sourceStride[1] = {-stride};
        sws_scale(scaler_.get(), source, sourceStride, 0, height, frame_->data, frame_->linesize);

        frame_->pts = nextPts_++;
        frame_->pict_type = AV_PICTURE_TYPE_I;
        frame_->quality = qscale * FF_QP2LAMBDA;
        if (avcodec_send_frame(context_.get(), frame_.get()) < 0 ||
            avcodec_receive_packet(context_.get(), packet_.get()) < 0) {
            // The encoder's state is unknown now: start afresh with the next frame.
            context_.reset();
            return false;
        }
        out.assign(packet_->data, packet_->data + packet_->size);
        av_packet_unref(packet_.get());
        return true;
    }

private:
    bool Prepare(int width, int height, int qscale) {
        if (context_ && context_->width == width && context_->height == height) {
            return true;
        }
        context_.reset();
        std::unique_ptr<AVCodecContext, CodecContextDeleter> context(
            avcodec_alloc_context3(codec_));
        if (!context) {
            return false;
        }
        context->width = width;
        context->height = height;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->time_base = AVRational{1, 25};
        context->framerate = AVRational{25, 1};
        context->gop_size = 0;  // every picture a key frame
        context->max_b_frames = 0;
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = qscale * FF_QP2LAMBDA;
        if (avcodec_open2(context.get(), codec_, nullptr) < 0) {
            return false;
        }

        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        if (!frame || !packet) {
            return false;
        }
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            return false;
        }
        std::unique_ptr<SwsContext, ScalerDeleter> scaler(
            sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) {
            return false;
        }
        context_ = std::move(context);
        frame_ = std::move(frame);
        packet_ = std::move(packet);
        scaler_ = std::move(scaler);
        nextPts_ = 0;
        return true;
    }

    InstalledCompressor entry_;
    const AVCodec* codec_;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context_;
    std::unique_ptr<AVFrame, FrameDeleter> frame_;
    std::unique_ptr<AVPacket, PacketDeleter> packet_;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler_;
    int64_t nextPts_ = 0;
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
        if (const AVCodec* codec = FindEncoder(entry)) {
            handle_ = std::make_unique<EncoderSession>(entry, codec);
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
    if (bitsSize < DibStride(width) * size_t(height)) {
        return nullptr;
    }

    // With anyCompressor the machine chooses: the first compressor of its catalog.
    EncoderSession* session = handle_.get();
    std::optional<EncoderSession> chosen;
    if (anyCompressor) {
        for (const InstalledCompressor& entry : catalog_->Installed()) {
            if (const AVCodec* codec = FindEncoder(entry)) {
                if (entry.fourCC != handle_->Entry().fourCC) {
                    session = &chosen.emplace(entry, codec);
                }
                break;
            }
        }
    }

    // A Video for Windows caller also names a wished-for size (1,000 bytes for web frames); it
    // is only a hint there, and a fixed quantiser at this quality gives pictures of that order.
    std::vector<uint8_t> data;
    if (!session->EncodeKeyFrame(width, height, bits, QualityToQscale(5 * quality_), data)) {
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
