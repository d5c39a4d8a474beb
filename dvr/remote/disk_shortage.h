// The once-a-minute free-space test of the record and backup disks. A short disk is one with
// less than 900 units free on the record root (921,600,000 bytes) or 300 on the backup root
// (307,200,000 bytes), counted as the recorder counts space: whole blocks of 102,400,000 bytes
// times 100; a disk whose free space cannot be read is short. The recording refuses to write
// onto a short disk.
#pragma once

#include <optional>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/disk_space.h"

namespace dvr {

constexpr int kRecordShortageBound = 900;
constexpr int kBackupShortageBound = 300;

struct DiskShortage {
    // Whether the disk is short (a disk that cannot be measured is); nothing when it was not
    // looked at (no backup, or no root), and the flag then keeps its value.
    std::optional<bool> record;
    std::optional<bool> backup;
};

DiskShortage CheckDiskShortage(const CDiskSpace& disk, const StoragePaths& paths);

}  // namespace dvr
