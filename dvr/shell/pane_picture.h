// A camera frame made ready for a live pane: scaled to the pane's size by taking the nearest
// pixel, picture rows top-down, one 32-bit 0xffRRGGBB pixel each (QImage::Format_RGB32), so the
// pane paints it as it is. The streaming thread does this once per frame; a paint then neither
// converts nor scales a full frame.
#pragma once

#include <cstdint>
#include <vector>

#include "dvr/video/motion_picture.h"

namespace dvr {

class PanePicture {
public:
    // Makes the picture of a bottom-up 24-bit BGR frame (width x height, rows of width x 3
    // bytes) at targetWidth x targetHeight. Target pixel (x, y), y counted from the top, shows
    // picture pixel (((2x + 1) * width) / (2 * targetWidth), ((2y + 1) * height) /
    // (2 * targetHeight)): the source pixel under the target pixel's centre. Sizes below 1 give
    // an empty picture. On processors with AVX2 a vector implementation gives the same picture.
    void Scale(const uint8_t* frame, int width, int height, int targetWidth, int targetHeight,
               motion::KernelPath path = motion::KernelPath::Best);

    const uint32_t* Pixels() const { return pixels_.data(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Eight target pixels of a row: four 16-byte loads at these offsets from the row's start
    // (each holding two of the pixels) and the byte shuffles that place them.
    struct ShuffleGroup {
        alignas(32) int8_t first[32];
        alignas(32) int8_t second[32];
        uint32_t load[4];
    };

    bool Empty() const { return width_ == 0 || height_ == 0; }
    void Clear() { width_ = height_ = 0; }

private:
    // Byte offsets into the frame of each target column and row, kept while the sizes stay.
    void PrepareTables(int width, int height, int targetWidth, int targetHeight);

    // The leading groups of eight columns the vector shuffle can take.
    void PrepareShuffleGroups(size_t rowBytes);

    std::vector<uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> columnOffsets_;
    std::vector<uint32_t> rowOffsets_;
    std::vector<ShuffleGroup> shuffleGroups_;
    int fastColumns_ = 0;  // leading columns whose source pixel is not the row's last
    int tableSource_[2] = {0, 0};
    int tableTarget_[2] = {0, 0};
};

}  // namespace dvr
