/*
 * Copies values between the main window's separate groups and the flat AdminValues the sheet
 * edits. TakeAdminValues and PutAdminValues map the same fields in opposite directions. Put also
 * derives each channel's displayIntervalMs, which AdminValues does not hold. StoragePaths keeps
 * backupOn as an int, while the sheet uses a bool.
 */
#include "dvr/admin/admin_values.h"

namespace dvr {

AdminValues TakeAdminValues(const PerChannel<std::string>& names, const OperatingOptions& options,
                            const StoragePaths& paths, const RemoteState& remote) {
    AdminValues v;
    v.maxWebClients = remote.maxWebClients;
    v.webTimeLimit = remote.webTimeLimit;
    v.exitHour = options.exitHour;
    v.exitMinute = options.exitMinute;
    v.fileHours = options.fileHours;
    v.rotationSeconds = options.rotationSeconds;
    v.recordRoot = paths.recordRoot;
    v.backupRoot = paths.backupRoot;
    // Any nonzero value counts as on, and PutAdminValues writes back 1, so a stored 2 returns as
    // 1.
    v.backupOn = paths.backupOn != 0;
    v.autoDelete = options.autoDelete;
    v.autoDeleteBackup = options.autoDeleteBackup;
    v.recordLimitGb = options.recordLimitGb;
    v.backupLimitGb = options.backupLimitGb;
    // Per-channel values sit in slots 1..kChannels; slot 0 is not copied.
    for (int ch = 1; ch <= kChannels; ++ch) {
        v.name[ch] = names[ch];
        v.timeStamp[ch] = options.channel[ch].timeStamp;
        v.displayRate[ch] = options.channel[ch].displayRate;
        v.recordRate[ch] = options.channel[ch].recordRate;
    }
    return v;
}

void PutAdminValues(const AdminValues& v, PerChannel<std::string>& names, OperatingOptions& options,
                    StoragePaths& paths, RemoteState& remote) {
    remote.maxWebClients = v.maxWebClients;
    remote.webTimeLimit = v.webTimeLimit;
    options.exitHour = v.exitHour;
    options.exitMinute = v.exitMinute;
    options.fileHours = v.fileHours;
    options.rotationSeconds = v.rotationSeconds;
    paths.recordRoot = v.recordRoot;
    paths.backupRoot = v.backupRoot;
    paths.backupOn = v.backupOn ? 1 : 0;
    options.autoDelete = v.autoDelete;
    options.autoDeleteBackup = v.autoDeleteBackup;
    options.recordLimitGb = v.recordLimitGb;
    options.backupLimitGb = v.backupLimitGb;
    for (int ch = 1; ch <= kChannels; ++ch) {
        names[ch] = v.name[ch];
        ChannelOptions& channel = options.channel[ch];
        channel.timeStamp = v.timeStamp[ch];
        channel.displayRate = v.displayRate[ch];
        // Integer division gives the frame interval: rate 15 gives 66 ms and rate 7 gives 142 ms.
        // A rate of 0 or less is treated as 1, giving 1000 ms and no division by zero.
        channel.displayIntervalMs = 1000 / (v.displayRate[ch] > 0 ? v.displayRate[ch] : 1);
        channel.recordRate = v.recordRate[ch];
    }
}

}  // namespace dvr
