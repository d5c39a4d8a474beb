#include "dvr/core/disk_gauge.h"

#include <algorithm>
#include <cstdio>

namespace dvr {

namespace {

constexpr uint64_t kBlockBytes = 102'400'000;  // the recorder's unit of free space
constexpr double kSmallestShown = 1.0;

}  // namespace

int FreePercent(uint64_t freeBytes, uint64_t totalBytes) {
    if (freeBytes == 0 || totalBytes == 0) {
        return 0;
    }
    // 128 bits: free x 100 overflows 64 bits on drives of some 180 petabytes.
    const unsigned __int128 percent = static_cast<unsigned __int128>(freeBytes) * 100 / totalBytes;
    return static_cast<int>(std::min<unsigned __int128>(percent, 100));
}

DiskGauge ComputeDiskGauge(const std::optional<platform::DiskFree>& recordDrive) {
    DiskGauge gauge;
    const uint64_t freeBytes = recordDrive ? recordDrive->freeBytes : 0;
    gauge.freePercent =
        recordDrive ? FreePercent(recordDrive->freeBytes, recordDrive->totalBytes) : 0;
    // The first picture always lights and every full tenth free lights one more; an entirely
    // free drive would ask for an eleventh, which the gauge does not have.
    gauge.litPictures = std::min((gauge.freePercent + 10) / 10, kGaugePictures);
    for (int i = 0; i < gauge.litPictures; ++i) {
        gauge.lit[i] = true;
    }
    // Whole units first, as the free-space query counts them, then tenths of them. Large
    // drives show their real value.
    const double shown =
        std::max(static_cast<double>(freeBytes / kBlockBytes) * 0.1, kSmallestShown);
    char text[48];
    std::snprintf(text, sizeof(text), "%2.1f", shown);
    gauge.freeText = text;
    return gauge;
}

}  // namespace dvr
