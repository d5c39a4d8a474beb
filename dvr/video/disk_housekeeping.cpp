/*
 * Frees disk space by deleting whole hour folders (names of ten digits, older than the current
 * hour) under the record root and the backup root, oldest first. Start runs one pass on a worker
 * thread. Run holds the disk lock for the whole pass and cleans the record root, then the backup
 * root, each only if enabled. CleanDisk acts only when free space is at or below the limit, stops
 * once free space reaches the go-on threshold, and leaves alone any folder with a file still held
 * open. Skip reports each skip reason only once until the reason changes.
 */
#include "dvr/video/disk_housekeeping.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "dvr/core/string_ids.h"
#include "dvr/video/recording_names.h"
#include "platform/file_lock.h"
#include "platform/strings.h"

namespace dvr {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHourNameLength = 10;

// Produces YYYYMMDDHH, the form the hour folders are named in; hour 9 ends in "09".
std::string HourKey(const std::tm& local) {
    char key[32];
    std::snprintf(key, sizeof(key), "%04d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour);
    return key;
}

}  // namespace

DiskHousekeeping::DiskHousekeeping(const CDiskSpace& disk, const platform::Clock& clock,
                                   platform::CriticalSection& diskLock, HousekeepingReports reports)
    : disk_(disk), clock_(clock), diskLock_(diskLock), reports_(std::move(reports)) {}

DiskHousekeeping::~DiskHousekeeping() {
    Stop();
}

bool DiskHousekeeping::Start(const HousekeepingSettings& settings) {
    // While a pass is running, a second start is refused.
    if (running_) {
        return false;
    }
    // The previous thread may have finished on its own; it is joined before a new one starts.
    if (worker_.Joinable()) {
        worker_.Stop();  // the last run has ended: only its thread is left to join
    }
    // Set before the thread starts, so an immediate second Start already sees it; the thread
    // clears it when Run returns.
    running_ = 1;
    return worker_.Start([this, settings](platform::Worker& worker) {
        // The stop check asks the worker whether Stop was called, which lets a pass end between
        // folders.
        Run(settings, [&worker] { return !worker.Running(); });
        running_ = 0;
    });
}

void DiskHousekeeping::Stop() {
    worker_.Stop();
    running_ = 0;
}

void DiskHousekeeping::Run(const HousekeepingSettings& settings,
                           const std::function<bool()>& stopRequested) {
    // Held across both roots, so anything else that takes this lock waits until the whole pass
    // ends.
    std::lock_guard<platform::CriticalSection> lock(diskLock_);
    try {
        if (settings.autoDelete) {
            CleanRecordDisk(settings, stopRequested);
        }
        // If a stop came during the record pass, the backup pass is not started.
        if (settings.autoDeleteBackup && !stopRequested()) {
            CleanBackupDisk(settings, stopRequested);
        }
    } catch (...) {
        // Whatever went wrong, the lock is left and the next run tries again.
    }
}

int DiskHousekeeping::CleanRecordDisk(const HousekeepingSettings& settings,
                                      const std::function<bool()>& stopRequested) {
    // In 64 bits: a limit edited by hand must not wrap around to a small or negative one.
    const int64_t limit = int64_t(kUnitsPerGb) * settings.recordLimitGb;
    // For the record root, the pass starts at or below the limit and goes on while free space is
    // below that same limit.
    return CleanDisk({HousekeepingRoot::Record, settings.recordRoot, limit, limit}, stopRequested);
}

int DiskHousekeeping::CleanBackupDisk(const HousekeepingSettings& settings,
                                      const std::function<bool()>& stopRequested) {
    const int64_t limit = int64_t(kUnitsPerGb) * settings.backupLimitGb;
    // For the backup root, the pass goes on until free space is kBackupMargin above the limit, so
    // it frees more than the point at which it started.
    return CleanDisk({HousekeepingRoot::Backup, settings.backupRoot, limit, limit + kBackupMargin},
                     stopRequested);
}

void DiskHousekeeping::Skip(HousekeepingRoot which, int reason, const std::string& root) {
    // Index 0 is the record root, 1 the backup root. A reason that was just reported stays silent
    // until another reason or a successful query replaces it.
    int& last = lastSkip_[which == HousekeepingRoot::Record ? 0 : 1];
    if (last == reason) {
        return;
    }
    last = reason;
    if (reports_.passSkipped) {
        std::string text = " " + platform::Strings::Get(reason);
        if (!root.empty()) {
            text += " " + root;
        }
        reports_.passSkipped(which, text);
    }
}

int DiskHousekeeping::CleanDisk(const Pass& pass, const std::function<bool()>& stopRequested) {
    if (pass.root.empty()) {
        Skip(pass.which, IDS_AUTO_DELETION_NO_FOLDER, "");
        return 0;
    }
    std::optional<int> free = disk_.QueryFreeSpace(pass.root, kFreeFactor);
    if (!free) {
        Skip(pass.which, IDS_AUTO_DELETION_NO_FREE_SPACE, pass.root);
        return 0;
    }
    // A successful query clears the last reason, so the same problem is reported again if it comes
    // back.
    lastSkip_[pass.which == HousekeepingRoot::Record ? 0 : 1] = 0;
    if (*free > pass.runAtOrBelow) {
        return 0;
    }
    if (reports_.passStarted) {
        reports_.passStarted(pass.which);
    }
    int deleted = 0;
    // Only folders below the current hour are returned, so the hour being recorded is never
    // deleted.
    const std::string currentHour = HourKey(platform::Clock::LocalTime(clock_.Now()));
    for (const std::string& name : OldHourFolders(pass.root, currentHour)) {
        if (stopRequested()) {
            break;
        }
        const fs::path folder = fs::path(pass.root) / name;
        // A skipped folder is not counted, and free space is not queried again for it.
        if (HoldsOpenRecording(folder)) {
            continue;
        }
        DeleteFolder(folder);
        ++deleted;
        // Free space is queried again after each deletion; a failed query ends the pass, just as
        // reaching the threshold does.
        free = disk_.QueryFreeSpace(pass.root, kFreeFactor);
        if (!free || *free >= pass.goOnWhileBelow) {
            break;
        }
    }
    // Reported for every record pass that started, even one that deleted nothing.
    if (pass.which == HousekeepingRoot::Record && reports_.recordPassEnded) {
        reports_.recordPassEnded();
    }
    return deleted;
}

// The name must be exactly ten decimal digits.
bool DiskHousekeeping::IsHourFolderName(const std::string& name) {
    return name.size() == kHourNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> DiskHousekeeping::OldHourFolders(const std::string& root,
                                                          const std::string& currentHour) {
    std::vector<std::string> names;
    std::error_code error;
    // A read error ends the listing quietly, and only the entries read so far are kept.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code entryError;
        // Ten digits compare as numbers when they compare as text.
        if (IsHourFolderName(name) && name < currentHour && !it->is_symlink(entryError) &&
            it->is_directory(entryError)) {
            names.push_back(name);
        }
    }
    // Because the names are fixed-width digits, ascending order is oldest first.
    std::sort(names.begin(), names.end());
    return names;
}

bool DiskHousekeeping::HoldsOpenRecording(const fs::path& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code entryError;
        // A writer holds the file it writes under a lock; an ".avi" nobody holds is a
        // leftover that old footage goes with.
        if (it->path().extension() == kOpenExtension && !it->is_directory(entryError) &&
            platform::FileHeldOpen(it->path().string())) {
            return true;
        }
    }
    // A folder that cannot be read is left alone as well.
    return static_cast<bool>(error);
}

void DiskHousekeeping::DeleteFolder(const fs::path& folder) {
    std::error_code error;
    // A failed removal leaves behind whatever could not be removed, and the caller counts the
    // folder as deleted either way.
    fs::remove_all(folder, error);
}

}  // namespace dvr
