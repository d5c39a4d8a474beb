/*
 * Gives the AVI tests their fixtures. SmoothFrame builds bottom-up BGR24 pictures. Probe runs
 * ffprobe on a file and reads its JSON. DecodeFile decodes the file's best video stream with
 * libavformat/libavcodec into bottom-up BGR24 frames, and Psnr compares two pictures. ExpectPlays
 * ties these together: it checks ffprobe's view when the tool is found, then the decoded stream's
 * tag, size, rate, packet key flags and each picture against what was written. DecodesAsMpeg4V3
 * decodes one key frame on its own, and LeaveOpenAviFile writes a file from a forked child that
 * ends without closing it.
 */
#include "tests/support/avi_test_helpers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "platform/avi_file_writer.h"
#include "platform/bitmap_types.h"
#include "platform/video_encoder.h"
#include "tests/support/test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace avi_testing {
namespace {

// The 32-bit codec tag that DecodeFile reads from the stream and ExpectPlays compares against.
constexpr uint32_t kMP43 = platform::MakeFourCC('M', 'P', '4', '3');
// What the encoder really gives a smooth picture at quality 10000 (quantiser 2) is about 40 dB;
// a picture upside down or with swapped colours is far below this.
constexpr double kPsnrFloor = 36.0;

}  // namespace

// Rows are padded to DibStride, and row 0 holds the bottom of the picture.
std::vector<uint8_t> SmoothFrame(int width, int height, int phase) {
    const size_t stride = platform::DibStride(width);
    // Zero-filled, so the padding bytes past width*3 in each row stay 0.
    std::vector<uint8_t> bits(stride * size_t(height), 0);
    // Rounds to the nearest level, then bounds the result to 0-255.
    const auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    constexpr double kTurn = 2 * std::numbers::pi;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // from the top of the picture
        // Falls linearly from 220 at the top to 40 at the bottom: with height 240, y 0 gives 220
        // and y 239 gives 40.
        const double base = 220.0 - 180.0 * y / (height - 1);
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bits[size_t(row) * stride + size_t(x) * 3];
            // Bytes run blue, green, red. Each channel adds a sine wave that phase shifts, so
            // consecutive frames differ: blue moves 4 pixels per phase along a 160-pixel period.
            pixel[0] = clamp(base + 25 * std::sin(kTurn * (x + 4 * phase) / 160.0));
            pixel[1] = clamp(base * 0.8 + 25 * std::sin(kTurn * (y + 2 * phase) / 120.0));
            pixel[2] = clamp(base * 0.6 + 30 * std::sin(kTurn * (x + y + 3 * phase) / 200.0));
        }
    }
    return bits;
}

std::optional<ProbedStream> Probe(const std::string& path) {
    // When ffprobe is not on the search path, the result is nullopt and ExpectPlays skips its
    // ffprobe checks.
    const QString ffprobe = QStandardPaths::findExecutable("ffprobe");
    if (ffprobe.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    // -count_frames makes ffprobe decode the stream so that nb_read_frames is filled in, and
    // frame=key_frame lists each decoded frame's key flag.
    process.start(
        ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_streams", "-count_frames",
                  "-show_entries", "frame=key_frame", "-of", "json", QString::fromStdString(path)});
    ProbedStream probed;
    // Waits at most 120 s. On a timeout, ok stays false and errors says so.
    if (!process.waitForFinished(120000)) {
        probed.errors = "ffprobe did not finish";
        return probed;
    }
    probed.errors = process.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray streams = root.value("streams").toArray();
    // A nonzero exit or no stream leaves ok false but keeps ffprobe's error output.
    if (process.exitCode() != 0 || streams.isEmpty()) {
        return probed;
    }
    const QJsonObject stream = streams.first().toObject();
    probed.ok = true;
    probed.codec = stream.value("codec_name").toString().toStdString();
    probed.tag = stream.value("codec_tag_string").toString().toStdString();
    probed.width = stream.value("width").toInt();
    probed.height = stream.value("height").toInt();
    probed.rate = stream.value("r_frame_rate").toString().toStdString();
    // ffprobe's JSON gives these values as strings, so they are read as text before conversion.
    probed.frames = stream.value("nb_read_frames").toString().toInt();
    probed.duration = stream.value("duration").toString().toDouble();
    const QJsonArray frames = root.value("frames").toArray();
    // i is the frame's position in decode order, so keyFrames holds positions such as 0, 20, 40.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (frames[i].toObject().value("key_frame").toInt() != 0) {
            probed.keyFrames.push_back(int(i));
        }
    }
    return probed;
}

DecodedFile DecodeFile(const std::string& path) {
    DecodedFile out;
    AVFormatContext* input = nullptr;
    // When the file cannot be opened, ok stays false and nothing else has been allocated yet.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) {
        return out;
    }
    // With no video stream, index is negative, no decoder is made and ok stays false. The shared
    // cleanup below still runs.
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec =
        index < 0 ? nullptr : avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    if (decoder != nullptr &&
        avcodec_parameters_to_context(decoder, input->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        const AVStream* stream = input->streams[index];
        out.ok = true;
        out.codecTag = stream->codecpar->codec_tag;
        out.width = stream->codecpar->width;
        out.height = stream->codecpar->height;
        out.rateNum = stream->avg_frame_rate.num;
        out.rateDen = stream->avg_frame_rate.den;
        out.frameTimes = stream->nb_frames;
        const auto receive = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                const int width = frame->width;
                const int height = frame->height;
                // Reuses the scaler while the frame's size and format stay the same, and converts
                // at the same size.
                scaler = sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format),
                                              width, height, AV_PIX_FMT_BGR24, SWS_BILINEAR,
                                              nullptr, nullptr, nullptr);
                const int stride = int(platform::DibStride(width));
                std::vector<uint8_t> bits(size_t(stride) * size_t(height));
                // The top of the picture goes to the last row, as a bottom-up frame has it.
                uint8_t* target[1] = {bits.data() + size_t(stride) * size_t(height - 1)};
                // The negative stride makes each following output row land one row higher in
                // memory.
                const int targetStride[1] = {-stride};
                sws_scale(scaler, frame->data, frame->linesize, 0, height, target, targetStride);
                out.frames.push_back(std::move(bits));
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index) {
                // One entry per packet of the stream, so packetKeys counts packets, not decoded
                // frames.
                out.packetKeys.push_back((packet->flags & AV_PKT_FLAG_KEY) != 0);
                // One frame's duration as a time base: at 5 fps it is 1/5 s, so rescaling pts
                // gives a frame number.
                const AVRational frame = av_inv_q(input->streams[index]->avg_frame_rate);
                out.packetTimes.push_back(
                    av_rescale_q(packet->pts, input->streams[index]->time_base, frame));
                // A refused packet marks the decode failed, but reading and draining go on.
                if (avcodec_send_packet(decoder, packet) < 0) {
                    out.ok = false;
                }
                receive();
            }
            av_packet_unref(packet);
        }
        // A null packet flushes the decoder, so frames it held back come out in the last receive.
        avcodec_send_packet(decoder, nullptr);
        receive();
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return out;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Pictures of different sizes, or empty ones, score 0.
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    // 99 stands for identical pictures. For example, an MSE of 6.5 gives 10*log10(65025/6.5),
    // about 40 dB.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

void ExpectPlays(const std::string& path, int width, int height, int rate,
                 const std::vector<std::vector<uint8_t>>& written, bool indexed) {
    const int count = int(written.size());
    std::vector<int> keys;
    // The key frames expected every 20 frames: for 45 frames, positions 0, 20 and 40.
    for (int i = 0; i < count; i += 20) {
        keys.push_back(i);
    }
    if (const auto probed = Probe(path)) {
        ASSERT_TRUE(probed->ok) << probed->errors;
        EXPECT_EQ(probed->codec, "msmpeg4v3");
        EXPECT_EQ(probed->tag, "MP43");
        EXPECT_EQ(probed->width, width);
        EXPECT_EQ(probed->height, height);
        // Expects r_frame_rate to be the rate over 1.
        EXPECT_EQ(probed->rate, testing_support::Numbered("", rate) + "/1");
        EXPECT_EQ(probed->frames, count);
        EXPECT_EQ(probed->keyFrames, keys);
        EXPECT_EQ(probed->errors, "");
    }

    const DecodedFile decoded = DecodeFile(path);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.codecTag, kMP43);
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, height);
    EXPECT_EQ(decoded.rateNum, rate);
    EXPECT_EQ(decoded.rateDen, 1);
    ASSERT_EQ(int(decoded.packetKeys.size()), count);
    // The container's key flags are checked only when indexed is true. The packet count is checked
    // either way.
    for (int i = 0; i < count && indexed; ++i) {
        EXPECT_EQ(decoded.packetKeys[i], i % 20 == 0) << "packet " << i;
    }
    ASSERT_EQ(int(decoded.frames.size()), count);
    for (int i = 0; i < count; ++i) {
        // A picture upside down or with swapped colours falls far below the floor.
        EXPECT_GE(Psnr(decoded.frames[i], written[i]), kPsnrFloor) << "frame " << i;
    }
}

bool DecodesAsMpeg4V3(const std::string& bytes, int width, int height) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MSMPEG4V3);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder == nullptr) {
        return false;
    }
    // The size is set before opening, because the packet is decoded alone without a container to
    // supply it.
    decoder->width = width;
    decoder->height = height;
    bool decoded = false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avcodec_open2(decoder, codec, nullptr) >= 0 &&
        av_new_packet(packet, int(bytes.size())) >= 0) {
        std::copy(bytes.begin(), bytes.end(), packet->data);
        if (avcodec_send_packet(decoder, packet) >= 0) {
            // Flushing lets the single frame come out even if the decoder would hold it back.
            avcodec_send_packet(decoder, nullptr);
            // True only when a frame comes out at the requested size.
            decoded = avcodec_receive_frame(decoder, frame) >= 0 && frame->width == width &&
                      frame->height == height;
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return decoded;
}

void LeaveOpenAviFile(const std::string& folder, const std::string& name, int frames) {
    std::filesystem::create_directories(folder);
    // The child ends with _exit, which skips destructors and exit handlers, so the writer never
    // closes the file and never writes its index.
    const pid_t child = ::fork();
    if (child == 0) {
        platform::AviFileWriter writer;
        platform::AviStreamSettings settings;
        settings.width = 320;
        settings.height = 240;
        settings.frameRate = 5;
        if (!writer.Open(folder + "/" + name, settings)) {
            ::_exit(1);
        }
        for (int i = 0; i < frames; ++i) {
            const auto frame = SmoothFrame(320, 240, i);
            writer.WriteFrame(frame.data(), frame.size());
        }
        ::_exit(0);  // no close, no index
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Passes only when the child exited normally with status 0, which means Open succeeded.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace avi_testing
