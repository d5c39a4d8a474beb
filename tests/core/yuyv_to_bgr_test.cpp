#include "platform/yuyv_to_bgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Convert(const Bytes& yuyv, int width, int height, int stride, bool allowVector) {
    Bytes bgr(size_t(width) * height * 3);
    platform::YuyvToBgr(yuyv.data(), width, height, stride, bgr.data(), allowVector);
    return bgr;
}

Bytes RandomYuyv(int stride, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes yuyv(size_t(stride) * height);
    for (uint8_t& byte : yuyv) {
        byte = uint8_t(random());
    }
    return yuyv;
}

// The vector implementation gives the plain one's bytes, over every value (clamping included),
// at the capture sizes, with padded rows and with a rest of pixels.
TEST(YuyvToBgrTest, VectorAndPortableAgree) {
    const struct {
        int width, height, stride;
    } cases[] = {{640, 480, 1280}, {320, 240, 704}, {22, 3, 44}};
    for (const auto& c : cases) {
        const Bytes yuyv = RandomYuyv(c.stride, c.height, uint32_t(c.width));
        EXPECT_EQ(Convert(yuyv, c.width, c.height, c.stride, true),
                  Convert(yuyv, c.width, c.height, c.stride, false))
            << c.width;
    }
}

// Every colour the camera can send, against BT.601 in real numbers (luma 16-235 and chroma
// 16-240 to 0-255): at most one level apart.
TEST(YuyvToBgrTest, WithinOneLevelOfTheStandard) {
    // One row per (U, V) pair on a grid, its pixels running through the luma values.
    Bytes yuyv;
    std::vector<std::array<int, 3>> sources;  // Y, U, V of each pixel
    for (int u = 0; u < 256; u += 5) {
        for (int v = 0; v < 256; v += 5) {
            for (int y = 0; y < 256; y += 5) {
                yuyv.insert(yuyv.end(), {uint8_t(y), uint8_t(u), uint8_t(y), uint8_t(v)});
                sources.push_back({y, u, v});
                sources.push_back({y, u, v});
            }
        }
    }
    const int width = int(sources.size());
    for (const bool vector : {true, false}) {
        const Bytes bgr = Convert(yuyv, width, 1, width * 2, vector);
        int worst = 0;
        for (int x = 0; x < width; ++x) {
            const double c = (sources[size_t(x)][0] - 16) * 255.0 / 219;
            const double d = (sources[size_t(x)][1] - 128) * 255.0 / 224;
            const double e = (sources[size_t(x)][2] - 128) * 255.0 / 224;
            const double want[3] = {c + 1.772 * d,
                                    c - 0.114 * 1.772 / 0.587 * d - 0.299 * 1.402 / 0.587 * e,
                                    c + 1.402 * e};
            for (int k = 0; k < 3; ++k) {
                const int expected = int(std::lround(std::clamp(want[k], 0.0, 255.0)));
                worst = std::max(worst, std::abs(int(bgr[size_t(3 * x + k)]) - expected));
            }
        }
        EXPECT_LE(worst, 1) << (vector ? "vector" : "portable");
    }
}

}  // namespace
