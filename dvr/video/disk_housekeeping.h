// Automatic deletion of old recordings: when the drive of the record root or of the backup root
// runs short, the oldest hour folders (YYYYMMDDHH) under that root are deleted until enough is
// free again. One run makes at most one pass per root and ends; it runs on a worker thread the
// clock starts every three minutes, holding the disk lock for the whole run.
//
// Free space is counted in units of 102,400,000 bytes times 10, so a limit of n "GB" on the
// recording page (n x 1,024,000,000 bytes) is 100 x n units. A pass runs when free is at most
// 100 x limit and goes on while it is below that (the backup pass: below 100 x limit + 10).
//
// What a pass never deletes: the current hour's folder (and any later one), a folder whose name
// is not ten digits (LOG, the user's own folders), and a folder that holds a file still being
// written (an ".avi" that a recorder holds open under its lock; an ".avi" nobody holds is a
// leftover and goes with its folder).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dvr/video/disk_space.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/worker.h"

namespace dvr {

// What a run reads, copied on the UI thread when the run starts.
struct HousekeepingSettings {
    bool autoDelete = false;        // [OPTION] AUTO: the record root
    bool autoDeleteBackup = false;  // [OPTION] AUTOBACKUP: the backup root
    int recordLimitGb = 1;          // [HDDSET] HDD
    int backupLimitGb = 1;          // [HDDSET] BACKUPHDD
    std::string recordRoot;
    std::string backupRoot;
};

enum class HousekeepingRoot { Record, Backup };

// How a run reports; called on the worker thread.
struct HousekeepingReports {
    // The root's drive is short: deletion starts.
    std::function<void(HousekeepingRoot)> passStarted;
    // The pass could not look at its root; the text goes to the day log.
    std::function<void(HousekeepingRoot, const std::string& text)> passSkipped;
    // The record pass has ended after deleting: the disk gauge is due.
    std::function<void()> recordPassEnded;
};

class DiskHousekeeping {
public:
    static constexpr int kFreeFactor = 10;
    static constexpr int kUnitsPerGb = 100;
    static constexpr int kBackupMargin = 10;

    DiskHousekeeping(const CDiskSpace& disk, const platform::Clock& clock,
                     platform::CriticalSection& diskLock, HousekeepingReports reports);
    ~DiskHousekeeping();
    DiskHousekeeping(const DiskHousekeeping&) = delete;
    DiskHousekeeping& operator=(const DiskHousekeeping&) = delete;

    // Starts one run on the worker; false when a run is still going.
    bool Start(const HousekeepingSettings& settings);
    bool Running() const { return running_.load() != 0; }
    // Asks a run to end after the folder it is deleting, and waits for it.
    void Stop();

    // One run on the calling thread; stopRequested is asked between folders.
    void Run(const HousekeepingSettings& settings, const std::function<bool()>& stopRequested);
    // One pass over a root; returns how many hour folders it deleted.
    int CleanRecordDisk(const HousekeepingSettings& settings,
                        const std::function<bool()>& stopRequested);
    int CleanBackupDisk(const HousekeepingSettings& settings,
                        const std::function<bool()>& stopRequested);

    // "YYYYMMDDHH": ten digits.
    static bool IsHourFolderName(const std::string& name);
    // The hour folders under root older than the hour key, oldest first.
    static std::vector<std::string> OldHourFolders(const std::string& root,
                                                   const std::string& currentHour);
    static bool HoldsOpenRecording(const std::filesystem::path& folder);
    // Deletes a folder with everything in it; failures are left as they are.
    static void DeleteFolder(const std::filesystem::path& folder);

private:
    struct Pass {
        HousekeepingRoot which;
        std::string root;
        int64_t runAtOrBelow;    // free units at which the pass runs
        int64_t goOnWhileBelow;  // free units below which it goes on deleting
    };
    int CleanDisk(const Pass& pass, const std::function<bool()>& stopRequested);
    void Skip(HousekeepingRoot which, int reason, const std::string& root);

    const CDiskSpace& disk_;
    const platform::Clock& clock_;
    platform::CriticalSection& diskLock_;
    HousekeepingReports reports_;
    platform::Worker worker_;
    platform::Flag running_{0};
    // The last skip reported per root (string id, 0 = none): a lasting fault is logged once.
    int lastSkip_[2] = {0, 0};
};

}  // namespace dvr
