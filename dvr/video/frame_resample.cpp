#include "dvr/video/frame_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dvr/video/frame_format.h"

namespace dvr {
namespace {

// Larger than any capture size; keeps the size arithmetic far from overflow.
constexpr int kMaxSide = 8192;

}  // namespace

bool ZoomFrame(int sourceHeight, int sourceWidth, float factor, std::span<const uint8_t> source,
               std::vector<uint8_t>& out) {
    if (!(factor > 0.0f && factor <= 1.0f) || sourceHeight <= 0 || sourceWidth <= 0 ||
        sourceHeight > kMaxSide || sourceWidth > kMaxSide) {
        return false;
    }
    const std::size_t sourceStride = PaddedRowBytes(sourceWidth);
    if (source.size() != sourceStride * std::size_t(sourceHeight)) {
        return false;
    }
    const int height = int(float(sourceHeight) * factor);
    const int width = int(float(sourceWidth) * factor);
    if (height <= 0 || width <= 0) {
        return false;
    }
    const std::size_t stride = PaddedRowBytes(width);
    out.resize(stride * std::size_t(height));  // keeps its allocation when the size repeats

    for (int r = 0; r < height; ++r) {
        const float y = float(r) / factor;
        const int y0 = int(y);
        const float dy = y - float(y0);
        uint8_t* target = out.data() + std::size_t(r) * stride;
        if (y0 > sourceHeight - 1) {
            std::memset(target, 0, stride);
            continue;
        }
        const uint8_t* row0 = source.data() + std::size_t(y0) * sourceStride;
        const uint8_t* row1 =
            source.data() + std::size_t(std::min(y0 + 1, sourceHeight - 1)) * sourceStride;
        for (int c = 0; c < width; ++c) {
            const float x = float(c) / factor;
            const int x0 = int(x);
            const float dx = x - float(x0);
            uint8_t* pixel = target + std::size_t(c) * 3;
            if (x0 > sourceWidth - 1) {
                pixel[0] = pixel[1] = pixel[2] = 0;
                continue;
            }
            const std::size_t left = std::size_t(x0) * 3;
            const std::size_t right = std::size_t(std::min(x0 + 1, sourceWidth - 1)) * 3;
            for (int k = 0; k < 3; ++k) {
                const float value =
                    (1.0f - dx) * ((1.0f - dy) * row0[left + k] + dy * row1[left + k]) +
                    dx * ((1.0f - dy) * row0[right + k] + dy * row1[right + k]);
                pixel[k] = uint8_t(std::min(value, 255.0f));
            }
        }
        std::fill(target + std::size_t(width) * 3, target + stride, uint8_t{0});
    }
    return true;
}

bool HalveFrame(std::span<const uint8_t> source, const CMotionDetector& tables,
                std::vector<uint8_t>& out) {
    if (source.size() != kLargeFrameBytes || !tables.IsInitialised()) {
        return false;
    }
    out.resize(kSmallFrameBytes);
    const std::span<const int> offsets = tables.PixelOffsets();
    const CMotionDetector::HalvingTables& halving = tables.Halving();
    for (int y = 0; y < kSmallHeight; ++y) {
        const uint8_t* sourceRow = source.data() + halving.sourceRow[y];
        for (int x = 0; x < kSmallWidth; ++x) {
            const uint8_t* from = sourceRow + halving.sourceColumn[x];
            uint8_t* to = out.data() + offsets[y * kSmallWidth + x];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    return true;
}

}  // namespace dvr
