/*
 * Checks CVideoCompressor in several areas: listing compressors from the real catalog or a fixed
 * one, case-insensitive lookup in that list, UTF-16 to UTF-8 text conversion, and the rules for
 * opening one compressor at a time in fast-compress or query mode. It also checks compression of
 * bottom-up 24-bit BGR frames. Each compressed image goes to a libavcodec decoder through Decode,
 * which decodes one packet and samples luma in the top and bottom halves, so a wrong size, a
 * non-key frame or a flipped picture fails. CompressImage gives nothing until Open succeeds in
 * fast-compress mode, and a refused frame leaves the compressor usable.
 */
#include "dvr/video/video_compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using dvr::CompressedImageHandle;
using dvr::CVideoCompressor;
using dvr::FixedCompressorCatalog;
using dvr::InstalledCompressor;
using platform::BITMAPINFOHEADER;
using platform::MakeFourCC;

// These codes are compared with catalog entries and with the biCompression field of compressed
// headers.
constexpr uint32_t kMP43 = MakeFourCC('M', 'P', '4', '3');
constexpr uint32_t kMP42 = MakeFourCC('M', 'P', '4', '2');

// Returns libavcodec's name for the encoder of id, or an empty string when this build has none;
// the fixed catalogs below name their encoders this way.
std::string EncoderName(AVCodecID id) {
    const AVCodec* codec = avcodec_find_encoder(id);
    return codec ? codec->name : "";
}

// An uncompressed 24-bit header of the given size, as the tests feed it to CompressImage.
BITMAPINFOHEADER FrameHeader(int width, int height) {
    return platform::Bgr24Header(width, height);
}

// A bottom-up BGR frame: the top half of the picture (the last rows in memory) blue, the bottom
// half red, so a flipped or channel-swapped picture shows.
std::vector<uint8_t> TwoColourFrame(int width, int height) {
    // Rows are padded to a multiple of 4 bytes: a width of 320 gives 960, and 319 would also give
    // 960.
    const int stride = (width * 3 + 3) & ~3;
    // The zeroed buffer leaves green and the padding bytes at 0.
    std::vector<uint8_t> bits(size_t(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
        // Rows run bottom-up, so the second half in memory is the top of the picture.
        const bool pictureTop = row >= height / 2;
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bits[size_t(row) * stride + size_t(x) * 3];
            pixel[0] = pictureTop ? 255 : 0;  // blue
            pixel[2] = pictureTop ? 0 : 255;  // red
        }
    }
    return bits;
}

// What Decode reports about the first decoded frame.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    bool keyFrame = false;
    int topLuma = 0;     // at the centre of the top half
    int bottomLuma = 0;  // at the centre of the bottom half
};

// Decodes one compressed image the way a viewer does: the decoder learns the size from the
// header, as an AVI stream would tell it.
bool Decode(AVCodecID codecId, const BITMAPINFOHEADER& header, const uint8_t* data,
            DecodedPicture& picture) {
    const AVCodec* codec = avcodec_find_decoder(codecId);
    // Returns before anything is allocated when the build has no such decoder.
    if (codec == nullptr) {
        return false;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    context->width = header.biWidth;
    context->height = header.biHeight;
    bool decoded = false;
    if (avcodec_open2(context, codec, nullptr) == 0 &&
        av_new_packet(packet, int(header.biSizeImage)) == 0) {
        std::copy(data, data + header.biSizeImage, packet->data);
        // Sending the empty packet after the data puts the decoder into draining, so the frame
        // comes out even if the decoder would otherwise hold it back for more input.
        decoded = avcodec_send_packet(context, packet) == 0 &&
                  avcodec_send_packet(context, nullptr) == 0 &&
                  avcodec_receive_frame(context, frame) == 0;
    }
    if (decoded) {
        picture.width = frame->width;
        picture.height = frame->height;
        // Only intra pictures count as key frames.
        picture.keyFrame = frame->pict_type == AV_PICTURE_TYPE_I;
        const auto luma = [&](int x, int y) {
            // Plane 0 is luma, and linesize is its row stride, which may exceed the width.
            return int(frame->data[0][y * frame->linesize[0] + x]);
        };
        // A quarter and three quarters of the height are the centres of the top and bottom halves:
        // rows 60 and 180 for 240 rows.
        picture.topLuma = luma(frame->width / 2, frame->height / 4);
        picture.bottomLuma = luma(frame->width / 2, frame->height * 3 / 4);
    }
    // The three objects were allocated before the open, so they are freed on every path, including
    // a failed open.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoded;
}

TEST(VideoCompressorEnum, RealCatalogListsMpeg4V3) {
    // Prefilled with stale values to show the call replaces what the vectors held rather than
    // appending to it.
    std::vector<std::string> descriptions{"stale"};
    std::vector<uint32_t> fourCCs{1};
    std::vector<int> flags{7};
    // The returned count equals the length of each of the three filled vectors.
    const int count = CVideoCompressor::EnumCompressors(descriptions, fourCCs, flags);
    ASSERT_EQ(count, int(descriptions.size()));
    ASSERT_EQ(fourCCs.size(), descriptions.size());
    ASSERT_EQ(flags.size(), descriptions.size());
    const int index = dvr::FindStringIndex(descriptions, "Microsoft MPEG-4 Video Codec V3");
    ASSERT_GE(index, 0);
    EXPECT_EQ(descriptions[index], "Microsoft MPEG-4 Video Codec V3");
    EXPECT_EQ(fourCCs[index], kMP43);
    // The real V3 entry's flags are 1.
    EXPECT_EQ(flags[index], 1);
    EXPECT_EQ(dvr::FindStringIndex(descriptions, "stale"), -1);
}

TEST(VideoCompressorEnum, LaterDuplicateReplacesEarlierAndUnopenableIsSkipped) {
    const std::string v3 = EncoderName(AV_CODEC_ID_MSMPEG4V3);
    const std::string v2 = EncoderName(AV_CODEC_ID_MSMPEG4V2);
    // Two entries have no usable encoder, one with an empty name and one with an unknown name, and
    // both are dropped. "Codec A" and "codec a" differ only in case, so the later one replaces the
    // earlier one and keeps its own place after "Codec B".
    const FixedCompressorCatalog catalog({
        {"Codec A", MakeFourCC('A', 'A', 'A', '1'), 1, v3},
        {"No Driver", MakeFourCC('N', 'O', 'N', 'E'), 1, ""},
        {"Codec B", MakeFourCC('B', 'B', 'B', 'B'), 0, v2},
        {"Missing Encoder", MakeFourCC('M', 'I', 'S', 'S'), 1, "no-such-encoder"},
        {"codec a", MakeFourCC('A', 'A', 'A', '2'), 3, v2},
    });
    std::vector<std::string> descriptions;
    std::vector<uint32_t> fourCCs;
    std::vector<int> flags;
    // Only the two remaining entries are counted.
    EXPECT_EQ(CVideoCompressor::EnumCompressors(descriptions, fourCCs, flags, catalog), 2);
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Codec B", "codec a"}));
    EXPECT_EQ(fourCCs, (std::vector<uint32_t>{MakeFourCC('B', 'B', 'B', 'B'),
                                              MakeFourCC('A', 'A', 'A', '2')}));
    EXPECT_EQ(flags, (std::vector<int>{0, 1}));  // only the "supports quality" bit
}

TEST(VideoCompressorText, FindStringIndexIgnoresCase) {
    // "beta" and "BETA" both match "Beta"; the first one, at index 1, wins.
    const std::vector<std::string> list{"Alpha", "beta", "BETA", ""};
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"alpha", 0}, {"Beta", 1}, {"", 3}, {"gamma", -1}, {"alph", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(dvr::FindStringIndex(list, c.text), c.expected) << c.text;
    }
    // An empty list gives -1.
    EXPECT_EQ(dvr::FindStringIndex({}, "x"), -1);
}

TEST(VideoCompressorText, WideToAnsiGivesUtf8) {
    EXPECT_EQ(dvr::WideToAnsi(u"MPEG-4 V3"), "MPEG-4 V3");
    EXPECT_EQ(dvr::WideToAnsi(u"\u00e9\u4e2d"), "\xc3\xa9\xe4\xb8\xad");
    // A surrogate pair becomes one four-byte sequence, not two replacement marks.
    EXPECT_EQ(dvr::WideToAnsi(u"\U0001F600"), "\xf0\x9f\x98\x80");
    // Lone surrogates cannot be converted.
    EXPECT_EQ(dvr::WideToAnsi(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}),
              "a?b?");
}

TEST(VideoCompressorOpen, OneOpenCompressorIsNeverReplaced) {
    CVideoCompressor compressor;
    // A new compressor starts closed, with quality 5.
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeClosed);
    EXPECT_EQ(compressor.Quality(), 5);

    // A successful open returns a handle other than 0, which means failure, and other than 1.
    // Opened with false, the mode is fast compress.
    const auto handle = compressor.Open(kMP43, false);
    ASSERT_NE(handle, 0u);
    EXPECT_NE(handle, 1u);
    EXPECT_TRUE(compressor.IsOpen());
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeFastCompress);
    EXPECT_EQ(compressor.FourCC(), kMP43);
    EXPECT_EQ(compressor.Description(), "Microsoft MPEG-4 Video Codec V3");

    // While one compressor is open, a different code or a different mode fails and changes
    // nothing.
    EXPECT_EQ(compressor.Open(kMP42, false), 0u);  // another compressor, same mode
    EXPECT_EQ(compressor.Open(kMP43, true), 0u);   // same compressor, another mode
    EXPECT_EQ(compressor.FourCC(), kMP43);
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeFastCompress);
    // Opening the same code in the same mode again returns 1 and keeps the compressor open.
    EXPECT_EQ(compressor.Open(kMP43, false), 1u);

    // Close clears the code and description and returns to the closed mode.
    compressor.Close();
    EXPECT_FALSE(compressor.IsOpen());
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeClosed);
    EXPECT_EQ(compressor.FourCC(), 0u);
    EXPECT_EQ(compressor.Description(), "");

    // Once closed, another compressor can be opened.
    EXPECT_NE(compressor.Open(kMP43, true), 0u);
    // Opened with true, the mode is query, in which CompressImage gives nothing.
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeQuery);
}

TEST(VideoCompressorOpen, UnknownOrUnopenableCodeFails) {
    // An entry whose encoder cannot be found fails to open, and so does a code absent from the
    // catalog.
    const FixedCompressorCatalog catalog({{"Broken", kMP43, 1, "no-such-encoder"}});
    CVideoCompressor compressor(catalog);
    EXPECT_EQ(compressor.Open(kMP43, false), 0u);
    EXPECT_EQ(compressor.Open(MakeFourCC('X', 'V', 'I', 'D'), false), 0u);
    EXPECT_FALSE(compressor.IsOpen());
    EXPECT_EQ(compressor.Mode(), CVideoCompressor::kModeClosed);
    EXPECT_EQ(compressor.FourCC(), 0u);
}

class VideoCompressorCompress : public ::testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    // Checks the header that LockResult hands back: a 40-byte info header with the same size, 24
    // bits and the expected code. It then decodes the data with the matching libavcodec decoder
    // and checks the size, the key frame and which half is blue.
    void ExpectDecodable(const CompressedImageHandle& image, int width, int height,
                         uint32_t fourCC = kMP43, AVCodecID codec = AV_CODEC_ID_MSMPEG4V3) {
        ASSERT_NE(image, nullptr);
        const BITMAPINFOHEADER* header = nullptr;
        const uint8_t* data = CVideoCompressor::LockResult(image.get(), &header);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biSize, 40u);
        EXPECT_EQ(header->biWidth, width);
        EXPECT_EQ(header->biHeight, height);
        EXPECT_EQ(header->biBitCount, 24);
        EXPECT_EQ(header->biCompression, fourCC);
        EXPECT_GT(header->biSizeImage, 0u);
        // LockResult points at the image's own data, and biSizeImage matches the image's size.
        EXPECT_EQ(data, image->Data());
        EXPECT_EQ(header->biSizeImage, image->DataSize());

        DecodedPicture picture;
        ASSERT_TRUE(Decode(codec, *header, data, picture));
        // Unlocked only after decoding, since data is read until then.
        CVideoCompressor::UnlockResult(image.get());
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        EXPECT_TRUE(picture.keyFrame);
        // Blue on top (luma about 41), red below (about 82).
        EXPECT_NEAR(picture.topLuma, 41, 12);
        EXPECT_NEAR(picture.bottomLuma, 82, 12);
    }

    CVideoCompressor compressor_;
    std::vector<uint8_t> frame_ = TwoColourFrame(kWidth, kHeight);
};

TEST_F(VideoCompressorCompress, NothingBeforeOpenOrWhenOpenForQueries) {
    const BITMAPINFOHEADER header = FrameHeader(kWidth, kHeight);
    // Before Open, CompressImage gives nothing and the mode stays closed.
    EXPECT_EQ(compressor_.CompressImage(&header, frame_.data(), false), nullptr);
    EXPECT_EQ(compressor_.Mode(), CVideoCompressor::kModeClosed);
    ASSERT_NE(compressor_.Open(kMP43, true), 0u);
    EXPECT_EQ(compressor_.CompressImage(&header, frame_.data(), false), nullptr);
    EXPECT_EQ(compressor_.Mode(), CVideoCompressor::kModeQuery);
    // Locking no image gives no data.
    EXPECT_EQ(CVideoCompressor::LockResult(nullptr, nullptr), nullptr);
}

TEST_F(VideoCompressorCompress, WebFrameBecomesOneDecodableKeyFrame) {
    ASSERT_NE(compressor_.Open(kMP43, false), 0u);
    // The web frame header carries a quarter of the frame's size; the whole frame is read.
    BITMAPINFOHEADER header = FrameHeader(kWidth, kHeight);
    // 320 x 240 x 3 is 230400 bytes, and a quarter of that is 57600, yet the full frame is
    // compressed.
    header.biSizeImage = 57600;
    const CompressedImageHandle first = compressor_.CompressImage(&header, frame_.data(), false);
    // The first successful compress moves the mode from fast compress to compressing.
    EXPECT_EQ(compressor_.Mode(), CVideoCompressor::kModeCompressing);
    ExpectDecodable(first, kWidth, kHeight);
    // At the low quality used, a web frame stays small.
    EXPECT_LT(first->DataSize(), 4000u);

    // The next frames of the open compressor are key frames too, also after a size change.
    ExpectDecodable(compressor_.CompressImage(&header, frame_, false), kWidth, kHeight);
    const std::vector<uint8_t> small = TwoColourFrame(120, 90);
    const BITMAPINFOHEADER smallHeader = FrameHeader(120, 90);
    // Switching to 120 by 90 and back still gives key frames of the right size.
    ExpectDecodable(compressor_.CompressImage(&smallHeader, small, false), 120, 90);
    ExpectDecodable(compressor_.CompressImage(&header, frame_, false), kWidth, kHeight);
}

TEST_F(VideoCompressorCompress, AnyCompressorTakesTheCatalogsFirst) {
    const FixedCompressorCatalog catalog({
        {"V2", kMP42, 1, EncoderName(AV_CODEC_ID_MSMPEG4V2)},
        {"V3", kMP43, 1, EncoderName(AV_CODEC_ID_MSMPEG4V3)},
    });
    CVideoCompressor compressor(catalog);
    ASSERT_NE(compressor.Open(kMP43, false), 0u);
    const BITMAPINFOHEADER header = FrameHeader(kWidth, kHeight);
    // With true, CompressImage uses the catalog's first entry, V2, even though V3 was opened, so
    // the header carries MP42 and only the V2 decoder can read the image. With false, it goes back
    // to the opened V3.
    ExpectDecodable(compressor.CompressImage(&header, frame_, true), kWidth, kHeight, kMP42,
                    AV_CODEC_ID_MSMPEG4V2);
    ExpectDecodable(compressor.CompressImage(&header, frame_, false), kWidth, kHeight);
}

TEST_F(VideoCompressorCompress, BadInputGivesNothingAndLeavesCompressorUsable) {
    ASSERT_NE(compressor_.Open(kMP43, false), 0u);
    struct Case {
        const char* name;
        // Each change makes an otherwise valid header unusable: wrong depth, compressed input, a
        // short header, extra planes, or zero, negative, top-down, odd or oversized dimensions.
        void (*change)(BITMAPINFOHEADER&);
    } cases[] = {
        {"32 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 32; }},
        {"8 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }},
        {"compressed input", [](BITMAPINFOHEADER& h) { h.biCompression = kMP43; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -320; }},
        {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -240; }},
        {"odd width", [](BITMAPINFOHEADER& h) { h.biWidth = 319; }},
        {"odd height", [](BITMAPINFOHEADER& h) { h.biHeight = 239; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 0x7FFFFFFE; }},
        {"too wide",
         [](BITMAPINFOHEADER& h) {
             // 8192 by 2 is only 16384 pixels, so the width alone is refused here.
             h.biWidth = 8192;
             h.biHeight = 2;
         }},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER header = FrameHeader(kWidth, kHeight);
        c.change(header);
        EXPECT_EQ(compressor_.CompressImage(&header, frame_.data(), false), nullptr) << c.name;
    }

    const BITMAPINFOHEADER header = FrameHeader(kWidth, kHeight);
    // A missing header or missing bits give nothing too.
    EXPECT_EQ(compressor_.CompressImage(nullptr, frame_.data(), false), nullptr);
    EXPECT_EQ(compressor_.CompressImage(&header, nullptr, false), nullptr);
    // A buffer shorter than the header's frame (here one row short) is not read past its end.
    const std::span<const uint8_t> shortBits(frame_.data(), frame_.size() - kWidth * 3);
    EXPECT_EQ(compressor_.CompressImage(&header, shortBits, false), nullptr);
    BITMAPINFOHEADER taller = FrameHeader(kWidth, kHeight + 2);
    // A header two rows taller than the 240-row buffer is refused the same way.
    EXPECT_EQ(compressor_.CompressImage(&taller, frame_, false), nullptr);

    // After all these refusals, the same compressor still produces a decodable frame.
    ExpectDecodable(compressor_.CompressImage(&header, frame_, false), kWidth, kHeight);
}

}  // namespace
