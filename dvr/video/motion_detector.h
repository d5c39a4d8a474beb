// The motion detector. For now it holds the address tables that it shares with the frame
// functions: the pixel offsets of a 320x240 frame and the tables that halve a 640x480 frame.
// Init builds them once at start-up, before any capture thread runs; afterwards they are only
// read, so any thread may use them without a lock.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "dvr/video/frame_format.h"

namespace dvr {

class CMotionDetector {
public:
    static constexpr int kPixels = kSmallWidth * kSmallHeight;  // 76,800

    // Byte offsets that turn a 640x480 frame into a 320x240 one, indexed by the output row y
    // or column x.
    struct HalvingTables {
        std::array<int, kSmallHeight> pictureRow{};  // picture row y from the top: 229,440 - 960y
        std::array<int, kSmallHeight> sourceRow{};   // source row 2y: 2y x 1,920
        std::array<int, kSmallHeight> nextSourceRow{};    // source row 2y+1
        std::array<int, kSmallWidth> sourceColumn{};      // source column 2x: 2x x 3
        std::array<int, kSmallWidth> nextSourceColumn{};  // source column 2x+1
    };

    CMotionDetector() = default;
    virtual ~CMotionDetector() = default;
    CMotionDetector(const CMotionDetector&) = delete;
    CMotionDetector& operator=(const CMotionDetector&) = delete;

    // Builds the tables; calling it again rebuilds the same values.
    void Init();
    bool IsInitialised() const { return !pixelOffsets_.empty(); }

    // Entry i (= 320 x row + column) is 3i, the byte offset of that pixel; empty before Init.
    std::span<const int> PixelOffsets() const { return pixelOffsets_; }
    const HalvingTables& Halving() const { return halving_; }

private:
    std::vector<int> pixelOffsets_;
    HalvingTables halving_;
};

}  // namespace dvr
