// Pushes the data of files being written to the disk at least once a period (one second by
// default), on a thread of its own, so a power cut costs at most about that much of each file and
// the writers (recording threads, capture) never wait for the disk. The first flush of a file
// also syncs the folders given with it, which makes the names of a new file and of new folders
// survive a power cut as well.
//
// Each file is held through a duplicate of the writer's descriptor: the writer may close its own
// at any time; the duplicate goes when the file is removed and no flush uses it any more.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/worker.h"

namespace platform {

// Makes a folder's entries (new names, renames, removals) durable; false when it cannot.
bool SyncFolder(const std::string& folder);

class FileFlusher {
public:
    // Called on the flush thread after each flush of a file, with the file's size as it was
    // flushed: every byte below it is on the disk.
    using Observer = std::function<void(const std::string& path, int64_t size)>;

    explicit FileFlusher(std::chrono::milliseconds period = std::chrono::seconds(1));
    // Ends the thread; files still added are let go unflushed (their writers flush on close).
    ~FileFlusher();
    FileFlusher(const FileFlusher&) = delete;
    FileFlusher& operator=(const FileFlusher&) = delete;

    // Adds a file open for writing; folders are synced once, with its first flush. Returns the
    // handle for Remove, 0 when the descriptor cannot be duplicated (then nothing is flushed).
    int Add(int fd, const std::string& path, std::vector<std::string> folders);
    // Stops flushing the file. A flush of it in progress finishes on its own duplicate.
    void Remove(int handle);

    // Off: nothing is flushed (to measure what the flushes cost); on by default.
    void SetEnabled(bool enabled);
    void SetObserver(Observer observer);
    size_t Files() const;

private:
    struct File;
    void Run(Worker& worker);
    void FlushAll();

    const std::chrono::milliseconds period_;
    mutable std::mutex lock_;
    std::map<int, std::shared_ptr<File>> files_;
    int nextHandle_ = 1;
    bool enabled_ = true;
    Observer observer_;
    Worker worker_;
};

}  // namespace platform
