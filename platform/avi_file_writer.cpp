#include "platform/avi_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/avi_chunk_walk.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace platform {
namespace {

// Room kept on the disk beyond what is written, so that a file stopped by a full disk still gets
// its index: each frame time takes 16 bytes of the first index (idx1) and 8 of an extension's
// (ix00), the trailer a little more. Taken a step ahead, so the disk is asked seldom: about 8
// frames' worth, so a full disk is still noticed within seconds on a slow, small stream.
constexpr int64_t kIndexBytesPerFrameTime = 24;
constexpr int64_t kTrailerBytes = 64 * 1024;
constexpr int64_t kReserveFrames = 8;
constexpr int64_t kMinReserveStep = 64 * 1024;
constexpr int64_t kMaxReserveStep = 1024 * 1024;
constexpr int64_t kChunkHeaderBytes = 8;

bool IsNoSpace(int error) {
    // A full disk, a full quota, and a file the file system cannot make larger all mean that
    // this file takes no more: the caller stops the channel and goes on in a new file later.
    return error == AVERROR(ENOSPC) || error == AVERROR(EDQUOT) || error == AVERROR(EFBIG);
}

// An output AVI context with its file; closing writes nothing more.
struct OutputFile {
    AVFormatContext* context = nullptr;
    AVStream* stream = nullptr;

    ~OutputFile() { Release(); }
    void Release() {
        if (context != nullptr) {
            avio_closep(&context->pb);
            avformat_free_context(context);
            context = nullptr;
            stream = nullptr;
        }
    }
    // Creates the context, the stream and the file; the stream's parameters are the caller's.
    bool Create(const std::string& path) {
        if (avformat_alloc_output_context2(&context, nullptr, "avi", path.c_str()) < 0) {
            context = nullptr;
            return false;
        }
        stream = avformat_new_stream(context, nullptr);
        return stream != nullptr && avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    }
    int Error() const { return context && context->pb ? context->pb->error : AVERROR(EIO); }
};

}  // namespace

struct AviFileWriter::Muxer {
    OutputFile file;
    AVRational frameTime{1, 1};  // the encoder's time base: one frame
    AVPacket* packet = av_packet_alloc();
    ~Muxer() { av_packet_free(&packet); }
};

AviFileWriter::AviFileWriter() = default;

AviFileWriter::~AviFileWriter() {
    Close();
}

bool AviFileWriter::Open(const std::string& path, const AviStreamSettings& settings) {
    Close();
    error_.clear();
    frames_ = 0;
    repeatedSoFar_ = 0;
    broken_ = AviWriteResult::kWritten;
    refused_ = false;
    reservedEnd_ = 0;
    reserving_ = true;
    if (settings.frameRate <= 0) {
        error_ = "the frame rate must be positive";
        return false;
    }
    VideoEncoderSettings encoding;
    encoding.width = settings.width;
    encoding.height = settings.height;
    encoding.fourCC = settings.fourCC;
    encoding.quality = settings.quality;
    encoding.keyFrameInterval = settings.keyFrameInterval;
    encoding.frameRate = settings.frameRate;
    if (!encoder_.Open(encoding)) {
        error_ = encoder_.Error();
        return false;
    }

    auto muxer = std::make_unique<Muxer>();
    OutputFile& file = muxer->file;
    if (muxer->packet == nullptr || !file.Create(path) ||
        !encoder_.CopyParameters(file.stream->codecpar)) {
        error_ = "cannot create the file";
        encoder_.Close();
        return false;
    }
    muxer->frameTime = AVRational{1, settings.frameRate};
    file.stream->time_base = muxer->frameTime;
    file.stream->avg_frame_rate = AVRational{settings.frameRate, 1};
    file.stream->r_frame_rate = file.stream->avg_frame_rate;
    if (avformat_write_header(file.context, nullptr) < 0) {
        error_ = "cannot write the file's headers";
        encoder_.Close();
        return false;
    }
    avio_flush(file.context->pb);
    if (file.Error() < 0) {
        // The muxer keeps its own state until its trailer; let it go without writing more.
        av_write_trailer(file.context);
        error_ = "cannot write the file's headers";
        encoder_.Close();
        return false;
    }
    wholeSize_ = avio_tell(file.context->pb);
    muxer_ = std::move(muxer);
    settings_ = settings;
    path_ = path;
    HoldFile();
    return true;
}

void AviFileWriter::HoldFile() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        return;  // written all the same; only the lock and the flushes are missing
    }
    ::flock(fd_, LOCK_EX | LOCK_NB);
    if (flusher_ != nullptr) {
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        std::vector<std::string> folders{folder.string()};
        if (folder.has_parent_path() && folder.parent_path() != folder) {
            folders.push_back(folder.parent_path().string());
            const std::filesystem::path above = folder.parent_path().parent_path();
            if (!above.empty() && above != folder.parent_path()) {
                folders.push_back(above.string());
            }
        }
        flushHandle_ = flusher_->Add(fd_, path_, std::move(folders));
    }
}

bool AviFileWriter::Reserve(int64_t comingBytes, int64_t frameTimesAfter) {
    if (fd_ < 0 || !reserving_) {
        return true;
    }
    // Everything written so far has been handed on: the position is the file's end.
    const int64_t end = avio_tell(muxer_->file.context->pb);
    const int64_t needed =
        end + comingBytes + kIndexBytesPerFrameTime * frameTimesAfter + kTrailerBytes;
    if (needed <= reservedEnd_) {
        return true;
    }
    const int64_t step = std::clamp(kReserveFrames * comingBytes, kMinReserveStep, kMaxReserveStep);
    for (const int64_t target : {needed + step, needed}) {
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, end, target - end) == 0) {
            reservedEnd_ = target;
            return true;
        }
        if (errno != ENOSPC && errno != EDQUOT) {
            // The file system keeps no room ahead: the file goes on without, and a full disk may
            // leave it without index (players walk its frames; a repair adds one).
            reserving_ = false;
            return true;
        }
    }
    return false;
}

void AviFileWriter::ReleaseFile() {
    if (flushHandle_ != 0 && flusher_ != nullptr) {
        flusher_->Remove(flushHandle_);
    }
    flushHandle_ = 0;
    if (fd_ >= 0 && reservedEnd_ > 0) {
        // The room kept and not used goes back to the disk (a cut to the same size frees it).
        struct stat info {};
        if (::fstat(fd_, &info) == 0) {
            ::ftruncate(fd_, info.st_size);
        }
    }
    if (fd_ >= 0) {
        // What the close wrote reaches the disk before anyone renames the file.
        ::fdatasync(fd_);
        ::close(fd_);
    }
    fd_ = -1;
}

bool AviFileWriter::IsOpen() const {
    return muxer_ != nullptr;
}

AviWriteResult AviFileWriter::Fail(int error, const char* what) {
    broken_ = IsNoSpace(error) ? AviWriteResult::kNoSpace : AviWriteResult::kFailed;
    error_ = what;
    return broken_;
}

bool AviFileWriter::WritePackets(std::vector<EncodedPacket>& packets) {
    AVFormatContext* context = muxer_->file.context;
    AVStream* stream = muxer_->file.stream;
    AVPacket* packet = muxer_->packet;
    for (EncodedPacket& encoded : packets) {
        if (av_new_packet(packet, int(encoded.bytes.size())) < 0) {
            return false;
        }
        std::copy(encoded.bytes.begin(), encoded.bytes.end(), packet->data);
        // Repeats took frame times the encoder never saw.
        const int64_t frameTime = encoded.pts + repeatedSoFar_;
        packet->pts = packet->dts = av_rescale_q(frameTime, muxer_->frameTime, stream->time_base);
        packet->duration = av_rescale_q(1, muxer_->frameTime, stream->time_base);
        packet->flags = encoded.keyFrame ? AV_PKT_FLAG_KEY : 0;
        packet->stream_index = stream->index;
        // One stream in order: nothing to interleave, so nothing waits in the muxer.
        const int written = av_write_frame(context, packet);
        av_packet_unref(packet);
        if (written < 0) {
            return false;
        }
    }
    return true;
}

AviWriteResult AviFileWriter::WriteFrame(const uint8_t* bits, size_t size) {
    if (!muxer_ || bits == nullptr) {
        error_ = "no open file or no frame";
        return AviWriteResult::kFailed;
    }
    if (broken_ != AviWriteResult::kWritten) {
        return broken_;
    }
    if (size != FrameSize()) {
        error_ = "the frame is not of the stream's size";
        return AviWriteResult::kFailed;
    }
    std::vector<EncodedPacket> packets;
    if (!encoder_.Encode(bits, packets)) {
        return Fail(AVERROR(EINVAL), "the encoder failed");
    }
    int64_t coming = 0;
    for (const EncodedPacket& packet : packets) {
        coming += kChunkHeaderBytes + int64_t(packet.bytes.size() + (packet.bytes.size() & 1));
    }
    if (!Reserve(coming, frames_ + int64_t(packets.size()))) {
        refused_ = true;  // nothing of it written: the file stays whole and closes with its index
        return Fail(AVERROR(ENOSPC), "no room left for the frame and the file's index");
    }
    AVIOContext* pb = muxer_->file.context->pb;
    const bool written = WritePackets(packets);
    // Hand the frame to the operating system now: a killed process loses nothing written.
    avio_flush(pb);
    if (!written || pb->error < 0) {
        return Fail(pb->error < 0 ? pb->error : AVERROR(EIO), "cannot write to the file");
    }
    wholeSize_ = avio_tell(pb);
    ++frames_;
    return AviWriteResult::kWritten;
}

AviWriteResult AviFileWriter::RepeatFrame(int count) {
    if (!muxer_ || frames_ == 0 || count < 0) {
        error_ = "no open file or no frame to repeat";
        return AviWriteResult::kFailed;
    }
    if (broken_ != AviWriteResult::kWritten) {
        return broken_;
    }
    if (!Reserve(kChunkHeaderBytes * count, frames_ + count)) {
        refused_ = true;
        return Fail(AVERROR(ENOSPC), "no room left for the frame and the file's index");
    }
    AVFormatContext* context = muxer_->file.context;
    AVStream* stream = muxer_->file.stream;
    AVPacket* packet = muxer_->packet;
    AVIOContext* pb = context->pb;
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        written = av_new_packet(packet, 0) >= 0;
        if (!written) {
            break;
        }
        packet->pts = packet->dts = av_rescale_q(frames_, muxer_->frameTime, stream->time_base);
        packet->duration = av_rescale_q(1, muxer_->frameTime, stream->time_base);
        packet->flags = 0;
        packet->stream_index = stream->index;
        written = av_write_frame(context, packet) >= 0;
        av_packet_unref(packet);
        if (written) {
            ++frames_;
            ++repeatedSoFar_;
        }
    }
    avio_flush(pb);
    if (!written || pb->error < 0) {
        return Fail(pb->error < 0 ? pb->error : AVERROR(EIO), "cannot write to the file");
    }
    wholeSize_ = avio_tell(pb);
    return AviWriteResult::kWritten;
}

bool AviFileWriter::Close() {
    if (!muxer_) {
        return false;
    }
    OutputFile& file = muxer_->file;
    bool finished = broken_ == AviWriteResult::kWritten;
    if (finished) {
        std::vector<EncodedPacket> last;
        finished = encoder_.Flush(last) && WritePackets(last);
        avio_flush(file.context->pb);
        if (finished && file.Error() >= 0) {
            wholeSize_ = avio_tell(file.context->pb);
        }
    }
    encoder_.Close();
    // A file whose frame was refused for want of room is whole: the room kept takes its index.
    finished = finished || refused_;
    // The trailer also releases the muxer's index memory, so it runs even after a failure; the
    // file's own error state keeps it from writing then.
    finished = av_write_trailer(file.context) >= 0 && finished;
    avio_flush(file.context->pb);
    finished = finished && file.Error() >= 0;
    file.Release();
    if (!finished) {
        // Whatever came after the last whole frame (a torn frame, a torn index) goes.
        if (::truncate(path_.c_str(), wholeSize_) != 0 && error_.empty()) {
            error_ = "cannot cut the file back to its last frame";
        }
        if (error_.empty()) {
            error_ = "cannot finish the file";
        }
    }
    ReleaseFile();
    muxer_.reset();
    return finished;
}

namespace {

struct InputFile {
    AVFormatContext* context = nullptr;
    ~InputFile() { avformat_close_input(&context); }
};

bool IsKeyPicture(AVCodecID codec, const AVPacket& packet, bool demuxerSaysKey) {
    if ((codec == AV_CODEC_ID_MSMPEG4V3 || codec == AV_CODEC_ID_MSMPEG4V2) && packet.size > 0) {
        return IsMsMpeg4KeyPicture(packet.data[0]);
    }
    return demuxerSaysKey;
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

AviRepair CopyIntoRepairedFile(const std::string& path) {
    InputFile input;
    const AVInputFormat* avi = av_find_input_format("avi");
    if (avformat_open_input(&input.context, path.c_str(), avi, nullptr) < 0) {
        return AviRepair::kNoFrame;
    }
    AVStream* source = nullptr;
    for (unsigned i = 0; i < input.context->nb_streams; ++i) {
        if (input.context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            source = input.context->streams[i];
            break;
        }
    }
    if (source == nullptr || source->time_base.num <= 0 || source->time_base.den <= 0) {
        return AviRepair::kNoFrame;
    }

    // Beside the file, so the rename stays on one file system and replaces it in one step.
    const std::filesystem::path original(path);
    std::string hiddenName = ".";
    hiddenName += original.filename().string();
    hiddenName += ".repair";
    const std::filesystem::path temporary = original.parent_path() / hiddenName;
    std::error_code error;
    OutputFile output;
    if (!output.Create(temporary.string()) ||
        avcodec_parameters_copy(output.stream->codecpar, source->codecpar) < 0) {
        output.Release();
        std::filesystem::remove(temporary, error);
        return AviRepair::kFailed;
    }
    output.stream->codecpar->codec_tag = source->codecpar->codec_tag;
    output.stream->time_base = source->time_base;
    output.stream->avg_frame_rate = av_inv_q(source->time_base);
    output.stream->r_frame_rate = output.stream->avg_frame_rate;
    const AVCodecID codec = source->codecpar->codec_id;

    const bool started = avformat_write_header(output.context, nullptr) >= 0;
    bool ok = started;
    int64_t copied = 0;
    int64_t nextDts = 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && packet != nullptr && av_read_frame(input.context, packet) >= 0) {
        if (packet->stream_index == source->index && packet->size > 0 &&
            (packet->flags & AV_PKT_FLAG_CORRUPT) == 0) {
            // Frames in file order at their own times; the muxer writes the repeats between.
            int64_t dts = packet->dts == AV_NOPTS_VALUE ? nextDts : packet->dts;
            if (dts < nextDts) {
                dts = nextDts;
            }
            nextDts = dts + 1;
            const bool key = IsKeyPicture(codec, *packet, (packet->flags & AV_PKT_FLAG_KEY) != 0);
            packet->flags = key || copied == 0 ? AV_PKT_FLAG_KEY : 0;
            packet->stream_index = output.stream->index;
            packet->pts = packet->dts =
                av_rescale_q(dts, source->time_base, output.stream->time_base);
            packet->duration = 0;
            packet->pos = -1;
            ok = av_write_frame(output.context, packet) >= 0;
            ++copied;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (started) {
        // Also when copying failed: the trailer releases the muxer's state.
        ok = av_write_trailer(output.context) >= 0 && ok;
        avio_flush(output.context->pb);
    }
    ok = ok && output.Error() >= 0;
    output.Release();
    if (ok && copied > 0) {
        // On the disk before it replaces the original: a power cut must leave one of the two.
        ok = SyncFile(temporary.string());
    }
    if (ok && copied > 0) {
        std::filesystem::rename(temporary, original, error);
        ok = !error;
        if (ok) {
            SyncFolder(original.parent_path().string());
        }
    }
    if (!ok || copied == 0) {
        std::filesystem::remove(temporary, error);
    }
    if (copied == 0 && started) {
        return AviRepair::kNoFrame;
    }
    return ok ? AviRepair::kRepaired : AviRepair::kFailed;
}

}  // namespace

AviRepair RepairAviFile(const std::string& path) {
    try {
        return CopyIntoRepairedFile(path);
    } catch (...) {
        // Out of memory or a path the library cannot take: the file stays as it is.
        return AviRepair::kFailed;
    }
}

}  // namespace platform
