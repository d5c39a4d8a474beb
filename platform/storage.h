// Stands in for drive letters, GetLogicalDriveStrings / GetDriveType, GetDiskFreeSpaceEx,
// CreateDirectory and MoveFile.
//
// Mapping of stored paths (registry values, settings) to this system:
//  - "C:\VEXOBACKUP" (the Windows default backup root) becomes "<home>/VEXOBACKUP";
//  - any other "<letter>:\rest" becomes "<home>/rest": a drive letter names no place here;
//  - every '\' becomes '/'; a POSIX path stays as it is.
// A "fixed drive" is an absolute path whose nearest existing folder lies on a local
// filesystem: not NFS, SMB/CIFS and the like, and of the FUSE file systems only those on a
// block device of this machine ("fuseblk": ntfs-3g, exfat-fuse), not sshfs and its kind. The
// "drive" of a root is the root itself: free space is asked of the root folder with statvfs,
// and is the space available to this program (f_bavail, without the blocks kept for the
// superuser), so a root on its own mount is measured there. A query that fails is an error,
// never "0 bytes free".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

std::string MapStoredPath(const std::string& stored);

// The file system type that mount table text (as /proc/self/mountinfo gives it) names for the
// mount holding an absolute, canonical path: "ext4", "fuseblk", "fuse.sshfs"; empty when none.
std::string MountTypeOf(const std::string& path, const std::string& mountInfo);
// Whether a file system of this statfs magic number and mount type counts as a fixed drive.
bool IsLocalFilesystem(long magic, const std::string& mountType);
std::string HomeFolder();

struct DiskFree {
    uint64_t freeBytes = 0;  // free to this user
    uint64_t totalBytes = 0;
};

class Storage {
public:
    virtual ~Storage() = default;
    virtual std::optional<DiskFree> QueryFree(const std::string& path) const;
    virtual bool IsFixedDrive(const std::string& path) const;
};

// The real machine's storage.
const Storage& SystemStorage();

// CreateDirectory: makes the last level only; an existing folder is no error.
bool CreateFolder(const std::string& path);

// MoveFile: fails when the target exists (rename(2) would replace it).
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
