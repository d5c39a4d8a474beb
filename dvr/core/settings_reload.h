// What the recorder reads again when the settings program asks (its OK): each channel's motion
// section, the alarm sound and its length, the alert text and hold-off. Nothing else is read
// again: names, rates, resolutions, reservations, options and paths keep their values until the
// next start or the administration sheet. Missing keys take the start-up defaults, and an alarm
// sound "0" (none chosen) means the shipped siren, as at start-up; the alert hold-off follows
// the start-up rule too (the settings program's message interval first).
#pragma once

#include <optional>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "platform/profile_file.h"

namespace dvr {

struct ReloadedSettings {
    // Each a copy of the channel's options with its motion section read again.
    PerChannel<ChannelOptions> channel{};
    std::string alarmSoundFile;
    std::string alertMessage;
    std::optional<int> alarmSoundSeconds;  // nullopt: a REPEAT of another form, the length stays
    int alertHoldOffSeconds = 1;
};

ReloadedSettings ReadReloadedSettings(platform::ProfileFile& file, const std::string& programFolder,
                                      const OperatingOptions& current);

// Copies what the motion section sets (area, thresholds, tint, alert switches) and nothing else.
void CopyMotionOptions(ChannelOptions& to, const ChannelOptions& from);

// The alarm controls after a reload, decided by the channels whose camera is on: armed when any
// of them has an alert (sound, SMS, VMS) on, whichever channel it is; all off when none has and
// one of them is not held by a remote client. Unchanged when no camera is on (or every one is
// held).
enum ReloadAlarmState { kAlarmUnchanged = 0, kAlarmArmed = 1, kAlarmAllOff = 2 };
int DecideAlarmState(const PerChannel<ChannelOptions>& channel, const ChannelState& channels,
                     const PerChannel<bool>& remoteHold);

// What the reload records about a channel's area: set where there was none, or lifted. Only for
// a channel whose camera is on.
enum class AreaEvent { None, Set, Unlocked };
AreaEvent AreaEventOf(bool cameraOn, bool hadArea, bool hasArea);

}  // namespace dvr
