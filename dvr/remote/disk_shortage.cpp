#include "dvr/remote/disk_shortage.h"

namespace dvr {

namespace {
std::optional<bool> Short(const CDiskSpace& disk, const std::string& root, int bound) {
    if (root.empty()) {
        return std::nullopt;
    }
    // A disk whose free space cannot be read counts as short: nothing says there is room, and
    // the user learns from the log that the disk needs looking at.
    return disk.GetFreeSpace(root, 100) < bound;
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
