// Numbers and periods of the main window's timers. Periods given in seconds by the settings are
// turned into milliseconds with SecondsToMs.
#pragma once

#include <array>

namespace dvr {

enum TimerId : int {
    IDT_CLOCK = 200,           // time display and the per-minute and hourly work
    IDT_ROTATION = 400,        // shows the next channel alone
    IDT_ALARM_SOUND = 500,     // one shot: the alarm sound ends
    IDT_ALERT_HOLDOFF = 600,   // text and voice alerts may go out again
    IDT_NOTICE = 800,          // one shot: shows the pending notice
    IDT_REMOTE_STATUS = 902,   // marks a channel's next frame for the web viewer
    IDT_CAMERA_WATCH = 1300,   // looks for cameras that stopped delivering
    IDT_ALARM_DELAY = 1500,    // one shot: the alarm delay ends
    IDT_ALARM_CONTROLS = 1550  // one shot: the stopped alerts come back
};

constexpr int kClockPeriodMs = 990;  // under a second, so no second of the clock is skipped
constexpr int kNoticePeriodMs = 100;
constexpr int kRemoteStatusPeriodMs = 2000;
constexpr int kCameraWatchPeriodMs = 7000;

// IDT_ROTATION (RotationTime), IDT_ALARM_SOUND (alarm sound length), IDT_ALERT_HOLDOFF
// ([SMSREPEAT] REPEAT), IDT_ALARM_DELAY and IDT_ALARM_CONTROLS ([ALARMDELAY] GAP) run for a
// number of seconds from the settings. At least one second, so that a zero or negative setting
// never makes a timer that fires without pause, and never an overflowing period.
constexpr int SecondsToMs(int seconds) {
    constexpr int kMaxSeconds = 2'000'000;  // about 23 days
    return (seconds < 1 ? 1 : seconds > kMaxSeconds ? kMaxSeconds : seconds) * 1000;
}

// The order in which closing the window kills the timers; the clock goes early so that no
// per-minute work starts on a closing window.
constexpr std::array<int, 6> kCloseTimerOrder = {IDT_ALARM_CONTROLS, IDT_CLOCK,
                                                 IDT_ROTATION,       IDT_ALARM_SOUND,
                                                 IDT_ALERT_HOLDOFF,  IDT_ALARM_DELAY};
// The rest are killed after them: none of them may fire into a window that is going away.
constexpr std::array<int, 3> kCloseLateTimers = {IDT_NOTICE, IDT_REMOTE_STATUS, IDT_CAMERA_WATCH};

// Timers of the player and the event-log viewer.
enum PlaybackTimerId : int {
    IDT_PLAYBACK = 10,          // frame counter, slider and the end of the file
    IDT_PLAYBACK_PICTURE = 11,  // puts the frame the clock has reached on screen
    IDT_BUSY_CLOSE = 1100,      // one shot: the work ended, the progress dialog goes
    IDT_BUSY_SHOW = 1200,       // one shot: the work runs a second, the progress dialog shows
    IDT_BACKUP_PROGRESS = 100,  // the backup's bar fills during each recording
    IDT_BACKUP_CLOSE = 200,     // one shot: the backup dialog closes after its last message
};
constexpr int kPlaybackPeriodMs = 100;
constexpr int kPicturePeriodMs = 33;  // about the rate of a screen's picture
constexpr int kBusyShowDelayMs = 1000;
constexpr int kBusyCloseDelayMs = 10;
constexpr int kBackupProgressPeriodMs = 100;
constexpr int kBackupCloseDelayMs = 300;

}  // namespace dvr
