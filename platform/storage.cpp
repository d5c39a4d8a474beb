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

namespace platform {

namespace {
bool IsNetworkFilesystem(long type) {
    // Magic numbers of the network filesystems (linux/magic.h and the FUSE/CIFS headers).
    constexpr long kCifs = 0xFF534D42;
    constexpr long kSmb2 = 0xFE534D42;
    constexpr long kFuse = 0x65735546;
    constexpr long kCeph = 0x00C36400;
    constexpr long kAfs = 0x5346414F;
    constexpr long kNcp = 0x564C;
    switch (type) {
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case CODA_SUPER_MAGIC:
        case kCifs:
        case kSmb2:
        case kFuse:
        case kCeph:
        case kAfs:
        case kNcp:
            return true;
        default:
            return false;
    }
}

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
}  // namespace

std::string HomeFolder() {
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
    return !IsNetworkFilesystem(static_cast<long>(info.f_type));
}

const Storage& SystemStorage() {
    static const Storage storage;
    return storage;
}

bool CreateFolder(const std::string& path) {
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
