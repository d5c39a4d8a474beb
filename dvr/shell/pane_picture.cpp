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

// Eight target pixels from four 16-byte loads at their shuffle group's offsets: two loads in
// each 128-bit half, each shuffled to the two pixels it holds, the halves' results ORed.
__attribute__((target("avx2"))) void ShuffleGroups(const uint8_t* row,
                                                   const PanePicture::ShuffleGroup* groups,
                                                   int count, uint32_t* out) {
    const __m256i opaque = _mm256_set1_epi32(int(kOpaque));
    for (int g = 0; g < count; ++g) {
        const PanePicture::ShuffleGroup& group = groups[g];
        const __m256i first = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.load[0]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.load[2])), 1);
        const __m256i second = _mm256_inserti128_si256(
            _mm256_castsi128_si256(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.load[1]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + group.load[3])), 1);
        const __m256i pixels = _mm256_or_si256(
            _mm256_shuffle_epi8(first,
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(group.first))),
            _mm256_shuffle_epi8(second,
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(group.second))));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g),
                            _mm256_or_si256(pixels, opaque));
    }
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
    PrepareShuffleGroups(size_t(width) * 3);
    tableSource_[0] = width;
    tableSource_[1] = height;
    tableTarget_[0] = targetWidth;
    tableTarget_[1] = targetHeight;
}

void PanePicture::PrepareShuffleGroups(size_t rowBytes) {
    shuffleGroups_.clear();
    const int targetWidth = int(columnOffsets_.size());
    for (int x = 0; x + 8 <= targetWidth; x += 8) {
        ShuffleGroup group{};
        bool fits = true;
        // Load k holds pixels x + 2k and x + 2k + 1; loads 0 and 1 fill the low 128-bit half
        // (pixels 0-3), loads 2 and 3 the high one (pixels 4-7), each half 16 output bytes.
        for (int k = 0; k < 4; ++k) {
            const uint32_t base = columnOffsets_[size_t(x + 2 * k)];
            group.load[k] = base;
            fits = fits && base + 16 <= rowBytes &&
                   columnOffsets_[size_t(x + 2 * k + 1)] - base + 3 <= 16;
        }
        if (!fits) {
            break;  // the columns rise evenly: the groups after this one would not fit either
        }
        for (int half = 0; half < 2; ++half) {
            for (int which = 0; which < 2; ++which) {
                int8_t* mask = (which == 0 ? group.first : group.second) + 16 * half;
                const int k = which + 2 * half;  // as ShuffleGroups pairs the loads
                std::memset(mask, -128, 16);
                for (int p = 0; p < 2; ++p) {
                    const int pixel = 2 * k + p;  // within the group
                    const uint32_t from = columnOffsets_[size_t(x + pixel)] - group.load[k];
                    const int to = 4 * (pixel - 4 * half);
                    for (int byte = 0; byte < 3; ++byte) {
                        mask[to + byte] = int8_t(from + uint32_t(byte));
                    }
                }
            }
        }
        shuffleGroups_.push_back(group);
    }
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
    int shuffled = 0;
#ifdef DVR_PANE_VECTOR
    if (UseVector(path)) {
        shuffled = int(shuffleGroups_.size());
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
#ifdef DVR_PANE_VECTOR
        ShuffleGroups(row, shuffleGroups_.data(), shuffled, out);
#endif
        const int done = 8 * shuffled;
        GatherPortable(row, columns + done, fast - done, out + done);
        for (int x = fast; x < targetWidth; ++x) {
            const uint8_t* pixel = row + columns[x];
            out[x] = kOpaque | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
        }
    }
}

}  // namespace dvr
