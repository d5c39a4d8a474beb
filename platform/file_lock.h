// An exclusive advisory lock (flock) on a lock file, held for the lifetime of the object.
// flock locks belong to the open file description, so two threads of one process that each
// open the lock file exclude each other as two processes do.
#pragma once

#include <optional>
#include <string>

namespace platform {

class FileLock {
public:
    // Opens (creating if needed, mode 0644 less umask) and locks lockPath, waiting for other
    // holders. nullopt when the lock file cannot be opened or locked.
    static std::optional<FileLock> Acquire(const std::string& lockPath);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    void Release();
    int fd_ = -1;
};

// Whether some open description holds a flock on the file: a recording that this or another
// program is writing now (its writer locks it while open). A file that cannot be opened counts
// as not held.
bool FileHeldOpen(const std::string& path);

}  // namespace platform
