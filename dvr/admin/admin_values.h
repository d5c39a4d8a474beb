// The values the administration sheet edits. The main window keeps them live in its member
// groups; the sheet works on a copy of the same shape (AdminEdits) that only its OK puts in
// force, so Cancel leaves everything as it was.
#pragma once

#include <string>

#include "dvr/core/clock_work.h"
#include "dvr/core/main_dialog_state.h"

namespace dvr {

struct AdminValues {
    // The web viewers: how many at once (0-3) and for how long (minutes, 0 = no limit).
    int maxWebClients = 1;
    int webTimeLimit = 0;
    // The automatic exit: both set or both kNoExitTime.
    int exitHour = kNoExitTime;
    int exitMinute = kNoExitTime;
    int fileHours = 1;         // length of a record file, 1-12 hours
    int rotationSeconds = 10;  // channel rotation, 5-60 seconds
    std::string recordRoot;
    std::string backupRoot;
    bool backupOn = false;
    PerChannel<int> timeStamp{};
    PerChannel<std::string> name{};
    // Automatic deletion and the free space to keep, per root.
    int autoDelete = 1;
    int autoDeleteBackup = 0;
    int recordLimitGb = 1;
    int backupLimitGb = 1;
    PerChannel<int> displayRate{};
    PerChannel<int> recordRate{};
};

using AdminEdits = AdminValues;

// The main window's live values as the sheet sees them.
AdminValues TakeAdminValues(const PerChannel<std::string>& names, const OperatingOptions& options,
                            const StoragePaths& paths, const RemoteState& remote);
// Puts values back into the main window's groups (the callers publish them afterwards).
void PutAdminValues(const AdminValues& values, PerChannel<std::string>& names,
                    OperatingOptions& options, StoragePaths& paths, RemoteState& remote);

}  // namespace dvr
