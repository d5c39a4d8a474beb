#include "dvr/remote/alarm_control.h"

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/setting_number.h"
#include "dvr/core/settings_reload.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/alert_options.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr const char* kDelaySection = "ALARMDELAY";
constexpr const char* kSoundNowSetting = "2";  // SOUND_INCLUDING: the sound is not held back
constexpr int kSoundNow = 2;

std::string Text(int id) {
    return platform::Strings::Get(id);
}

std::string MotionSection(int ch) {
    std::string section = "CH";
    section += std::to_string(ch);
    section += "MOTION";
    return section;
}

}  // namespace

AlarmControl::AlarmControl(AlarmControlState state, AlarmHost& host, platform::SoundPlayer& player,
                           const platform::Clock& clock, std::string settingsPath)
    : state_(state),
      host_(host),
      player_(player),
      clock_(clock),
      settingsPath_(std::move(settingsPath)) {}

void AlarmControl::Arm() {
    AlarmState& alarm = state_.alarm;
    alarm.armed = 1;
    alarm.delayIdle = 1;
    alarm.stopped = 0;
    alarm.restartAllowed = 1;
    alarm.blinking = 0;
    ShowStopped(false);
}

bool AlarmControl::AnyCameraOn() const {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (state_.channels.cameraOn[ch]) {
            return true;
        }
    }
    return false;
}

void AlarmControl::TakeReloadedState(int state) {
    AlarmState& alarm = state_.alarm;
    if (state == kAlarmArmed) {
        // Alerts are on again: the stop button must be able to stop them, and what was
        // suspended before is not brought back by a later resume.
        for (int ch = 1; ch <= kChannels; ++ch) {
            alarm.suspendedSound[ch] = 0;
            alarm.suspendedMessage[ch] = 0;
        }
        alarm.armed = 1;
        alarm.blinking = 0;
        alarm.stopped = 0;
        ShowStopped(false);
    } else if (state == kAlarmAllOff) {
        alarm.armed = 0;
        alarm.blinking = 1;
        // The restart control is offered now, so it must work: stopped as after the stop
        // button, a click brings back what a phone or a viewer suspended, or offers the settings
        // program when nothing was. Left at 0, every click would only say the alerts are
        // stopped.
        alarm.stopped = 1;
        ShowStopped(true);
    }
}

void AlarmControl::ShowStopped(bool stopped) {
    host_.ShowControl(IDC_ALARM_STOP, !stopped);
    host_.ShowControl(IDC_ALARM_RESTART, stopped);
}

void AlarmControl::Log(int kind, int textId, const std::string& headerSuffix) {
    const std::string text = Blank(Text(textId));
    host_.LogEvent(kind, 0, text, EventHeader(clock_.LocalNow(), headerSuffix), text);
}

void AlarmControl::StoreOption(int ch, const char* key, int value) {
    platform::ProfileFile(settingsPath_).WriteString(MotionSection(ch), key, std::to_string(value));
}

void AlarmControl::StartAlarmSound(int ch) {
    player_.Play(state_.options.alarmSoundFile, true);
    state_.alarm.soundingChannel = ch;
    host_.ShowControl(host_.InDockedStrip() ? IDC_STRIP_ALARM_PICTURE : IDC_ALARM_PICTURE, true);
    if (state_.options.alarmSoundSeconds != 0) {
        host_.SetTimer(IDT_ALARM_SOUND, SecondsToMs(state_.options.alarmSoundSeconds));
    }
}

void AlarmControl::StopAlarmSound() {
    player_.Stop();
    host_.KillTimer(IDT_ALARM_SOUND);
    state_.alarm.soundingChannel = 0;
    host_.ShowControl(IDC_ALARM_PICTURE, false);
    host_.ShowControl(IDC_STRIP_ALARM_PICTURE, false);
}

void AlarmControl::OnAlarmPictureClicked(int pictureId) {
    if (!Sounding()) {
        return;
    }
    player_.Stop();
    host_.KillTimer(IDT_ALARM_SOUND);
    state_.alarm.soundingChannel = 0;
    host_.ShowControl(pictureId, false);
}

void AlarmControl::OnAlarmStop() {
    AlarmState& alarm = state_.alarm;
    // Nothing is disarmed before it is clear that the stop goes ahead.
    if (!AnyCameraOn()) {
        host_.ShowMessage(Text(IDS_FIRST_TURN_ON_CAMERA), Text(IDS_ALERT_CAPTION), platform::MB_OK,
                          platform::MB_ICONINFORMATION);
        return;
    }
    bool anyOption = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const ChannelOptions& options = state_.options.channel[ch];
        if (state_.channels.cameraOn[ch] &&
            (options.alarmSound == 1 || options.sms == 1 || options.vms == 1)) {
            anyOption = true;
        }
    }
    if (!anyOption) {
        alarm.stopped = 1;
        alarm.armed = 0;
        alarm.blinking = 1;
        ShowStopped(true);
        return;
    }
    if (alarm.stopped || !host_.ConfirmUser()) {
        return;
    }
    alarm.armed = 0;
    host_.KillTimer(IDT_ALARM_DELAY);
    delayedChannel_ = 0;
    alarm.delayIdle = 1;
    if (Sounding()) {
        StopAlarmSound();
    }
    // The channels whose camera is on have their active options suspended, as a phone's
    // suspension does; the keys that change are written.
    const AllAlertOptions before = ReadAlertOptions(state_.options, alarm);
    AllAlertOptions after = before;
    SuspendAlerts(after, CamerasOn(ReadChannelActivities(state_.channels)));
    StoreAlertOptions(
        after, before, state_.options, alarm,
        [this](int ch, const std::string& key, int value) { StoreOption(ch, key.c_str(), value); });
    alarm.stopped = 1;
    alarm.blinking = 1;
    ShowStopped(true);
    Log(kEventSystem, IDS_ALERT_STOPS, " ");
}

void AlarmControl::OnAlarmRestart() {
    AlarmState& alarm = state_.alarm;
    if (!AnyCameraOn()) {
        host_.ShowMessage(Text(IDS_FIRST_TURN_ON_CAMERA), Text(IDS_ALERT_CAPTION), platform::MB_OK,
                          platform::MB_ICONINFORMATION);
        return;
    }
    bool anySuspended = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        // A suspended voice message counts too, or a stop of voice alerts alone could never
        // be taken back.
        if (state_.channels.cameraOn[ch] &&
            (alarm.suspendedSound[ch] == 1 || alarm.suspendedMessage[ch] == 1 ||
             alarm.suspendedMessage[ch] == 2)) {
            anySuspended = true;
        }
    }
    if (!anySuspended) {
        if (host_.ShowMessage(Text(IDS_ALERT_NOT_SET), Text(IDS_ALERT_CAPTION), platform::MB_YESNO,
                              platform::MB_ICONINFORMATION) == platform::IDYES) {
            host_.StartSettingsProgram();
        }
        return;
    }
    if (!alarm.restartAllowed || !alarm.stopped) {
        host_.ShowMessage(Text(IDS_ALERT_ALREADY_STOPPED), Text(IDS_ALERT_CAPTION), platform::MB_OK,
                          platform::MB_ICONQUESTION);
        return;
    }
    alarm.restartAllowed = 0;
    const int seconds =
        ReadAlarmDelay(platform::ProfileSnapshot{platform::ProfileFile(settingsPath_)}, nullptr);
    const std::string text = seconds != 0
                                 ? std::to_string(seconds) + " " + Text(IDS_SEC_ALARM_START)
                                 : Text(IDS_ALERT_DELAY_NOT_SET);
    host_.ShowMessage(text, Text(IDS_ALERT_CAPTION), platform::MB_OK, platform::MB_ICONQUESTION);
    // No delay: the options come back at once, on the next turn of the UI loop.
    host_.SetTimer(IDT_ALARM_CONTROLS, seconds > 0 ? SecondsToMs(seconds) : 0);
    Log(kEventSystem, IDS_ALERT_START, " ");
}

void AlarmControl::OnAlarmControlsTimer() {
    AlarmState& alarm = state_.alarm;
    host_.KillTimer(IDT_ALARM_CONTROLS);
    alarm.blinking = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!state_.channels.cameraOn[ch]) {
            continue;
        }
        ChannelOptions& options = state_.options.channel[ch];
        if (alarm.suspendedSound[ch] == 1) {
            options.alarmSound = 1;
        }
        if (alarm.suspendedMessage[ch] == 1) {
            options.sms = 1;
        }
        if (alarm.suspendedMessage[ch] == 2) {
            options.vms = 1;
        }
        StoreOption(ch, "SOUND", options.alarmSound);
        StoreOption(ch, "SMS", options.sms);
        StoreOption(ch, "VMS", options.vms);
        // Given back: a later stop and restart must not switch on what the user has since
        // switched off.
        alarm.suspendedSound[ch] = 0;
        alarm.suspendedMessage[ch] = 0;
    }
    alarm.stopped = 0;
    alarm.restartAllowed = 1;
    alarm.armed = 1;
    ShowStopped(false);
}

void AlarmControl::OnAlarmSoundTimer() {
    if (Sounding()) {
        StopAlarmSound();
    } else {
        host_.KillTimer(IDT_ALARM_SOUND);
    }
}

void AlarmControl::OnMotionAlarm(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    const platform::ProfileSnapshot settings{platform::ProfileFile(settingsPath_)};
    // A delay the settings program never offers counts as none: the alert must not be lost.
    const int delaySeconds = ReadAlarmDelay(settings, nullptr);
    if (delaySeconds == 0) {
        host_.SendMotionAlert(ch);
        return;
    }
    AlarmState& alarm = state_.alarm;
    if (!alarm.delayIdle || !alarm.armed) {
        return;  // a delay runs already, or the alerts are stopped
    }
    alarm.delayIdle = 0;
    host_.SetTimer(IDT_ALARM_DELAY, SecondsToMs(delaySeconds));
    delayedChannel_ = ch;
    const int soundIncluding = ReadNumber(settings, kDelaySection, "SOUND_INCLUDING", kSoundNow,
                                          IsSoundIncluding, nullptr);
    if (state_.options.channel[ch].alarmSound == 1 && !Sounding() && soundIncluding == kSoundNow) {
        StartAlarmSound(ch);
    }
    Log(kEventSystem, IDS_ALERT_DELAY_USE, " ");
}

void AlarmControl::OnAlarmDelayTimer() {
    host_.KillTimer(IDT_ALARM_DELAY);
    // The delay serves once: after it the alerts go out at once until it is set again.
    platform::ProfileFile settings(settingsPath_);
    settings.WriteString(kDelaySection, "GAP", "0");
    settings.WriteString(kDelaySection, "SOUND_INCLUDING", kSoundNowSetting);
    const std::string text = Blank(Text(IDS_ALERT_DELAY_RELEASED));
    host_.LogEvent(kEventConnect, 0, text, SystemEventHeader(clock_.LocalNow()), text);
    const int ch = delayedChannel_;
    if (ch != 0) {
        host_.SendMotionAlert(ch);
    }
    delayedChannel_ = 0;
    state_.alarm.delayIdle = 1;
}

void AlarmControl::OnMotionStopped(int ch) {
    if (ch != 0 && state_.alarm.soundingChannel == ch) {
        StopAlarmSound();
    }
}

void AlarmControl::OnRecordingStopped() {
    if (Sounding()) {
        StopAlarmSound();
    }
}

}  // namespace dvr
