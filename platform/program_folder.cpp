/*
 * Gives the running executable's folder from /proc/self/exe unless a ScopedProgramFolder has set
 * an override shared by the whole process and guarded by a mutex. Each scope puts back the
 * override it replaced when destroyed, so nested scopes must end in reverse order.
 */
#include "platform/program_folder.h"

#include <limits.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {
std::mutex overrideMutex;
std::string overrideFolder;

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}
}  // namespace

std::string ProgramFile() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string ProgramFolder() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (!overrideFolder.empty()) {
            return overrideFolder;
        }
    }
    const std::string file = ProgramFile();
    const auto slash = file.rfind('/');
    // A failed readlink leaves an empty path with no slash, so the current folder stands in.
    if (slash == std::string::npos) {
        return "./";
    }
    return file.substr(0, slash + 1);
}

ScopedProgramFolder::ScopedProgramFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(overrideMutex);
    previous_ = overrideFolder;
    // An empty folder clears the override so the real folder returns; any other folder is made to
    // end with '/'.
    overrideFolder = folder.empty() ? std::string() : WithSlash(folder);
}

ScopedProgramFolder::~ScopedProgramFolder() {
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideFolder = previous_;
}

}  // namespace platform
