/*
 * Converts a storage query into whole blocks of 102,400,000 bytes times a factor, and checks a
 * limit given in 1,024,000,000-byte GB against a drive's size.
 */
#include "dvr/video/disk_space.h"

#include <algorithm>
#include <climits>

namespace dvr {

std::optional<int> CDiskSpace::QueryFreeSpace(const std::string& path, int factor) const {
    const auto free = storage_->QueryFree(path);
    if (!free) {
        return std::nullopt;
    }
    // A negative factor counts as 0. For example, 1,024,000,000 free bytes are 10 blocks, which is
    // 100 units at factor 10.
    const uint64_t units =
        (free->freeBytes / kBlockBytes) * static_cast<uint64_t>(std::max(factor, 0));
    return static_cast<int>(std::min<uint64_t>(units, INT_MAX));
}

int CDiskSpace::GetFreeSpace(const std::string& path, int factor) const {
    return QueryFreeSpace(path, factor).value_or(0);
}

std::optional<int> BoundedSpaceLimit(int limitGb, uint64_t totalBytes) {
    if (limitGb >= 1 && uint64_t(limitGb) * kLimitGbBytes < totalBytes) {
        return std::nullopt;
    }
    return 1;  // the limit the settings file starts with
}

}  // namespace dvr
