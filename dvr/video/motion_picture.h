// The picture work of the motion detector: the grey, smoothed picture of a 320x240 frame and
// the count of changed pixels and 4x4 blocks between two such pictures.
//
// The smoothing replaces every pixel of buffer rows 0-238 and columns 0-318, row by row from the
// bottom and left to right, by the integer mean of its 3x3 window, in place: the window's pixels
// below and to the left already hold smoothed values. Row 239 and column 319 keep their grey
// values. The window of row 0 and column 0 reaches one pixel outside the picture; that outside
// ring holds copies of the nearest picture pixel's grey value, for the current picture and the
// reference alike.
//
// Two implementations give identical results: a portable one, and on x86-64 processors with
// AVX2 a vector one. The in-place smoothing is a chain from pixel to pixel along a row, but pixels
// on one line x + 2y = d depend only on earlier lines, so the vector version works line by line
// on a skewed copy of the picture in which such a line is contiguous.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvr::motion {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kPixels = kWidth * kHeight;

// A plane holds one byte per pixel with margins around the picture: one row below it (row -1),
// four above it (rows 240-243), 32 columns on either side. Blocks that reach past the picture
// and whole vector loads stay inside the buffer; the margins right of and above the picture are
// zero in every plane a smoothing writes, so they never count as changed.
constexpr int kPlaneMargin = 32;
constexpr int kPlaneStride = kWidth + 2 * kPlaneMargin;  // 384
constexpr int kPlaneRows = 1 + kHeight + 4;
constexpr std::size_t kPlaneBytes = std::size_t(kPlaneStride) * kPlaneRows;

constexpr std::size_t PlaneIndex(int y, int x) {
    return std::size_t(y + 1) * kPlaneStride + std::size_t(x + kPlaneMargin);
}

enum class KernelPath {
    Best,      // the vector implementation where the processor has it
    Portable,  // plain C++ on every processor
};

// True when KernelPath::Best runs the vector implementation on this processor.
bool VectorKernelsAvailable();

// Scratch buffers of one channel's smoothing, allocated once and reused by every call (the
// portable implementation needs none of them).
struct SmoothingScratch {
    std::vector<uint8_t> grey;        // plane of grey values with the outside ring
    std::vector<uint16_t> diagonals;  // the skewed picture being smoothed

    void Allocate();
    void Free();
    bool Allocated() const { return !grey.empty(); }
};

// Makes the grey picture of a 320x240 bottom-up BGR frame (230,400 bytes), smooths it and
// writes it into `plane` (kPlaneBytes, zero in its margins right of and above the picture).
// Returns the sum of the grey values before smoothing.
uint32_t SmoothFrame(const uint8_t* frame, SmoothingScratch& scratch, uint8_t* plane,
                     KernelPath path = KernelPath::Best);

// Which blocks a detection examines: 4x4 blocks whose lower-left pixel is at buffer row
// firstRow + 4i (below endRow) and column firstColumn + 4j (left of endColumn). Blocks are
// clipped to the picture.
struct BlockGrid {
    int firstColumn = 0;
    int endColumn = kWidth;
    int firstRow = 0;
    int endRow = kHeight;
};

struct ChangeCount {
    int changedPixels = 0;  // pixels of examined blocks whose smoothed value differs at all
    int changedBlocks = 0;  // blocks with at least blockThreshold pixels differing by >= the
                            // difference threshold
};

// Compares two smoothed planes block by block. The blocks of the time-stamp zone (lower-left
// corner in buffer rows 1-11 and columns 146-319) are not examined; such a block still counts
// as changed when the block threshold is 0 or less. differenceThreshold must be at least 1.
ChangeCount CountChanges(const uint8_t* current, const uint8_t* reference, const BlockGrid& grid,
                         int differenceThreshold, int blockThreshold,
                         KernelPath path = KernelPath::Best);

}  // namespace dvr::motion
