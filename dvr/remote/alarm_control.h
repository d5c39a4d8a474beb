// The local alarm of the main window: the looping alarm sound with its picture, the user's
// alarm stop and restart (which suspend the channels' alert options and bring them back after
// the set delay), the alarm delay that motion may start before its alerts go out, and the
// one-shot timers behind all three (IDT_ALARM_SOUND, IDT_ALARM_DELAY, IDT_ALARM_CONTROLS).
//
// Runs on the UI thread only: motion found on the poll thread reaches it through the UI
// thread's queue, so its timers and its sound are always started there.
#pragma once

#include <string>

#include "dvr/core/main_dialog_state.h"
#include "platform/clock.h"
#include "platform/sound_player.h"

namespace dvr {

// What the alarm needs from the main window.
class AlarmHost {
public:
    virtual ~AlarmHost() = default;
    // The alarm controls: stop button 1155, restart control 1234, alarm pictures 1180, 1181.
    virtual void ShowControl(int id, bool shown) = 0;
    virtual void SetTimer(int id, int periodMs) = 0;
    virtual void KillTimer(int id) = 0;
    virtual void LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                          const std::string& listText) = 0;
    virtual int ShowMessage(const std::string& text, const std::string& caption, int buttons,
                            int icon) = 0;
    // The user's password, three tries, quietly.
    virtual bool ConfirmUser() = 0;
    virtual void StartSettingsProgram() = 0;
    // The motion alert of a channel whose alarm delay ran out (or that needs none).
    virtual void SendMotionAlert(int ch) = 0;
    virtual bool InDockedStrip() const = 0;
};

struct AlarmControlState {
    AlarmState& alarm;
    OperatingOptions& options;     // per channel SOUND, SMS, VMS; the sound file and length
    const ChannelState& channels;  // which cameras are on
};

class AlarmControl {
public:
    // settingsPath: the settings file; the suspended options and the delay are kept there.
    AlarmControl(AlarmControlState state, AlarmHost& host, platform::SoundPlayer& player,
                 const platform::Clock& clock, std::string settingsPath);

    // The state at start: armed, nothing stopped, the stop button shown.
    void Arm();

    // Sounds the alarm for a channel, looping, for the set length (0: until stopped).
    void StartAlarmSound(int ch);
    // Silences the alarm: the sound, its timer and both pictures.
    void StopAlarmSound();
    bool Sounding() const { return state_.alarm.soundingChannel != 0; }

    // A click on alarm picture 1180 or 1181 silences a sounding alarm.
    void OnAlarmPictureClicked(int pictureId);
    // The stop button 1155: suspends every alert option of the channels whose camera is on.
    void OnAlarmStop();
    // The restart control 1234: brings the suspended options back after [ALARMDELAY] GAP.
    void OnAlarmRestart();

    // Motion on a channel, on the UI thread: the alert goes out at once, or an alarm delay
    // starts (with the sound now when the settings say so), or nothing while a delay runs.
    void OnMotionAlarm(int ch);
    // Motion detection of a channel stopped: an alarm it raised stops sounding.
    void OnMotionStopped(int ch);
    // A recording was stopped: a sounding alarm goes quiet, whichever channel raised it.
    void OnRecordingStopped();

    // After the settings program's reload: armed with the stop button when an alert is on
    // again, disarmed with the restart control blinking when all are off (DecideAlarmState).
    void TakeReloadedState(int state);

    // The timers.
    void OnAlarmSoundTimer();     // IDT_ALARM_SOUND
    void OnAlarmDelayTimer();     // IDT_ALARM_DELAY
    void OnAlarmControlsTimer();  // IDT_ALARM_CONTROLS

    int DelayedChannel() const { return delayedChannel_; }

private:
    bool AnyCameraOn() const;
    void ShowStopped(bool stopped);
    void Log(int kind, int textId, const std::string& headerSuffix);
    void StoreOption(int ch, const char* key, int value);

    AlarmControlState state_;
    AlarmHost& host_;
    platform::SoundPlayer& player_;
    const platform::Clock& clock_;
    std::string settingsPath_;
    int delayedChannel_ = 0;
};

}  // namespace dvr
