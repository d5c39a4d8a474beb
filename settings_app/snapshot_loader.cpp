/*
 * Loads a recorder snapshot as raw 24-bit pixels and paints a stored motion area onto it.
 * LoadSnapshot accepts only a file whose headers match the fixed 320 x 240 format. PaintStoredArea
 * then works on that buffer's bottom-up rows, turning area rows counted from the top into stored
 * rows.
 */
#include "settings_app/snapshot_loader.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/bitmap_types.h"

namespace trendlomark {

std::optional<std::vector<uint8_t>> LoadSnapshot(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The file size, taken before the headers are read, bounds the pixel data: the offset plus
    // 230400 bytes must fit inside it.
    in.seekg(0, std::ios::end);
    const std::streamoff fileSize = in.tellg();
    in.seekg(0, std::ios::beg);
    platform::BITMAPFILEHEADER file{};
    platform::BITMAPINFOHEADER info{};
    if (!in.read(reinterpret_cast<char*>(&file), sizeof file) ||
        !in.read(reinterpret_cast<char*>(&info), sizeof info)) {
        return std::nullopt;
    }
    const bool wellFormed =
        file.bfType == 0x4D42 /* "BM" */ && info.biSize >= sizeof info &&
        info.biWidth == kSnapshotWidth && info.biHeight == kSnapshotHeight &&
        info.biBitCount == 24 && info.biCompression == platform::BI_RGB &&
        file.bfOffBits >= sizeof file + info.biSize &&
        std::streamoff(file.bfOffBits) + std::streamoff(kSnapshotBytes) <= fileSize;
    if (!wellFormed) {
        return std::nullopt;
    }
    // Each row is 960 bytes, already a multiple of four, so the rows carry no padding and 960 x
    // 240 = 230400 bytes are read in one go.
    std::vector<uint8_t> pixels(kSnapshotBytes);
    in.seekg(file.bfOffBits);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()))) {
        return std::nullopt;
    }
    return pixels;
}

void PaintStoredArea(std::vector<uint8_t>& pixels, const PictureRect& stored) {
    if (pixels.size() < kSnapshotBytes ||
        (stored.left == 0 && stored.top == 0 && stored.right == 0 && stored.bottom == 0)) {
        return;
    }
    // Each bound is clamped to 0..320 or 0..240, so an area lying partly outside the picture is
    // painted only where it overlaps.
    const PictureRect area = stored.Normalized();
    const int left = std::clamp(area.left, 0, kSnapshotWidth);
    const int right = std::clamp(area.right, 0, kSnapshotWidth);
    // Rows of the picture from the top, the same rows the recorder checks for motion.
    const int top = std::clamp(area.top, 0, kSnapshotHeight);
    const int bottom = std::clamp(area.bottom, 0, kSnapshotHeight);
    for (int y = top; y < bottom; ++y) {
        // Rows are stored bottom-up: picture row 0, counted from the top, is stored row 239.
        uint8_t* row = pixels.data() + std::size_t(kSnapshotHeight - 1 - y) * kSnapshotRowBytes;
        // The border test uses the unclamped normalised edges, so an edge that lies outside the
        // picture draws no border on that side.
        const bool edgeRow = y == area.top || y == area.bottom - 1;
        for (int x = left; x < right; ++x) {
            uint8_t* pixel = row + x * 3;
            if (edgeRow || x == area.left || x == area.right - 1) {
                std::memset(pixel, 0, 3);
            } else {
                // Byte 0 of a BGR pixel is blue; green and red keep the picture's values.
                pixel[0] = 255;
            }
        }
    }
}

}  // namespace trendlomark
