#include "platform/video_encoder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "platform/bgr_to_yuv420.h"

namespace platform {
namespace {

// Larger than any camera frame the recorder handles; bounds how much of the caller's bits a bad
// size can make us read.
constexpr int kMaxDimension = 4096;

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

const AVCodec* FindEncoder(const VideoEncoderSettings& settings) {
    if (!settings.encoderName.empty()) {
        return avcodec_find_encoder_by_name(settings.encoderName.c_str());
    }
    // The AVI tables know which codec a handler code stands for ("MP43": MPEG-4 V3).
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    const AVCodecID id = av_codec_get_id(tables, settings.fourCC);
    return id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(id);
}

// The encoder takes a picture as it is, without copying it into a buffer of its own, when the
// picture's rows lie as far apart as those of its own buffers. Those are laid out by the codec
// library's default buffer allocator for the picture with a 16-pixel edge around it; one is asked
// for here to learn the row lengths. Zeros when the allocator refuses.
std::array<int, 3> EncoderRowLengths(AVCodecContext* context) {
    constexpr int kEdge = 16;
    std::unique_ptr<AVFrame, FrameDeleter> probe(av_frame_alloc());
    std::array<int, 3> lengths{};
    if (!probe) {
        return lengths;
    }
    probe->format = context->pix_fmt;
    probe->width = context->width + 2 * kEdge;
    probe->height = context->height + 2 * kEdge;
    if (avcodec_default_get_buffer2(context, probe.get(), 0) == 0) {
        lengths = {probe->linesize[0], probe->linesize[1], probe->linesize[2]};
    }
    return lengths;
}

// A picture buffer with rows of the encoder's own lengths where they can be had.
bool AllocatePicture(AVFrame* frame, int width, int height, const std::array<int, 3>& rows) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->height = height;
    const bool matched = rows[0] >= width && rows[1] * 2 == rows[0] && rows[2] == rows[1];
    frame->width = matched ? rows[0] : width;
    if (av_frame_get_buffer(frame, 64) < 0) {
        return false;
    }
    frame->width = width;
    return true;
}

}  // namespace

int QualityToQuantiser(int vfwQuality) {
    const int clamped = std::clamp(vfwQuality, 0, 10000);
    return std::clamp(2 + (10000 - clamped) * 29 / 10000, 2, 31);
}

size_t DibStride(int width) {
    return (size_t(std::max(width, 0)) * 3 + 3) & ~size_t(3);
}

struct VideoEncoder::State {
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    // Two pictures in turn: the encoder may still hold the last one it was given.
    std::array<std::unique_ptr<AVFrame, FrameDeleter>, 2> frames;
    int nextPicture = 0;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    int quantiser = 2;
};

VideoEncoder::VideoEncoder() = default;

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Open(const VideoEncoderSettings& settings) {
    // At the finest quantiser the MPEG-4 V3 encoder warns on every clipped coefficient, many
    // times a second per channel; only real errors are worth the program's error output.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        if (av_log_get_level() > AV_LOG_ERROR) {
            av_log_set_level(AV_LOG_ERROR);
        }
    });
    Close();
    error_.clear();
    // 4:2:0 chroma takes pixels in pairs, so both sides must be even.
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxDimension ||
        settings.height > kMaxDimension || settings.width % 2 != 0 || settings.height % 2 != 0) {
        error_ = "unsupported frame size";
        return false;
    }
    if (settings.frameRate <= 0 || settings.keyFrameInterval <= 0) {
        error_ = "frame rate and key-frame interval must be positive";
        return false;
    }
    const AVCodec* codec = FindEncoder(settings);
    if (codec == nullptr) {
        error_ = "no encoder for this compressor";
        return false;
    }

    auto state = std::make_unique<State>();
    state->quantiser = QualityToQuantiser(settings.quality);
    state->context.reset(avcodec_alloc_context3(codec));
    state->packet.reset(av_packet_alloc());
    if (!state->context || !state->packet) {
        error_ = "out of memory";
        return false;
    }
    AVCodecContext* context = state->context.get();
    context->width = settings.width;
    context->height = settings.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, settings.frameRate};
    context->framerate = AVRational{settings.frameRate, 1};
    // A gop of 1 makes every picture a key frame.
    context->gop_size = settings.keyFrameInterval;
    context->max_b_frames = 0;  // a packet per frame, in order, as an AVI stream wants
    context->thread_count = 1;
    context->codec_tag = settings.fourCC;
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = state->quantiser * FF_QP2LAMBDA;
    // Key frames come at the interval only, as the Video for Windows key-frame rate asks; the
    // encoder would otherwise add some at picture changes it judges to be cuts.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "sc_threshold", "1000000000", 0);
    const int opened = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error_ = "the encoder refused the settings";
        return false;
    }

    const std::array<int, 3> rows = EncoderRowLengths(context);
    for (auto& picture : state->frames) {
        picture.reset(av_frame_alloc());
        if (!picture || !AllocatePicture(picture.get(), settings.width, settings.height, rows)) {
            error_ = "out of memory";
            return false;
        }
    }
    settings_ = settings;
    state_ = std::move(state);
    nextFrame_ = 0;
    return true;
}

void VideoEncoder::Close() {
    state_.reset();
    nextFrame_ = 0;
}

bool VideoEncoder::IsOpen() const {
    return state_ != nullptr;
}

size_t VideoEncoder::FrameSize() const {
    return DibStride(settings_.width) * size_t(std::max(settings_.height, 0));
}

bool VideoEncoder::Encode(const uint8_t* bits, std::vector<EncodedPacket>& out,
                          bool forceKeyFrame) {
    if (!state_ || bits == nullptr) {
        return false;
    }
    AVFrame* frame = state_->frames[size_t(state_->nextPicture)].get();
    state_->nextPicture ^= 1;
    // Held by the encoder still (it holds only the last picture it was given): a fresh buffer.
    if (av_frame_make_writable(frame) < 0) {
        error_ = "out of memory";
        return false;
    }
    Yuv420Planes planes;
    planes.y = frame->data[0];
    planes.u = frame->data[1];
    planes.v = frame->data[2];
    planes.yStride = frame->linesize[0];
    planes.uStride = frame->linesize[1];
    planes.vStride = frame->linesize[2];
    BgrToYuv420(bits, settings_.width, settings_.height, DibStride(settings_.width), planes);

    const bool key = forceKeyFrame || nextFrame_ % settings_.keyFrameInterval == 0;
    frame->pts = nextFrame_++;
    frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    frame->quality = state_->quantiser * FF_QP2LAMBDA;
    if (avcodec_send_frame(state_->context.get(), frame) < 0 || !Receive(out)) {
        // The encoder's state is unknown now: a later frame would refer to a lost picture.
        error_ = "the encoder failed";
        Close();
        return false;
    }
    return true;
}

bool VideoEncoder::Flush(std::vector<EncodedPacket>& out) {
    if (!state_) {
        return false;
    }
    const bool drained = avcodec_send_frame(state_->context.get(), nullptr) >= 0 && Receive(out);
    Close();
    return drained;
}

bool VideoEncoder::Receive(std::vector<EncodedPacket>& out) {
    AVPacket* packet = state_->packet.get();
    for (;;) {
        const int received = avcodec_receive_packet(state_->context.get(), packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return true;
        }
        if (received < 0) {
            return false;
        }
        EncodedPacket encoded;
        encoded.bytes.assign(packet->data, packet->data + packet->size);
        encoded.keyFrame = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        encoded.pts = packet->pts;
        out.push_back(std::move(encoded));
        av_packet_unref(packet);
    }
}

bool VideoEncoder::CopyParameters(AVCodecParameters* parameters) const {
    if (!state_ || parameters == nullptr ||
        avcodec_parameters_from_context(parameters, state_->context.get()) < 0) {
        return false;
    }
    parameters->codec_tag = settings_.fourCC;
    return true;
}

}  // namespace platform
