#include "dvr/video/motion_detector.h"

namespace dvr {

void CMotionDetector::Init() {
    pixelOffsets_.resize(kPixels);
    for (int i = 0; i < kPixels; ++i) {
        pixelOffsets_[i] = 3 * i;
    }
    constexpr int kSmallRow = kSmallWidth * 3;
    constexpr int kLargeRow = kLargeWidth * 3;
    for (int y = 0; y < kSmallHeight; ++y) {
        halving_.pictureRow[y] = (kSmallHeight - 1 - y) * kSmallRow;
        halving_.sourceRow[y] = 2 * y * kLargeRow;
        halving_.nextSourceRow[y] = (2 * y + 1) * kLargeRow;
    }
    for (int x = 0; x < kSmallWidth; ++x) {
        halving_.sourceColumn[x] = 2 * x * 3;
        halving_.nextSourceColumn[x] = (2 * x + 1) * 3;
    }
}

}  // namespace dvr
