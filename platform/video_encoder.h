// Stands in for an installed Video for Windows compressor (ICCompress): one libavcodec encoder
// session that turns bottom-up 24-bit BGR frames into compressed packets. Everything that writes
// MPEG-4 V3 (the recorded AVI files, the web viewer's key frames) encodes through it.
//
// Not thread-safe: one thread at a time uses a session.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVCodecParameters;

namespace platform {

// Video for Windows quality (0..10000, higher is better) as the fixed MPEG quantiser the encoder
// runs at (2..31, lower is better):
//     q = 2 + (10000 - quality) * 29 / 10000, clamped to 2..31
// so 10000 gives 2 (the recorder's files), 5000 gives 16 and 0 gives 31. A Video for Windows
// compressor treats quality as a rate-control goal; a fixed quantiser gives the same picture for
// the same quality on every machine and costs no rate control.
int QualityToQuantiser(int vfwQuality);

// Bytes of one 24-bit DIB row: rows are padded to a multiple of four bytes.
size_t DibStride(int width);

struct VideoEncoderSettings {
    int width = 0;  // even, 2..4096
    int height = 0;
    uint32_t fourCC = 0;       // the stream's handler code, e.g. "MP43"
    std::string encoderName;   // libavcodec encoder; empty: the one the AVI tables give the code
    int quality = 10000;       // Video for Windows scale, see QualityToQuantiser
    int keyFrameInterval = 1;  // a key frame every so many frames; 1: every frame
    int frameRate = 25;        // frames per second, the encoder's time base is its inverse
};

struct EncodedPacket {
    std::vector<uint8_t> bytes;
    bool keyFrame = false;
    int64_t pts = 0;  // in frames from the first frame of the session
};

class VideoEncoder {
public:
    VideoEncoder();
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Opens the encoder for frames of this size; false (with Error() saying why) when the
    // settings are unusable or no encoder is found. An open session is closed first.
    bool Open(const VideoEncoderSettings& settings);
    void Close();
    bool IsOpen() const;
    const VideoEncoderSettings& Settings() const { return settings_; }
    // Bytes of one input frame: DibStride(width) * height.
    size_t FrameSize() const;

    // Encodes one bottom-up BGR24 frame of FrameSize() bytes; every packet the encoder gives
    // back is appended to out (with these settings, one per frame). A key frame is made at every
    // keyFrameInterval-th frame and when forceKeyFrame is set. False when the session is closed,
    // bits is null or the encoder fails; after an encoder failure the session is closed.
    bool Encode(const uint8_t* bits, std::vector<EncodedPacket>& out, bool forceKeyFrame = false);
    // Drains the packets the encoder still holds; the session is closed afterwards.
    bool Flush(std::vector<EncodedPacket>& out);

    // The stream's codec parameters (size, codec, handler code) for a container.
    bool CopyParameters(AVCodecParameters* parameters) const;

    const std::string& Error() const { return error_; }

private:
    struct State;
    bool Receive(std::vector<EncodedPacket>& out);

    VideoEncoderSettings settings_;
    std::unique_ptr<State> state_;
    int64_t nextFrame_ = 0;
    std::string error_;
};

}  // namespace platform
