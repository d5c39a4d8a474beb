/*
 * Maps stored drive-letter paths under HomeFolder and answers storage questions with POSIX calls.
 * IsFixedDrive walks up to the nearest existing folder and reads its statfs magic number. For FUSE
 * only, it resolves the folder and looks up the mount type in /proc/self/mountinfo through
 * MountTypeOf, and IsLocalFilesystem then decides. QueryFree reads statvfs, and CreateFolder and
 * RenameNoReplace wrap mkdir and renameat2.
 */
#include "platform/storage.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {
constexpr long kFuseMagic = 0x65735546;

// Walks up one parent at a time until a directory exists; the root is its own parent, so the walk
// stops there. A relative path with no existing part ends empty, and an error from is_directory
// counts as not a directory.
std::filesystem::path NearestExistingFolder(std::filesystem::path path) {
    std::error_code ec;
    while (!path.empty() && !std::filesystem::is_directory(path, ec)) {
        if (path == path.parent_path()) {
            break;
        }
        path = path.parent_path();
    }
    return path;
}
// A mount point as mountinfo writes it: blanks, tabs, line breaks and backslashes are octal
// escapes ("\040").
std::string UnescapeMountPath(const std::string& field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            // Three octal digits give the byte: "\040" is 0*64 + 4*8 + 0 = 32, a blank. A
            // backslash not followed by three octal digits is kept as it is.
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool PathIsUnder(const std::string& path, const std::string& mountPoint) {
    // The root holds every path. Any other mount point must match up to a '/' or the path's end,
    // so "/home" holds "/home" and "/home/a" but not "/homework".
    if (mountPoint == "/") {
        return true;
    }
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string ReadMountInfo() {
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
}  // namespace

std::string MountTypeOf(const std::string& path, const std::string& mountInfo) {
    std::istringstream lines(mountInfo);
    std::string line;
    std::size_t bestLength = 0;
    std::string type;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::string field;
        // The fields before the lone "-" are the fixed ones, the fifth being the mount point, and
        // the first field after it is the file system type. A line with fewer than five fixed
        // fields or no type is skipped.
        while (fields >> field && field != "-") {
            before.push_back(field);
        }
        std::string fsType;
        if (before.size() < 5 || !(fields >> fsType)) {
            continue;
        }
        const std::string mountPoint = UnescapeMountPath(before[4]);
        // The longest mount point that holds the path; of equal ones the later, which lies on top.
        if (PathIsUnder(path, mountPoint) && mountPoint.size() >= bestLength) {
            bestLength = mountPoint.size();
            type = fsType;
        }
    }
    return type;
}

bool IsLocalFilesystem(long magic, const std::string& mountType) {
    // Magic numbers of the network filesystems (linux/magic.h and the FUSE/CIFS headers).
    constexpr long kCifs = 0xFF534D42;
    constexpr long kSmb2 = 0xFE534D42;
    constexpr long kCeph = 0x00C36400;
    constexpr long kAfs = 0x5346414F;
    constexpr long kNcp = 0x564C;
    switch (magic) {
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case CODA_SUPER_MAGIC:
        case kCifs:
        case kSmb2:
        case kCeph:
        case kAfs:
        case kNcp:
            return false;
        case kFuseMagic:
            // FUSE on a block device of this machine (ntfs-3g, exfat-fuse) mounts as "fuseblk";
            // every other FUSE file system (sshfs and the like) may lie anywhere.
            return mountType == "fuseblk";
        default:
            return true;
    }
}

std::string HomeFolder() {
    // HOME comes first, then the password entry of the real user id, and "/tmp" when neither gives
    // a folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

std::string MapStoredPath(const std::string& stored) {
    std::string path = stored;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // Example: "D:\data\x" has become "D:/data/x"; the letter and colon are cut and leading
    // slashes dropped, giving "<home>/data/x", while "C:\" alone gives <home>.
    const bool hasDriveLetter = path.size() >= 2 &&
                                std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
                                path[1] == ':';
    if (!hasDriveLetter) {
        return path;
    }
    std::string rest = path.substr(2);
    while (!rest.empty() && rest.front() == '/') {
        rest.erase(rest.begin());
    }
    std::string home = HomeFolder();
    if (!home.empty() && home.back() == '/') {
        home.pop_back();
    }
    return rest.empty() ? home : home + "/" + rest;
}

std::optional<DiskFree> Storage::QueryFree(const std::string& path) const {
    if (path.empty()) {
        return std::nullopt;
    }
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    DiskFree result;
    // Both counts are in fragments of f_frsize bytes, widened before multiplying: 1000 available
    // fragments of 4096 bytes give 4096000 free bytes.
    result.freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    result.totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return result;
}

bool Storage::IsFixedDrive(const std::string& path) const {
    if (path.empty() || path.front() != '/') {
        return false;
    }
    const auto folder = NearestExistingFolder(path);
    struct statfs info {};
    if (folder.empty() || ::statfs(folder.c_str(), &info) != 0) {
        return false;
    }
    const long magic = static_cast<long>(info.f_type);
    std::string mountType;
    // Only FUSE needs the mount type. Mount points in mountinfo are canonical, so the folder is
    // resolved through symbolic links first; if that fails, it is looked up as it stands.
    if (magic == kFuseMagic) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(folder, ec);
        mountType = MountTypeOf(ec ? folder.string() : real.string(), ReadMountInfo());
    }
    return IsLocalFilesystem(magic, mountType);
}

const Storage& SystemStorage() {
    static const Storage storage;
    return storage;
}

bool CreateFolder(const std::string& path) {
    // The 0755 mode is further narrowed by the umask. On failure, EEXIST counts as success only
    // when the existing entry is a directory, so an existing plain file gives false.
    if (::mkdir(path.c_str(), 0755) == 0) {
        return true;
    }
    struct stat info {};
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    // renameat2(RENAME_NOREPLACE) is atomic; link + unlink is the fallback for filesystems
    // that lack it.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // A target that exists stops here. Any other failure tries link, which itself fails when the
    // target exists, so the fallback also never replaces it.
    if (errno == EEXIST) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

}  // namespace platform
