// The disk gauge of the main window: ten pictures that light up from the first with the share
// of the record drive that is free, and a label with the free space in units of about a
// gigabyte (102,400,000 bytes x 10).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/storage.h"

namespace dvr {

constexpr int kGaugePictures = 10;  // controls IDC_GAUGE1 .. IDC_GAUGE1 + 9

struct DiskGauge {
    int freePercent = 0;
    int litPictures = 0;  // the first litPictures show the second gauge bitmap
    std::array<bool, kGaugePictures> lit{};
    std::string freeText;  // "%2.1f"
};

// free x 100 / total, 0 when either is 0; never above 100.
int FreePercent(uint64_t freeBytes, uint64_t totalBytes);

// The gauge for the record drive's figures; a drive that cannot be measured shows as empty.
DiskGauge ComputeDiskGauge(const std::optional<platform::DiskFree>& recordDrive);

}  // namespace dvr
