#include "dvr/remote/disk_shortage.h"

namespace dvr {

namespace {
std::optional<bool> Short(const CDiskSpace& disk, const std::string& root, int bound) {
    if (root.empty()) {
        return std::nullopt;
    }
    const std::optional<int> free = disk.QueryFreeSpace(root, 100);
    if (!free) {
        return std::nullopt;
    }
    return *free < bound;
}
}  // namespace

DiskShortage CheckDiskShortage(const CDiskSpace& disk, const StoragePaths& paths) {
    DiskShortage shortage;
    shortage.record = Short(disk, paths.recordRoot, kRecordShortageBound);
    if (paths.backupOn) {
        shortage.backup = Short(disk, paths.backupRoot, kBackupShortageBound);
    }
    return shortage;
}

}  // namespace dvr
