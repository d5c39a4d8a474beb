// The conditions the main window turns into alarms and notices by itself: a camera that stopped
// delivering frames (the camera watch), a channel whose capture failed, and a short disk.
#include <ctime>

#include "dvr/core/clock_work.h"
#include "dvr/core/event_log.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/disk_shortage.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "platform/timer_host.h"

namespace dvr {

namespace {
constexpr int kCaptionError = 9;
constexpr int kStateNoCamera = 0;
}  // namespace

void CDvrMainDlg::OnCameraWatch() {
    m_timers->Kill(IDT_CAMERA_WATCH);
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels.cameraOn[ch]) {
            OnCameraTrouble(ch);
        }
    }
    m_timers->Set(IDT_CAMERA_WATCH, kCameraWatchPeriodMs);
}

void CDvrMainDlg::OnCameraTrouble(int c) {
    // Only the watch's own mark is cleared: the camera stays connected for the commands while
    // the next frame is on its way.
    if (m_channels.frameSinceWatch[c]) {
        m_channels.frameSinceWatch[c] = 0;  // alive; the next look wants a new frame
        m_cameraRestarted[c] = false;
        return;
    }
    const std::string text = platform::Strings::Get(IDS_CAMERA_TROUBLE);
    LogEvent(kEventCamera, c, text, ChannelEventHeader(m_env.clock->LocalNow(), c), Blank(text));

    // A 640x480 camera may have lost its bandwidth: its capture is started once more, and
    // what ran on it runs again. Once only: a camera that stays silent after its restart is
    // handled as failed, rather than restarted (and alerted) every few seconds for good.
    if (m_options.channel[c].resolution == 2 && !m_cameraRestarted[c]) {
        const bool combined = m_channels.motionDuringRecording[c] != 0;
        const bool motion = !combined && m_channels.motionOn[c] != 0;
        const bool recording = !combined && !motion && m_channels.recording[c] != 0;
        StopChannelFunctions(c);
        if (m_fullScreenChannel == c) {
            LeaveFullScreen();
        }
        if (ChangeResolution(c, 2, true) == ResolutionOutcome::Changed) {
            m_channels.frameSinceWatch[c] = 0;  // the next look wants a frame of the new capture
            m_cameraRestarted[c] = true;
            if (motion) {
                StartMotionDetection(c);
            } else if (recording) {
                BeginRecording(0, c);
            } else if (combined) {
                BeginCombinedMode(c);
                ShowChannelButtons(c);
            }
            RefreshChannelView(c);
            SendCameraTroubleAlert(c);
            return;
        }
    }

    if (m_screen.enlarged[c]) {
        UpdateControlStates();
    }
    if (m_fullScreenChannel == c) {
        LeaveFullScreen();
    }
    m_captureGraph.StillGraphStop(c);
    ShutDownChannel(c);
    MarkCameraFailed(c);
    m_panes[c]->Clear();
    m_cameraRestarted[c] = false;
    m_channels.frameSeen[c] = 0;
    m_channels.frameSinceWatch[c] = 0;
    m_channels.devicePresent[c] = 0;
    // The tip must not go on counting the camera as on.
    RenewTrayIcon();
    SendCameraTroubleAlert(c);
}

void CDvrMainDlg::MarkCameraFailed(int c) {
    m_channels.captureFailed[c] = 1;
    SetChannelStateIcon(c, kStateNoCamera);
    m_channels.snapshotCount[c] = 0;
    UpdateChannelCaptions(c, kCaptionError, false);
    // The settings program must not take the channel's last snapshot for a live one.
    platform::ProfileFile(m_paths.settingsPath)
        .WriteString("CAMAREA", "CAM" + std::to_string(c), "0");
    // Where the caption cannot be seen (the window in the notification area, the docked strip,
    // a channel enlarged), a notice says it.
    bool enlarged = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        enlarged = enlarged || m_screen.enlarged[ch];
    }
    if (m_inTray || m_screen.dockedStrip || enlarged) {
        const std::tm now = m_env.clock->LocalNow();
        char clock[16];
        std::strftime(clock, sizeof(clock), kClockFormat, &now);
        m_pendingNotice = std::string(clock) + " Ch" + std::to_string(c) + "\n" +
                          platform::Strings::Get(IDS_CAMERA_TROUBLE);
        m_timers->Set(IDT_NOTICE, kNoticePeriodMs);
    }
}

void CDvrMainDlg::OnDiskShortage() {
    const DiskShortage shortage = CheckDiskShortage(m_diskSpace, m_paths);
    const auto report = [this](int textId) {
        const std::string text = Blank(platform::Strings::Get(textId));
        LogEvent(kEventSystem, 0, text, SystemEventHeader(m_env.clock->LocalNow()), text);
    };
    if (shortage.record) {
        // Through the recording, which wakes every recording thread to close and name its
        // file at once: a flag alone would leave the files open until the next frame's turn.
        m_recording->SetRecordDiskFull(*shortage.record);
        if (*shortage.record) {
            report(IDS_RECORD_SHORTAGE);
        }
    }
    if (shortage.backup) {
        m_recording->SetBackupDiskFull(*shortage.backup);
        if (*shortage.backup) {
            report(IDS_BACKUP_SHORTAGE);
        }
    }
}

}  // namespace dvr
