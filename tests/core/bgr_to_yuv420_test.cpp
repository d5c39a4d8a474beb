#include "platform/bgr_to_yuv420.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

using Bytes = std::vector<uint8_t>;

struct Yuv {
    int width;
    int height;
    Bytes y, u, v;
    explicit Yuv(int w, int h)
        : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {}
    platform::Yuv420Planes Planes() {
        return {y.data(), u.data(), v.data(), width, width / 2, width / 2};
    }
};

Yuv Convert(const Bytes& bgr, int width, int height, bool allowVector = true) {
    Yuv out(width, height);
    platform::BgrToYuv420(bgr.data(), width, height, size_t(width) * 3, out.Planes(), allowVector);
    return out;
}

Bytes Uniform(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    Bytes frame(size_t(width) * height * 3);
    for (size_t i = 0; i < frame.size(); i += 3) {
        frame[i] = b;
        frame[i + 1] = g;
        frame[i + 2] = r;
    }
    return frame;
}

// The studio-range values of the primaries (within a level of the textbook 82, 145, 41), on
// every pixel and in both implementations.
TEST(BgrToYuv420Test, PrimariesGiveTheirStudioRangeValues) {
    const struct {
        uint8_t b, g, r;
        int y, u, v;
    } cases[] = {{0, 0, 0, 16, 128, 128},   {255, 255, 255, 235, 128, 128},
                 {0, 0, 255, 82, 90, 240},  {0, 255, 0, 144, 54, 34},
                 {255, 0, 0, 41, 240, 110}, {128, 128, 128, 126, 128, 128}};
    for (const bool vector : {true, false}) {
        for (const auto& c : cases) {
            const Yuv out = Convert(Uniform(96, 4, c.b, c.g, c.r), 96, 4, vector);
            const std::string label = std::to_string(c.b) + "," + std::to_string(c.g) + "," +
                                      std::to_string(c.r) + (vector ? " vector" : " portable");
            EXPECT_TRUE(
                std::all_of(out.y.begin(), out.y.end(), [&](uint8_t y) { return y == c.y; }))
                << label << " Y " << int(out.y[0]);
            EXPECT_TRUE(
                std::all_of(out.u.begin(), out.u.end(), [&](uint8_t u) { return u == c.u; }))
                << label << " U " << int(out.u[0]);
            EXPECT_TRUE(
                std::all_of(out.v.begin(), out.v.end(), [&](uint8_t v) { return v == c.v; }))
                << label << " V " << int(out.v[0]);
        }
    }
}

// The first stored row is the bottom of the picture; chroma is the rounded mean of its block.
TEST(BgrToYuv420Test, RowsTurnTopDownAndChromaIsTheBlockMean) {
    constexpr int kWidth = 72;  // two vector steps and a rest
    constexpr int kHeight = 4;
    Bytes frame = Uniform(kWidth, kHeight, 0, 0, 0);
    // Stored rows 2 and 3 (the top of the picture): red and blue columns in turn.
    for (int row = 2; row < 4; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            frame[(size_t(row) * kWidth + x) * 3 + (x % 2 ? 0 : 2)] = 255;
        }
    }
    for (const bool vector : {true, false}) {
        const Yuv out = Convert(frame, kWidth, kHeight, vector);
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(out.y[size_t(x)], x % 2 ? 41 : 82) << x;  // the top row: blue and red
            EXPECT_EQ(out.y[size_t(3 * kWidth + x)], 16) << x;  // the bottom row: black
        }
        // Red and blue halves: R' = B' = 128, G' = 0.
        for (int x = 0; x < kWidth / 2; ++x) {
            EXPECT_EQ(out.u[size_t(x)], 165) << x;
            EXPECT_EQ(out.v[size_t(x)], 175) << x;
            EXPECT_EQ(out.u[size_t(kWidth / 2 + x)], 128) << x;
        }
    }
}

// The vector implementation gives the plain one's bytes, at the recorder's sizes and with a rest.
TEST(BgrToYuv420Test, VectorAndPortableAgree) {
    std::mt19937 random(3);
    for (const auto& [width, height] :
         {std::pair{640, 480}, std::pair{320, 240}, std::pair{72, 6}, std::pair{2, 2}}) {
        Bytes frame(size_t(width) * height * 3);
        for (uint8_t& byte : frame) {
            byte = uint8_t(random());
        }
        const Yuv vector = Convert(frame, width, height, true);
        const Yuv portable = Convert(frame, width, height, false);
        EXPECT_EQ(vector.y, portable.y) << width;
        EXPECT_EQ(vector.u, portable.u) << width;
        EXPECT_EQ(vector.v, portable.v) << width;
    }
}

// Luma agrees with the video library's own BT.601 conversion to within one level.
TEST(BgrToYuv420Test, LumaMatchesTheLibrarysConversion) {
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    std::mt19937 random(9);
    Bytes frame(size_t(kWidth) * kHeight * 3);
    for (uint8_t& byte : frame) {
        byte = uint8_t(random());
    }
    const Yuv ours = Convert(frame, kWidth, kHeight);
    Yuv theirs(kWidth, kHeight);
    SwsContext* scaler =
        sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kWidth, kHeight, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    ASSERT_NE(scaler, nullptr);
    const uint8_t* source[] = {frame.data() + size_t(kHeight - 1) * kWidth * 3};
    const int sourceStride[] = {-kWidth * 3};
    uint8_t* target[] = {theirs.y.data(), theirs.u.data(), theirs.v.data()};
    const int targetStride[] = {kWidth, kWidth / 2, kWidth / 2};
    sws_scale(scaler, source, sourceStride, 0, kHeight, target, targetStride);
    sws_freeContext(scaler);
    int worst = 0;
    for (size_t i = 0; i < ours.y.size(); ++i) {
        worst = std::max(worst, std::abs(int(ours.y[i]) - int(theirs.y[i])));
    }
    EXPECT_LE(worst, 1);
}

}  // namespace
