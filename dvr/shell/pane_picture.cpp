#include "dvr/shell/pane_picture.h"

#include <cstring>

#include "platform/processor_features.h"

#if defined(__x86_64__)
#define DVR_PANE_VECTOR 1
#include <immintrin.h>
#endif

namespace dvr {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// One row's pixels from columns [0, count), each column's source pixel read as four bytes.
void GatherPortable(const uint8_t* row, const uint32_t* columns, int count, uint32_t* out) {
    for (int x = 0; x < count; ++x) {
        uint32_t bgrx;
        std::memcpy(&bgrx, row + columns[x], sizeof bgrx);
        out[x] = bgrx | kOpaque;
    }
}

#ifdef DVR_PANE_VECTOR

// Eight pixels a step; the rest as above.
__attribute__((target("avx2"))) void GatherVector(const uint8_t* row, const uint32_t* columns,
                                                  int count, uint32_t* out) {
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x));
        const __m256i bgrx = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), offsets, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(bgrx, opaque));
    }
    GatherPortable(row, columns + x, count - x, out + x);
}

bool UseVector(motion::KernelPath path) {
    return path == motion::KernelPath::Best && platform::ProcessorHasAvx2();
}

#endif

// The source index under the centre of target index i of n, for a source of m.
int CentreSample(int i, int n, int m) {
    return int((int64_t(2 * i + 1) * m) / (int64_t(2) * n));
}

}  // namespace

void PanePicture::PrepareTables(int width, int height, int targetWidth, int targetHeight) {
    if (tableSource_[0] == width && tableSource_[1] == height && tableTarget_[0] == targetWidth &&
        tableTarget_[1] == targetHeight) {
        return;
    }
    columnOffsets_.resize(size_t(targetWidth));
    fastColumns_ = 0;
    for (int x = 0; x < targetWidth; ++x) {
        const int column = CentreSample(x, targetWidth, width);
        columnOffsets_[size_t(x)] = uint32_t(column * 3);
        fastColumns_ += column < width - 1 ? 1 : 0;  // the columns rise: these come first
    }
    // Picture row y from the top is buffer row height - 1 - y.
    rowOffsets_.resize(size_t(targetHeight));
    for (int y = 0; y < targetHeight; ++y) {
        const int pictureRow = CentreSample(y, targetHeight, height);
        rowOffsets_[size_t(y)] = uint32_t((height - 1 - pictureRow) * width * 3);
    }
    tableSource_[0] = width;
    tableSource_[1] = height;
    tableTarget_[0] = targetWidth;
    tableTarget_[1] = targetHeight;
}

void PanePicture::Scale(const uint8_t* frame, int width, int height, int targetWidth,
                        int targetHeight, motion::KernelPath path) {
    if (frame == nullptr || width < 1 || height < 1 || targetWidth < 1 || targetHeight < 1) {
        Clear();
        return;
    }
    PrepareTables(width, height, targetWidth, targetHeight);
    pixels_.resize(size_t(targetWidth) * size_t(targetHeight));
    width_ = targetWidth;
    height_ = targetHeight;
    const uint32_t* columns = columnOffsets_.data();
    auto gather = GatherPortable;
#ifdef DVR_PANE_VECTOR
    if (UseVector(path)) {
        gather = GatherVector;
    }
#endif
    (void)path;
    const int fast = fastColumns_;
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < targetHeight; ++y) {
        const uint8_t* row = frame + rowOffsets_[size_t(y)];
        uint32_t* out = pixels_.data() + size_t(y) * size_t(targetWidth);
        // The next row's lines are asked for while this one is gathered: the rows taken lie
        // apart, further than the processor looks ahead on its own.
        if (y + 1 < targetHeight) {
            const uint8_t* next = frame + rowOffsets_[size_t(y) + 1];
            for (size_t at = 0; at < rowBytes; at += 64) {
                __builtin_prefetch(next + at);
            }
        }
        // Four bytes from a pixel's first are its blue, green and red as 0x..RRGGBB and one byte
        // of the next pixel, which the alpha replaces; the row's last pixel has no next one.
        gather(row, columns, fast, out);
        for (int x = fast; x < targetWidth; ++x) {
            const uint8_t* pixel = row + columns[x];
            out[x] = kOpaque | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
        }
    }
}

}  // namespace dvr
