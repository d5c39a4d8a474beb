// A channel's alert options (alarm sound, SMS, VMS) and what a suspension keeps of them, as
// the phone, the web viewer and the status clients read and switch them. Pure functions on a
// copy; ReadAlertOptions / StoreAlertOptions move a channel's values in and out of the main
// window's state, writing the settings keys that changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dvr/core/channel_activity.h"
#include "dvr/core/main_dialog_state.h"

namespace dvr {

struct AlertOptions {
    int sound = 0;             // 1 = on
    int sms = 0;               // 1 = on
    int vms = 0;               // 1 = on
    int suspendedSound = 0;    // 1 = the sound was on when the alerts were suspended
    int suspendedMessage = 0;  // 0 none, 1 = SMS was on, 2 = VMS was on

    bool Active() const { return sound == 1 || sms == 1 || vms == 1; }
    bool Suspended() const {
        return suspendedSound == 1 || suspendedMessage == 1 || suspendedMessage == 2;
    }
    bool operator==(const AlertOptions&) const = default;
};

using AllAlertOptions = PerChannel<AlertOptions>;

// Writes one key of a channel's motion section ("SOUND", "SMS" or "VMS") with its value.
using AlertKeyWriter = std::function<void(int channel, const std::string& key, int value)>;

AllAlertOptions ReadAlertOptions(const OperatingOptions& options, const AlarmState& alarm);
// Stores every channel's values; each of SOUND, SMS and VMS that differs from `before` is
// written through the writer.
void StoreAlertOptions(const AllAlertOptions& after, const AllAlertOptions& before,
                       OperatingOptions& options, AlarmState& alarm, const AlertKeyWriter& write);

// The phone's per-channel digit: 0 with the camera off, else 1-6 by the options.
int AlertDigit(const AlertOptions& options, bool cameraOn);

// The phone's switches (each on the channel's own options): SOUND on becomes off and forgets
// its suspension, off becomes on; SMS and VMS likewise, and switching one on switches the
// other off.
void ToggleSound(AlertOptions& options);
void ToggleSms(AlertOptions& options);
void ToggleVms(AlertOptions& options);

// Suspends every active option of the channels whose camera is on (SOUND, then SMS, else VMS);
// the options cleared are switched off and remembered.
void SuspendAlerts(AllAlertOptions& all, const PerChannel<bool>& cameraOn);
// Gives the remembered options of the channels whose camera is on back; true when any was
// given back. The remembered values stay unless forget is set (the web viewer's resume).
bool ResumeAlerts(AllAlertOptions& all, const PerChannel<bool>& cameraOn, bool forget = false);

// The phone's connection summary over the channels whose camera is on: 1 when a channel has
// an active option, 2 when a channel has a suspended one, the later of the two in channel
// order (within a channel the active test first); 0 when neither.
int MobileAlertSummary(const AllAlertOptions& all, const PerChannel<bool>& cameraOn);

// The web viewer's sign-in summary: the first channel with a suspended or an active option
// decides (suspended 0x0C, else active 0x0B); 0x0A when there is none.
uint32_t WebAlertSummary(const AllAlertOptions& all);

}  // namespace dvr
