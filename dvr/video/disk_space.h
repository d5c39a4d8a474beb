// Free space of the drives that hold recordings, in the units the recorder counts in: whole
// blocks of 102,400,000 bytes times a caller's factor (factor 100 makes the unit about a
// megabyte, factor 10 about ten).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/storage.h"

namespace dvr {

class CDiskSpace {
public:
    static constexpr uint64_t kBlockBytes = 102'400'000;

    explicit CDiskSpace(const platform::Storage& storage = platform::SystemStorage())
        : storage_(&storage) {}
    virtual ~CDiskSpace() = default;

    // (free bytes / 102,400,000) x factor; 0 when nothing is free or the query fails.
    int GetFreeSpace(const std::string& path, int factor) const;

    // The same, but nullopt when the place cannot be measured, so a caller can tell "full"
    // from "unknown".
    std::optional<int> QueryFreeSpace(const std::string& path, int factor) const;

private:
    const platform::Storage* storage_;
};

// Bytes of one "GB" of the free-space limits ([HDDSET] HDD and BACKUPHDD).
constexpr uint64_t kLimitGbBytes = 1'024'000'000;

// The limit a drive of totalBytes can keep free: at least 1 and less than the whole drive
// (a larger one would have every older recording deleted). Nothing when limitGb is such a
// limit, else the limit to use instead.
std::optional<int> BoundedSpaceLimit(int limitGb, uint64_t totalBytes);

}  // namespace dvr
