#include "platform/file_flusher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

bool SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

struct FileFlusher::File {
    int fd = -1;
    std::string path;
    std::vector<std::string> folders;  // synced with the first flush, then forgotten
    ~File() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

FileFlusher::FileFlusher(std::chrono::milliseconds period) : period_(period) {}

FileFlusher::~FileFlusher() {
    worker_.Stop();
}

int FileFlusher::Add(int fd, const std::string& path, std::vector<std::string> folders) {
    auto file = std::make_shared<File>();
    file->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (file->fd < 0) {
        return 0;
    }
    file->path = path;
    file->folders = std::move(folders);
    std::lock_guard<std::mutex> guard(lock_);
    const int handle = nextHandle_++;
    files_[handle] = std::move(file);
    if (!worker_.Running()) {
        if (worker_.Joinable()) {
            worker_.Stop();
        }
        worker_.Start([this](Worker& worker) { Run(worker); });
    }
    return handle;
}

void FileFlusher::Remove(int handle) {
    std::shared_ptr<File> gone;
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = files_.find(handle);
    if (it != files_.end()) {
        gone = std::move(it->second);
        files_.erase(it);
    }
}

void FileFlusher::SetEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(lock_);
    enabled_ = enabled;
}

void FileFlusher::SetObserver(Observer observer) {
    std::lock_guard<std::mutex> guard(lock_);
    observer_ = std::move(observer);
}

size_t FileFlusher::Files() const {
    std::lock_guard<std::mutex> guard(lock_);
    return files_.size();
}

void FileFlusher::Run(Worker& worker) {
    NameThisThread("file flush");
    // Passes start a period apart, however long the disk takes with one.
    auto next = std::chrono::steady_clock::now() + period_;
    while (worker.Running()) {
        const auto now = std::chrono::steady_clock::now();
        if (now < next) {
            worker.WaitForWake(std::chrono::ceil<std::chrono::milliseconds>(next - now));
            continue;  // asks again whether it is time, or whether to end
        }
        next = std::max(next + period_, now);
        FlushAll();
    }
}

void FileFlusher::FlushAll() {
    std::vector<std::shared_ptr<File>> files;
    Observer observer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!enabled_) {
            return;
        }
        for (const auto& entry : files_) {
            files.push_back(entry.second);
        }
        observer = observer_;
    }
    // Writing back every file first lets the disk take them together; each wait then finds
    // most of its pages done.
    for (const auto& file : files) {
        ::sync_file_range(file->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (const auto& file : files) {
        struct stat info {};
        // The size first: everything written before it is covered by the flush that follows.
        const bool sized = ::fstat(file->fd, &info) == 0;
        if (::fdatasync(file->fd) != 0) {
            continue;  // a failing disk: the writer hears of it from its own writes
        }
        std::vector<std::string> folders;
        {
            std::lock_guard<std::mutex> guard(lock_);
            folders.swap(file->folders);
        }
        for (const std::string& folder : folders) {
            SyncFolder(folder);
        }
        if (observer && sized) {
            observer(file->path, int64_t(info.st_size));
        }
    }
}

}  // namespace platform
