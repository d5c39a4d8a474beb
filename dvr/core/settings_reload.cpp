/*
 * Rereads the motion and alert settings when a reload is requested, and works out what the
 * reloaded values mean for the window. ReadReloadedSettings starts each channel from the current
 * options and lets SettingsStore::LoadMotion overwrite the motion keys. CopyMotionOptions copies
 * only those motion fields from one options set to another. DecideAlarmState and AreaEventOf turn
 * the channel options into the alarm-control state and the per-channel area events.
 */
#include "dvr/core/settings_reload.h"

#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

ReloadedSettings ReadReloadedSettings(platform::ProfileFile& file, const std::string& programFolder,
                                      const OperatingOptions& current) {
    ReloadedSettings next;
    SettingsStore store(file, programFolder);
    const std::string siren = file.GetString("SIRENDIR", "DIR", "0", 200);
    // A DIR of "0" means no sound was chosen, so the default siren path under the program folder
    // is used. Unlike the start-up load, nothing is written back to the file here.
    next.alarmSoundFile = siren != "0" ? siren : DefaultAlarmSoundFile(programFolder);
    next.alertMessage =
        file.GetString("SMSMESSAGE", "MSG", platform::Strings::Get(IDS_INTRUDER), 200);
    for (int ch = 1; ch <= kChannels; ++ch) {
        // Copying the current options first keeps every field that LoadMotion does not read. This
        // includes the resolution, which ApplyMotionArea uses to pick the area scale.
        next.channel[ch] = current.channel[ch];
        store.LoadMotion(ch, next.channel[ch]);
    }
    const int repeat =
        SettingsStore::ParseSoundRepeat(file.GetString("SOUNDREPEAT", "REPEAT", "1", 6));
    // ParseSoundRepeat returns -1 for a form it does not know, which leaves alarmSoundSeconds
    // unset so the current length stays. "1" gives 0, and "3m" gives 180.
    if (repeat >= 0) {
        next.alarmSoundSeconds = repeat;
    }
    next.alertHoldOffSeconds = store.ReadAlertHoldOff();
    return next;
}

void CopyMotionOptions(ChannelOptions& to, const ChannelOptions& from) {
    to.motionAuto = from.motionAuto;
    to.threshold1 = from.threshold1;
    to.threshold2 = from.threshold2;
    to.detectorThreshold1 = from.detectorThreshold1;
    to.detectorThreshold2 = from.detectorThreshold2;
    to.hasArea = from.hasArea;
    to.area = from.area;
    to.areaPixelLimit = from.areaPixelLimit;
    to.blockLimit = from.blockLimit;
    to.areaRect = from.areaRect;
    to.alarmSound = from.alarmSound;
    to.areaTint = from.areaTint;
    to.sms = from.sms;
    to.vms = from.vms;
}

int DecideAlarmState(const PerChannel<ChannelOptions>& channel, const ChannelState& channels,
                     const PerChannel<bool>& remoteHold) {
    bool anyOn = false;
    bool allOff = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!channels.cameraOn[ch]) {
            continue;
        }
        const ChannelOptions& o = channel[ch];
        anyOn = anyOn || o.alarmSound == 1 || o.sms == 1 || o.vms == 1;
        // allOff is set by any camera-on channel with every alert off and no remote hold, but
        // anyOn takes precedence. With channel 1 sounding and channel 2 all off, the result is
        // armed.
        allOff = allOff || (o.alarmSound == 0 && o.sms == 0 && o.vms == 0 && !remoteHold[ch]);
    }
    if (anyOn) {
        return kAlarmArmed;
    }
    return allOff ? kAlarmAllOff : kAlarmUnchanged;
}

AreaEvent AreaEventOf(bool cameraOn, bool hadArea, bool hasArea) {
    // A channel whose camera is off, or whose area flag is the same before and after the reload,
    // yields None.
    if (!cameraOn || hadArea == hasArea) {
        return AreaEvent::None;
    }
    return hasArea ? AreaEvent::Set : AreaEvent::Unlocked;
}

}  // namespace dvr
