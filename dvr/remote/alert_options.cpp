/*
 * Moves per-channel alert options between the main window's state and an AllAlertOptions copy, and
 * edits that copy. ReadAlertOptions copies out, the toggles and SuspendAlerts or ResumeAlerts
 * change the copy, and StoreAlertOptions puts it back and reports each changed key to the writer.
 * Suspension records which options were on, suspendedSound 1 for the sound and suspendedMessage 1
 * for SMS or 2 for VMS, so a resume turns exactly those on again. The summary functions reduce the
 * copy to a single code.
 */
#include "dvr/remote/alert_options.h"

namespace dvr {

AllAlertOptions ReadAlertOptions(const OperatingOptions& options, const AlarmState& alarm) {
    AllAlertOptions all{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        const ChannelOptions& channel = options.channel[ch];
        all[ch].sound = channel.alarmSound;
        all[ch].sms = channel.sms;
        all[ch].vms = channel.vms;
        all[ch].suspendedSound = alarm.suspendedSound[ch];
        all[ch].suspendedMessage = alarm.suspendedMessage[ch];
    }
    return all;
}

void StoreAlertOptions(const AllAlertOptions& after, const AllAlertOptions& before,
                       OperatingOptions& options, AlarmState& alarm, const AlertKeyWriter& write) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        ChannelOptions& channel = options.channel[ch];
        channel.alarmSound = after[ch].sound;
        channel.sms = after[ch].sms;
        channel.vms = after[ch].vms;
        alarm.suspendedSound[ch] = static_cast<uint8_t>(after[ch].suspendedSound);
        alarm.suspendedMessage[ch] = static_cast<uint8_t>(after[ch].suspendedMessage);
        if (!write) {
            continue;
        }
        if (after[ch].sound != before[ch].sound) {
            write(ch, "SOUND", after[ch].sound);
        }
        if (after[ch].sms != before[ch].sms) {
            write(ch, "SMS", after[ch].sms);
        }
        if (after[ch].vms != before[ch].vms) {
            write(ch, "VMS", after[ch].vms);
        }
    }
}

int AlertDigit(const AlertOptions& options, bool cameraOn) {
    // Trace: camera off gives 0; any flag other than 0 or 1 gives 4; sound with SMS gives 2, with
    // VMS 3, alone 1; without sound SMS gives 5, VMS 6, neither 4. SMS is checked before VMS.
    if (!cameraOn) {
        return 0;
    }
    const int sound = options.sound;
    const int sms = options.sms;
    const int vms = options.vms;
    const bool flags =
        (sound == 0 || sound == 1) && (sms == 0 || sms == 1) && (vms == 0 || vms == 1);
    if (!flags) {
        return 4;
    }
    if (sound == 1) {
        return sms == 1 ? 2 : vms == 1 ? 3 : 1;
    }
    return sms == 1 ? 5 : vms == 1 ? 6 : 4;
}

void ToggleSound(AlertOptions& options) {
    if (options.sound == 1) {
        options.sound = 0;
        // Switching the sound off also drops its suspension, so a later resume cannot turn back on
        // what the user turned off.
        options.suspendedSound = 0;
    } else {
        options.sound = 1;
    }
}

namespace {
// SMS and VMS are never both switched on: one on switches the other off.
void ToggleMessage(int& message, int& other, int& suspendedMessage) {
    if (message == 1) {
        message = 0;
        suspendedMessage = 0;
    } else {
        message = 1;
        other = 0;
    }
}
}  // namespace

void ToggleSms(AlertOptions& options) {
    ToggleMessage(options.sms, options.vms, options.suspendedMessage);
}

void ToggleVms(AlertOptions& options) {
    ToggleMessage(options.vms, options.sms, options.suspendedMessage);
}

void SuspendAlerts(AllAlertOptions& all, const PerChannel<bool>& cameraOn) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!cameraOn[ch]) {
            continue;
        }
        AlertOptions& options = all[ch];
        if (options.sound == 1) {
            options.suspendedSound = 1;
            options.sound = 0;
        }
        // Only one message kind is recorded, SMS taking precedence, since the toggles keep at most
        // one of them on.
        if (options.sms == 1) {
            options.suspendedMessage = 1;
            options.sms = 0;
        } else if (options.vms == 1) {
            options.suspendedMessage = 2;
            options.vms = 0;
        }
    }
}

bool ResumeAlerts(AllAlertOptions& all, const PerChannel<bool>& cameraOn, bool forget) {
    bool any = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!cameraOn[ch]) {
            continue;
        }
        AlertOptions& options = all[ch];
        if (options.suspendedSound == 1) {
            options.sound = 1;
            any = true;
        }
        if (options.suspendedMessage == 1) {
            options.sms = 1;
            any = true;
        } else if (options.suspendedMessage == 2) {
            options.vms = 1;
            any = true;
        }
        // With forget, the record of what was suspended is cleared as well, so a second resume
        // restores nothing.
        if (forget) {
            options.suspendedSound = 0;
            options.suspendedMessage = 0;
        }
    }
    return any;
}

int MobileAlertSummary(const AllAlertOptions& all, const PerChannel<bool>& cameraOn) {
    int summary = 0;
    bool activeSeen = false;
    bool suspendedSeen = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!cameraOn[ch]) {
            continue;
        }
        // Each code is set once, at its first channel, so the later first occurrence wins: channel
        // 1 suspended and channel 3 active gives 1, and one channel both active and suspended
        // gives 2.
        if (!activeSeen && all[ch].Active()) {
            summary = 1;
            activeSeen = true;
        }
        if (!suspendedSeen && all[ch].Suspended()) {
            summary = 2;
            suspendedSeen = true;
        }
    }
    return summary;
}

uint32_t WebAlertSummary(const AllAlertOptions& all) {
    // Cameras are ignored here; the first channel that is suspended or active decides, with
    // suspension checked first.
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (all[ch].Suspended()) {
            return 0x0C;
        }
        if (all[ch].Active()) {
            return 0x0B;
        }
    }
    return 0x0A;
}

}  // namespace dvr
