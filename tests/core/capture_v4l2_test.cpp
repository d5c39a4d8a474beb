/*
 * Tests the V4L2 capture layer without needing a real camera. It covers mode choice, /dev node
 * name parsing and device listing, and starting a source on paths that hold no camera. It also
 * covers turning VIDIOC_QUERYCTRL answers into dialog controls, the frame-rate limiter, and YUYV
 * and MJPEG conversion to bottom-up BGR. The conversion tests build one known four-colour picture
 * with Quadrant and ToYuv and feed it to FrameConverter either as raw YUYV or as a JPEG made with
 * libavcodec. ExpectQuadrants then samples the centre of each quadrant. Stderr is captured around
 * calls that fail, so their messages stay out of the test log.
 */
#include "platform/capture_v4l2.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "tests/support/test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

using platform::CaptureMode;
using platform::CaptureStart;
using platform::FrameConverter;

constexpr uint32_t kYuyv = V4L2_PIX_FMT_YUYV;
constexpr uint32_t kMjpeg = V4L2_PIX_FMT_MJPEG;
constexpr uint32_t kH264 = V4L2_PIX_FMT_H264;

// Only an exact size match is chosen, and YUYV wins over MJPEG when both offer that size. H264 is
// never chosen. 1280x720 is refused even when advertised, so being advertised alone does not make
// a size acceptable.
TEST(CaptureModeTest, OnlyTheExactSizeInAFormatWeRead) {
    const std::vector<CaptureMode> usual = {
        {kMjpeg, 640, 480}, {kYuyv, 640, 480}, {kYuyv, 320, 240}, {kMjpeg, 1280, 720}};
    const struct {
        std::vector<CaptureMode> advertised;
        int width;
        int height;
        std::optional<CaptureMode> chosen;
    } cases[] = {
        {usual, 640, 480, CaptureMode{kYuyv, 640, 480}},  // YUYV before MJPEG
        {usual, 320, 240, CaptureMode{kYuyv, 320, 240}},
        {{{kMjpeg, 320, 240}, {kYuyv, 640, 480}}, 320, 240, CaptureMode{kMjpeg, 320, 240}},
        {{{kYuyv, 352, 288}, {kYuyv, 640, 360}}, 320, 240, std::nullopt},  // nothing near is taken
        {{{kYuyv, 640, 360}}, 640, 480, std::nullopt},
        {{{kYuyv, 320, 180}, {kYuyv, 240, 320}}, 320, 240, std::nullopt},
        {{{kH264, 640, 480}}, 640, 480, std::nullopt},  // a format we cannot read
        {usual, 1280, 720, std::nullopt},               // advertised, but not a size we take
        {usual, 320, 480, std::nullopt},
        {{}, 320, 240, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ChooseCaptureMode(c.advertised, c.width, c.height), c.chosen)
            << c.width << "x" << c.height << " from " << c.advertised.size() << " modes";
    }
}

// A name is accepted only as lowercase "video" followed by at least one decimal digit and nothing
// else, so a sign, a trailing letter or an empty suffix all give nullopt.
TEST(CaptureDeviceListTest, VideoNodesInNumberOrder) {
    const struct {
        const char* name;
        std::optional<int> index;
    } cases[] = {{"video0", 0},
                 {"video10", 10},
                 {"video2", 2},
                 {"video", std::nullopt},
                 {"videox", std::nullopt},
                 {"video1a", std::nullopt},
                 {"video-1", std::nullopt},
                 {"vbi0", std::nullopt},
                 {"Video0", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::VideoNodeIndex(c.name), c.index) << c.name;
    }
}

// An empty directory, plain files named like video nodes and a directory that does not exist all
// give an empty list rather than an error.
TEST(CaptureDeviceListTest, NoDeviceGivesAnEmptyList) {
    testing_support::TempDir dir;
    EXPECT_TRUE(platform::ListV4l2Devices(dir.str()).empty());
    // Entries that look like video nodes but are no capture device are left out.
    for (const char* name : {"video0", "video1", "video12", "media0"}) {
        testing_support::WriteFileBytes(dir.file(name), "not a camera");
    }
    // Opening or querying these plain files can print to stderr; capturing it keeps the test
    // output quiet.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::ListV4l2Devices(dir.str()).empty());
    EXPECT_TRUE(platform::ListV4l2Devices(dir.file("missing")).empty());
    testing::internal::GetCapturedStderr();
    // Whatever this machine has, never more than four.
    EXPECT_LE(platform::ListV4l2Devices("/dev").size(), 4u);
}

// On both a missing path and a plain file, the expected result depends only on the request. A size
// the chooser takes gives kNotConnected, a size it never takes gives kModeNotOffered, and a zero
// frame rate gives kFailed.
TEST(V4l2CaptureSourceTest, AMissingDeviceIsNotConnected) {
    testing_support::TempDir dir;
    testing_support::WriteFileBytes(dir.file("video0"), "not a camera");
    int calls = 0;
    // Counts deliveries; no start here may ever call it.
    auto callback = [&](double, std::vector<uint8_t>&) { ++calls; };
    testing::internal::CaptureStderr();
    for (const std::string& path : {dir.file("video9"), dir.file("video0")}) {
        platform::V4l2CaptureSource source({"Cam", path});
        EXPECT_EQ(source.Name(), "Cam");
        EXPECT_EQ(source.Start(320, 240, 30, callback), CaptureStart::kNotConnected) << path;
        EXPECT_EQ(source.Start(352, 288, 30, callback), CaptureStart::kModeNotOffered) << path;
        EXPECT_EQ(source.Start(640, 480, 0, callback), CaptureStart::kFailed) << path;
        EXPECT_FALSE(source.Running());
        // Stop is called on a source that never ran, to check that this is tolerated.
        source.Stop();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 0);
}

// With no device behind the path, the control list is empty and setting a control reports failure.
TEST(V4l2CaptureSourceTest, SettingsOfADeviceThatIsNotThereAreNone) {
    testing_support::TempDir dir;
    testing::internal::CaptureStderr();
    platform::V4l2CaptureSource source({"Cam", dir.file("video9")});
    EXPECT_TRUE(source.Controls().empty());
    EXPECT_FALSE(source.SetControl(V4L2_CID_BRIGHTNESS, 10));
    testing::internal::GetCapturedStderr();
}

// What the SETUP dialog makes of the device's answers to VIDIOC_QUERYCTRL.
TEST(CaptureControlTest, QueryAnswersBecomeTheDialogsControls) {
    // Builds a fake VIDIOC_QUERYCTRL answer. The name is cut to the 32-byte field, and the
    // value-initialised struct leaves shorter names zero-terminated.
    auto query = [](uint32_t id, uint32_t type, const char* name, int min, int max, int step,
                    int def, uint32_t flags) {
        v4l2_queryctrl q{};
        q.id = id;
        q.type = type;
        std::copy(name, name + std::min<size_t>(std::strlen(name), sizeof(q.name)), q.name);
        q.minimum = min;
        q.maximum = max;
        q.step = step;
        q.default_value = def;
        q.flags = flags;
        return q;
    };
    using K = platform::CaptureControlKind;
    // Three edge cases are encoded here. A step of 0 is expected to become 1, and a default
    // outside the range (9000 above max 6500) is expected to be clamped to 6500. Both INACTIVE and
    // READ_ONLY mark a control inactive, while DISABLED, control-class entries and INTEGER64
    // controls are not offered at all.
    const struct {
        v4l2_queryctrl query;
        bool offered;
        K kind;
        int step;
        int defaultValue;
        bool inactive;
    } cases[] = {
        {query(V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0, 0), true,
         K::kInteger, 1, 0, false},
        {query(V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Auto", 0, 1, 1,
               1, 0),
         true, K::kBoolean, 1, 1, false},
        {query(V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1,
               1, 0),
         true, K::kMenu, 1, 1, false},
        // Set by the camera itself while automatic white balance is on.
        {query(V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CTRL_TYPE_INTEGER,
               "White Balance Temperature", 2800, 6500, 0, 9000, V4L2_CTRL_FLAG_INACTIVE),
         true, K::kInteger, 1, 6500, true},
        {query(V4L2_CID_GAIN, V4L2_CTRL_TYPE_INTEGER, "Gain", 0, 255, 1, 0,
               V4L2_CTRL_FLAG_READ_ONLY),
         true, K::kInteger, 1, 0, true},
        {query(V4L2_CID_HUE, V4L2_CTRL_TYPE_INTEGER, "Hue", -180, 180, 1, 0,
               V4L2_CTRL_FLAG_DISABLED),
         false, K::kInteger, 0, 0, false},
        {query(V4L2_CID_USER_CLASS, V4L2_CTRL_TYPE_CTRL_CLASS, "User Controls", 0, 0, 0, 0, 0),
         false, K::kInteger, 0, 0, false},
        {query(V4L2_CID_PAN_ABSOLUTE, V4L2_CTRL_TYPE_INTEGER64, "Pan", 0, 10, 1, 0, 0), false,
         K::kInteger, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The v4l2 name field is an unsigned byte array; it is read as a C string, which relies on
        // the zero terminator left by the builder.
        const auto* name = reinterpret_cast<const char*>(c.query.name);
        SCOPED_TRACE(name);
        const std::optional<platform::CaptureControl> control =
            platform::CaptureControlFromQuery(c.query);
        // ASSERT rather than EXPECT, so a wrong offered flag stops before dereferencing an empty
        // optional.
        ASSERT_EQ(control.has_value(), c.offered);
        if (!control) {
            continue;
        }
        EXPECT_EQ(control->id, c.query.id);
        EXPECT_EQ(control->name, name);
        EXPECT_EQ(control->kind, c.kind);
        EXPECT_EQ(control->step, c.step);
        EXPECT_EQ(control->defaultValue, c.defaultValue);
        EXPECT_EQ(control->inactive, c.inactive);
    }
    // A name that fills all 32 bytes has no terminating zero.
    v4l2_queryctrl full = query(V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "", 0, 1, 1, 0, 0);
    // Filling every byte removes the terminator, so the conversion must bound the copy by the
    // field size to yield exactly 32 characters.
    std::fill(std::begin(full.name), std::end(full.name), 'x');
    EXPECT_EQ(platform::CaptureControlFromQuery(full)->name, std::string(32, 'x'));
}

// Camera frames at cameraFps with a little jitter, counted through a limiter over seconds.
int PassedFrames(double cameraFps, double askedFps, double from, double seconds) {
    // The frame count is round(seconds * cameraFps), e.g. 3 * 30 = 90. The jitter cycles -2 ms, 0
    // and +2 ms. The max with 0 keeps the first timestamp from going negative when from is 0,
    // since frame 0 has jitter -0.002.
    platform::FrameRateLimiter limiter(askedFps);
    int passed = 0;
    const int frames = static_cast<int>(std::lround(seconds * cameraFps));
    for (int i = 0; i < frames; ++i) {
        const double jitter = (i % 3 - 1) * 0.002;
        passed += limiter.Accept(std::max(0.0, from + i / cameraFps + jitter)) ? 1 : 0;
    }
    return passed;
}

// Each expected count is min(camera, asked) * 3, within one frame. For 30 to 20 the expected 60
// means two frames in three pass. So the limiter has to hold the asked rate on average, not simply
// pass every n-th frame, which would give 45.
TEST(FrameRateLimiterTest, DropsDownToTheAskedRate) {
    const struct {
        double camera;
        double asked;
        int expected;  // over 3 seconds
    } cases[] = {
        {30, 30, 90}, {30, 60, 90}, {30, 15, 45}, {30, 10, 30},
        {30, 20, 60}, {30, 1, 3},   {25, 7, 21},  {15, 14, 42},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(PassedFrames(c.camera, c.asked, 0, 3), c.expected, 1)
            << c.camera << " -> " << c.asked;
    }
}

// With a 0.1 s interval, 0.02 is too early and 0.1 passes.
TEST(FrameRateLimiterTest, AfterAGapNoBurst) {
    platform::FrameRateLimiter limiter(10);
    EXPECT_TRUE(limiter.Accept(0));
    EXPECT_FALSE(limiter.Accept(0.02));
    EXPECT_TRUE(limiter.Accept(0.1));
    // Nothing for five seconds: the next frame passes, then the rate holds again.
    EXPECT_TRUE(limiter.Accept(5.0));
    EXPECT_FALSE(limiter.Accept(5.033));
    EXPECT_FALSE(limiter.Accept(5.066));
    EXPECT_TRUE(limiter.Accept(5.1));
}

// A known picture: top left red, top right green, bottom left blue, bottom right white.
struct Rgb {
    int r, g, b;
};
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Halves use integer division; for width 320, x < 160 is left.
Rgb Quadrant(int x, int y, int width, int height) {
    const bool top = y < height / 2;
    const bool left = x < width / 2;
    return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
}

// BT.601; video range for camera YUYV, full range for JPEG.
void ToYuv(const Rgb& c, bool fullRange, int* y, int* u, int* v) {
    const double luma = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    const double cb = (c.b - luma) / 1.772;
    const double cr = (c.r - luma) / 1.402;
    if (fullRange) {
        *y = int(std::lround(luma));
        *u = std::clamp(int(std::lround(128 + cb)), 0, 255);
        *v = std::clamp(int(std::lround(128 + cr)), 0, 255);
    } else {
        *y = int(std::lround(16 + luma * 219 / 255));
        *u = int(std::lround(128 + cb * 224 / 255));
        *v = int(std::lround(128 + cr * 224 / 255));
    }
}

std::vector<uint8_t> YuyvPicture(int width, int height, int stride) {
    // Padding bytes are filled with 0x55 so that a converter reading them would show wrong
    // colours.
    std::vector<uint8_t> data(static_cast<size_t>(stride) * height, 0x55);
    for (int y = 0; y < height; ++y) {
        // Each 4-byte YUYV group holds two pixels sharing U and V, taken from the even pixel.
        // Width/2 is even for the tested sizes, so no pair straddles a quadrant edge.
        for (int x = 0; x < width; x += 2) {
            int luma, u, v;
            ToYuv(Quadrant(x, y, width, height), false, &luma, &u, &v);
            uint8_t* p = &data[static_cast<size_t>(y) * stride + x * 2];
            p[0] = uint8_t(luma);
            p[1] = uint8_t(u);
            p[2] = uint8_t(luma);
            p[3] = uint8_t(v);
        }
    }
    return data;
}

// Checks the middle of each quadrant, reading the output as bottom-up BGR.
void ExpectQuadrants(const std::vector<uint8_t>& bgr, int width, int height, int tolerance) {
    for (const int y : {height / 4, height * 3 / 4}) {
        for (const int x : {width / 4, width * 3 / 4}) {
            const Rgb want = Quadrant(x, y, width, height);
            // Picture row y is expected at output row height-1-y, with bytes in blue, green, red
            // order.
            const uint8_t* p = &bgr[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
            EXPECT_NEAR(p[0], want.b, tolerance) << "blue at " << x << "," << y;
            EXPECT_NEAR(p[1], want.g, tolerance) << "green at " << x << "," << y;
            EXPECT_NEAR(p[2], want.r, tolerance) << "red at " << x << "," << y;
        }
    }
}

TEST(FrameConverterTest, YuyvBecomesBottomUpBgr) {
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        for (const int padding : {0, 64}) {
            const int stride = width * 2 + padding;
            const auto yuyv = YuyvPicture(width, height, stride);
            FrameConverter converter(kYuyv, width, height, stride);
            std::vector<uint8_t> bgr(converter.OutputLength());
            // Output rows carry no padding: width * height * 3 bytes.
            ASSERT_EQ(bgr.size(), size_t(width) * height * 3);
            ASSERT_TRUE(converter.Convert(yuyv.data(), yuyv.size(), bgr.data()));
            ExpectQuadrants(bgr, width, height, 3);
            // A frame cut short is not a frame of this mode.
            const size_t whole = size_t(stride) * (height - 1) + width * 2;
            EXPECT_TRUE(converter.Convert(yuyv.data(), whole, bgr.data()));
            EXPECT_FALSE(converter.Convert(yuyv.data(), whole - 1, bgr.data()));
            EXPECT_FALSE(converter.Convert(yuyv.data(), 0, bgr.data()));
        }
    }
}

// Encodes the known picture as one JPEG frame, as an MJPEG camera sends it.
std::vector<uint8_t> JpegPicture(int width, int height) {
    // An empty result means no MJPEG encoder; the tests then skip.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        return {};
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    // Full-range 4:2:2 halves chroma only horizontally, hence the x/2 chroma index and the
    // full-range ToYuv below.
    context->pix_fmt = AV_PIX_FMT_YUVJ422P;
    context->time_base = {1, 30};
    // A fixed quantiser of 2 keeps JPEG loss small enough for the tolerance of 8.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
    std::vector<uint8_t> jpeg;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (avcodec_open2(context, codec, nullptr) == 0) {
        frame->format = context->pix_fmt;
        frame->width = width;
        frame->height = height;
        frame->quality = context->global_quality;
        av_frame_get_buffer(frame, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int luma, u, v;
                ToYuv(Quadrant(x, y, width, height), true, &luma, &u, &v);
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(luma);
                // Both pixels of a pair write the same chroma sample, which holds because a pair
                // never crosses a quadrant edge.
                frame->data[1][y * frame->linesize[1] + x / 2] = uint8_t(u);
                frame->data[2][y * frame->linesize[2] + x / 2] = uint8_t(v);
            }
        }
        if (avcodec_send_frame(context, frame) == 0 &&
            avcodec_receive_packet(context, packet) == 0) {
            jpeg.assign(packet->data, packet->data + packet->size);
        }
    }
    // All three objects are freed on every path, including a failed open.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return jpeg;
}

TEST(FrameConverterTest, MjpegBecomesBottomUpBgr) {
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        const auto jpeg = JpegPicture(width, height);
        if (jpeg.empty()) {
            GTEST_SKIP() << "this libavcodec has no MJPEG encoder to make the test picture";
        }
        FrameConverter converter(kMjpeg, width, height);
        std::vector<uint8_t> bgr(converter.OutputLength());
        ASSERT_TRUE(converter.Convert(jpeg.data(), jpeg.size(), bgr.data()));
        // JPEG loss gets a tolerance of 8, against 3 for raw YUYV.
        ExpectQuadrants(bgr, width, height, 8);
        // The decoder keeps going after a frame it could not read.
        const std::vector<uint8_t> garbage(5000, 0xA7);
        testing::internal::CaptureStderr();
        // Garbage, a truncated JPEG and zero bytes must all fail. The full frame afterwards must
        // still decode, so a bad frame cannot leave the converter stuck.
        EXPECT_FALSE(converter.Convert(garbage.data(), garbage.size(), bgr.data()));
        EXPECT_FALSE(converter.Convert(jpeg.data(), jpeg.size() / 3, bgr.data()));
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(converter.Convert(jpeg.data(), 0, bgr.data()));
        // Zeroing first proves the colours checked next come from this decode, not the earlier
        // one.
        std::fill(bgr.begin(), bgr.end(), 0);
        ASSERT_TRUE(converter.Convert(jpeg.data(), jpeg.size(), bgr.data()));
        ExpectQuadrants(bgr, width, height, 8);
    }
}

TEST(FrameConverterTest, AFrameOfAnotherSizeIsDropped) {
    const auto jpeg = JpegPicture(640, 480);
    if (jpeg.empty()) {
        GTEST_SKIP() << "this libavcodec has no MJPEG encoder to make the test picture";
    }
    FrameConverter converter(kMjpeg, 320, 240);
    std::vector<uint8_t> bgr(converter.OutputLength(), 0x11);
    // A decoded size that differs from the mode must fail without writing anything, so every 0x11
    // byte is still in place.
    EXPECT_FALSE(converter.Convert(jpeg.data(), jpeg.size(), bgr.data()));
    EXPECT_TRUE(std::all_of(bgr.begin(), bgr.end(), [](uint8_t b) { return b == 0x11; }));

    // A format the converter cannot read refuses every frame.
    FrameConverter other(kH264, 320, 240);
    EXPECT_FALSE(other.Convert(jpeg.data(), jpeg.size(), bgr.data()));
}

}  // namespace
