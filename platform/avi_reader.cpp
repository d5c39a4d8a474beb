#include "platform/avi_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/avi_chunk_walk.h"
#include "platform/video_encoder.h"

namespace platform {

namespace {

// The file as the demuxer reads it when its index must not be used: every idx1 chunk reads as
// a JUNK chunk, so the demuxer finds no index and the frames are found by walking them.
struct HiddenIndexFile {
    int fd = -1;
    int64_t at = 0;
    int64_t size = 0;
    std::vector<int64_t> hidden;  // where each idx1 chunk starts
};

int ReadHiding(void* opaque, uint8_t* into, int want) {
    auto* file = static_cast<HiddenIndexFile*>(opaque);
    const ssize_t got = ::pread(file->fd, into, size_t(want), off_t(file->at));
    if (got <= 0) {
        return got == 0 ? AVERROR_EOF : AVERROR(errno);
    }
    static constexpr char kJunk[] = "JUNK";
    for (const int64_t chunk : file->hidden) {
        for (int64_t k = 0; k < 4; ++k) {
            if (chunk + k >= file->at && chunk + k < file->at + got) {
                into[chunk + k - file->at] = uint8_t(kJunk[k]);
            }
        }
    }
    file->at += got;
    return int(got);
}

int64_t SeekHiding(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<HiddenIndexFile*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return file->size;
        case SEEK_SET:
            file->at = offset;
            break;
        case SEEK_CUR:
            file->at += offset;
            break;
        case SEEK_END:
            file->at = file->size + offset;
            break;
        default:
            return -1;
    }
    return file->at;
}

}  // namespace

struct AviReader::State {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;     // the current picture
    AVFrame* incoming = nullptr;  // what the decoder gives; a failed call leaves frame intact
    mutable SwsContext* scaler = nullptr;
    mutable std::vector<uint8_t> scaled;  // the scaler's rows, with room to spare
    int stream = -1;
    int64_t firstTimestamp = 0;  // the first frame's time stamp in stream units
    bool drained = false;        // the end of the stream was handed to the decoder
    bool hasPicture = false;

    // Set when the file is read with its index hidden (see OpenStream).
    AVIOContext* io = nullptr;
    HiddenIndexFile hidden;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&incoming);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (hidden.fd >= 0) {
            ::close(hidden.fd);
        }
    }
    AVStream* Stream() const { return input->streams[stream]; }
};

namespace {
// More than the scaler ever writes past the end of a row (it works in blocks of pixels).
constexpr std::size_t kScalerSlack = 64;
}  // namespace

AviReader::AviReader() = default;
AviReader::~AviReader() = default;

bool AviReader::Fail(const std::string& what) {
    error_ = what;
    state_.reset();
    width_ = height_ = frameCount_ = 0;
    frameRate_ = 0;
    current_ = picture_ = -1;
    return false;
}

bool AviReader::OpenStream(const std::string& path, bool hideIndex, bool& indexed) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    if (hideIndex) {
        s.hidden.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (s.hidden.fd < 0 || ::fstat(s.hidden.fd, &info) != 0) {
            return Fail("the file cannot be opened as a video file");
        }
        s.hidden.size = info.st_size;
        s.hidden.hidden = FindIdx1Chunks(path);
        constexpr int kBufferBytes = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
        s.io = buffer == nullptr ? nullptr
                                 : avio_alloc_context(buffer, kBufferBytes, 0, &s.hidden,
                                                      ReadHiding, nullptr, SeekHiding);
        s.input = avformat_alloc_context();
        if (s.io == nullptr || s.input == nullptr) {
            if (s.io == nullptr) {
                av_free(buffer);
            }
            return Fail("the file cannot be opened as a video file");
        }
        s.input->pb = s.io;
        // The extension indexes of a long file are left aside as well.
        s.input->flags |= AVFMT_FLAG_IGNIDX;
    }
    if (avformat_open_input(&s.input, path.c_str(), nullptr, nullptr) < 0) {
        return Fail("the file cannot be opened as a video file");
    }
    // Whether the file brought an index: the header read loads it, while the reading below
    // (and later) adds entries of its own for what it has read.
    std::vector<bool> brought;
    for (unsigned i = 0; i < s.input->nb_streams; ++i) {
        brought.push_back(avformat_index_get_entries_count(s.input->streams[i]) > 0);
    }
    if (avformat_find_stream_info(s.input, nullptr) < 0) {
        return Fail("the file's streams cannot be read");
    }
    s.stream = av_find_best_stream(s.input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s.stream < 0) {
        return Fail("the file holds no video stream");
    }
    // Only the video stream is read; the demuxer skips the others.
    for (unsigned i = 0; i < s.input->nb_streams; ++i) {
        s.input->streams[i]->discard = int(i) == s.stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    AVStream* stream = s.Stream();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr) {
        return Fail("no decoder for the file's video");
    }
    s.decoder = avcodec_alloc_context3(codec);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    s.incoming = av_frame_alloc();
    if (s.decoder == nullptr || s.packet == nullptr || s.frame == nullptr ||
        s.incoming == nullptr || avcodec_parameters_to_context(s.decoder, stream->codecpar) < 0 ||
        avcodec_open2(s.decoder, codec, nullptr) < 0) {
        return Fail("the video decoder cannot be opened");
    }
    indexed = size_t(s.stream) < brought.size() && brought[size_t(s.stream)];
    return true;
}

bool AviReader::IndexMatchesFrames(const std::string& path) const {
    AVStream* stream = state_->Stream();
    const int entries = avformat_index_get_entries_count(stream);
    std::vector<AviChunk> expected;
    // Enough entries to catch an index that points elsewhere, few enough that a long file
    // opens at once: every entry of a short file, an even spread of a long one.
    constexpr int kChecks = 4096;
    const int step = std::max(1, (entries + kChecks - 1) / kChecks);
    for (int i = 0; i < entries; i += step) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        expected.push_back({entry->pos, uint32_t(entry->size), 0});
    }
    if (entries > 0 && (entries - 1) % step != 0) {
        const AVIndexEntry* last = avformat_index_get_entry(stream, entries - 1);
        expected.push_back({last->pos, uint32_t(last->size), 0});
    }
    return entries > 0 && IndexNamesFrames(path, state_->stream, expected);
}

bool AviReader::Open(const std::string& path) {
    Close();
    error_.clear();
    bool indexed = false;
    if (!OpenStream(path, false, indexed)) {
        return false;
    }
    if (indexed && !IndexMatchesFrames(path)) {
        // The index points elsewhere than the frames (a damaged file): the file is read as one
        // without index, whose frames are found by walking them.
        if (!OpenStream(path, true, indexed)) {
            return false;
        }
        indexed = false;
    }
    State& s = *state_;
    AVStream* stream = s.Stream();
    width_ = stream->codecpar->width;
    height_ = stream->codecpar->height;
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frameRate_ = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;

    // Frame times, not pictures: a repeat (an empty chunk) is a frame time of its own.
    const int frameTimes = indexed ? 0 : IndexByWalking(path);
    const int entries = avformat_index_get_entries_count(stream);
    if (entries > 0) {
        s.firstTimestamp = avformat_index_get_entry(stream, 0)->timestamp;
        const int64_t span =
            avformat_index_get_entry(stream, entries - 1)->timestamp - s.firstTimestamp + 1;
        // A file that brought its index was closed in order: its header counts the repeats
        // after the last picture too.
        const int64_t counted = indexed ? std::max<int64_t>(span, stream->nb_frames)
                                        : std::max<int64_t>(span, frameTimes);
        frameCount_ = int(std::min<int64_t>(counted, INT_MAX));
    } else {
        frameCount_ = int(stream->nb_frames);
        s.firstTimestamp = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    }
    if (width_ <= 0 || height_ <= 0 || !DecodeOne()) {
        return Fail("the file's first picture cannot be decoded");
    }
    width_ = s.frame->width;
    height_ = s.frame->height;
    if (frameCount_ <= 0) {
        frameCount_ = 1;
    }
    return true;
}

int AviReader::IndexByWalking(const std::string& path) {
    AVStream* stream = state_->Stream();
    const AVCodecID codec = stream->codecpar->codec_id;
    const bool typed = codec == AV_CODEC_ID_MSMPEG4V3 || codec == AV_CODEC_ID_MSMPEG4V2;
    int64_t frameTime = 0;
    bool first = true;
    for (const AviChunk& chunk : WalkMoviChunks(path, state_->stream)) {
        if (chunk.size > 0) {
            // Without the picture's type, only the first is known to be a key picture: a seek
            // then decodes from there, slowly but right.
            const bool key = first || (typed && IsMsMpeg4KeyPicture(chunk.firstByte));
            av_add_index_entry(stream, chunk.position, frameTime, int(chunk.size), 0,
                               key ? AVINDEX_KEYFRAME : 0);
            first = false;
        }
        ++frameTime;  // an empty chunk is the frame before, shown once more
    }
    return int(std::min<int64_t>(frameTime, INT_MAX));
}

void AviReader::Close() {
    state_.reset();
    width_ = height_ = frameCount_ = 0;
    frameRate_ = 0;
    current_ = picture_ = -1;
    decoded_ = 0;
}

bool AviReader::IsOpen() const {
    return state_ != nullptr;
}

size_t AviReader::PictureSize() const {
    return DibStride(width_) * size_t(height_ < 0 ? 0 : height_);
}

bool AviReader::DecodeOne() {
    State& s = *state_;
    for (;;) {
        const int received = avcodec_receive_frame(s.decoder, s.incoming);
        if (received >= 0) {
            av_frame_unref(s.frame);
            av_frame_move_ref(s.frame, s.incoming);
            const int64_t stamp = s.frame->best_effort_timestamp;
            picture_ = stamp == AV_NOPTS_VALUE ? picture_ + 1 : int(stamp - s.firstTimestamp);
            current_ = picture_;
            s.hasPicture = true;
            ++decoded_;
            return true;
        }
        if (received != AVERROR(EAGAIN) || s.drained) {
            return false;
        }
        int read = 0;
        while ((read = av_read_frame(s.input, s.packet)) >= 0 &&
               s.packet->stream_index != s.stream) {
            av_packet_unref(s.packet);
        }
        if (read < 0) {
            s.drained = true;
            avcodec_send_packet(s.decoder, nullptr);
            continue;
        }
        const int sent = avcodec_send_packet(s.decoder, s.packet);
        av_packet_unref(s.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
            return false;
        }
    }
}

bool AviReader::ReadNext() {
    return state_ != nullptr && DecodeOne();
}

int AviReader::KeyFrameAtOrBefore(int n) const {
    if (state_ == nullptr) {
        return 0;
    }
    const int entry = av_index_search_timestamp(state_->Stream(), state_->firstTimestamp + n,
                                                AVSEEK_FLAG_BACKWARD);
    if (entry < 0) {
        return 0;
    }
    return int(avformat_index_get_entry(state_->Stream(), entry)->timestamp -
               state_->firstTimestamp);
}

int AviReader::PictureAtOrBefore(int n) const {
    if (state_ == nullptr) {
        return 0;
    }
    const int entry = av_index_search_timestamp(state_->Stream(), state_->firstTimestamp + n,
                                                AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (entry < 0) {
        return 0;
    }
    return int(avformat_index_get_entry(state_->Stream(), entry)->timestamp -
               state_->firstTimestamp);
}

bool AviReader::SeekToFrame(int n) {
    if (state_ == nullptr || n < 0 || n >= frameCount_) {
        return false;
    }
    if (n == current_) {
        return true;
    }
    State& s = *state_;
    // A repeat shows the picture before it.
    const int picture = PictureAtOrBefore(n);
    if (picture != picture_ || !s.hasPicture) {
        const int key = KeyFrameAtOrBefore(picture);
        // Reading on is cheaper than going back while no key frame lies between here and there.
        if (picture < picture_ || key > picture_ || s.drained) {
            if (av_seek_frame(s.input, s.stream, s.firstTimestamp + key, AVSEEK_FLAG_BACKWARD) <
                0) {
                error_ = "the file cannot be positioned";
                return false;
            }
            avcodec_flush_buffers(s.decoder);
            s.drained = false;
            picture_ = key - 1;
        }
        while (picture_ < picture) {
            if (!DecodeOne()) {
                return false;
            }
        }
        if (picture_ != picture) {
            return false;
        }
    }
    current_ = n;
    return true;
}

bool AviReader::Picture(std::vector<uint8_t>& out) const {
    if (state_ == nullptr || !state_->hasPicture) {
        return false;
    }
    const AVFrame* frame = state_->frame;
    state_->scaler = sws_getCachedContext(
        state_->scaler, frame->width, frame->height, AVPixelFormat(frame->format), width_, height_,
        AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (state_->scaler == nullptr) {
        return false;
    }
    // For some widths the scaler's vector code writes a few pixels past the end of a row (and
    // so past the end of the last one): it never writes into the caller's frame. It fills rows
    // with room to spare, top row first, which are then copied bottom-up.
    const std::size_t rowBytes = std::size_t(width_) * 3;
    const std::size_t scaledStride = (rowBytes + kScalerSlack + 63) / 64 * 64;
    state_->scaled.resize(scaledStride * std::size_t(height_) + kScalerSlack);
    uint8_t* target[1] = {state_->scaled.data()};
    const int targetStride[1] = {int(scaledStride)};
    sws_scale(state_->scaler, frame->data, frame->linesize, 0, frame->height, target, targetStride);
    const std::size_t stride = DibStride(width_);
    out.resize(stride * std::size_t(height_));
    for (int row = 0; row < height_; ++row) {
        std::memcpy(out.data() + stride * std::size_t(height_ - 1 - row),
                    state_->scaled.data() + scaledStride * std::size_t(row), rowBytes);
    }
    return true;
}

}  // namespace platform
