// The main window's timers.
#include <QLabel>

#include "dvr/core/channel_activity.h"
#include "dvr/core/clock_work.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/disk_gauge.h"
#include "dvr/core/event_log.h"
#include "dvr/core/exit_record.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/digital_clock.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/popup_notify_wnd.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_button.h"
#include "platform/timer_host.h"
#include "platform/ui/keep_awake.h"

namespace dvr {

namespace {
// Size of each popup notice window; kNoticeSeconds is how long a notice raised through IDT_NOTICE
// stays up.
constexpr int kNoticeWidth = 150;
constexpr int kNoticeHeight = 100;
constexpr int kNoticeSeconds = 3;
}  // namespace

// Sends each timer id to its handler; ids not listed fall to default and are ignored.
void CDvrMainDlg::OnTimer(int id) {
    switch (id) {
        case IDT_CLOCK:
            OnClockTick();
            break;
        case IDT_ROTATION:
            RotateChannel();
            break;
        case IDT_NOTICE:
            // Killed before showing, so each Set in OnClockTick shows the pending notice once.
            m_timers->Kill(IDT_NOTICE);
            ShowPopupNotice(m_pendingNotice, kNoticeSeconds);
            break;
        case IDT_ALERT_HOLDOFF:
            // Text and voice alerts are allowed again.
            m_timers->Kill(IDT_ALERT_HOLDOFF);
            m_alerts->HoldOffEnded();
            break;
        case IDT_ALARM_SOUND:
        // The three alarm timers share one handler, which tells them apart by the id passed on.
        case IDT_ALARM_DELAY:
        case IDT_ALARM_CONTROLS:
            OnAlarmTimer(id);
            break;
        case IDT_CAMERA_WATCH:
            OnCameraWatch();
            break;
        case IDT_REMOTE_STATUS:
            OnRemoteStatusTimer();
            break;
        default:
            break;
    }
}

// Copies the dialog's state into ClockInputs and lets RunClockWork decide what is due this tick.
// RunClockWork also carries m_clockState from one tick to the next. The returned actions are then
// carried out in the order below.
void CDvrMainDlg::OnClockTick() {
    const std::tm now = m_env.clock->LocalNow();
    ClockInputs inputs;
    inputs.exitHour = m_options.exitHour;
    inputs.exitMinute = m_options.exitMinute;
    // A nonzero soundingChannel means some channel's alarm is sounding; int flags become bools
    // here.
    inputs.alarmSounding = m_alarm.soundingChannel != 0;
    inputs.dockedStrip = m_screen.dockedStrip != 0;
    inputs.alertsBlinking = m_alarm.blinking != 0;
    inputs.webTimeLimit = m_remote.webTimeLimit;
    inputs.webViewerSignedIn = WebViewerSignedIn();
    inputs.webClientExists = WebClientExists();
    inputs.channels = ReadChannelActivities(m_channels);
    // Only the value 1 turns auto-delete on; any other value leaves it off.
    inputs.autoDelete = m_options.autoDelete == 1;
    inputs.autoDeleteBackup = m_options.autoDeleteBackup == 1;
    inputs.cleanupRunning = DiskCleanupRunning();
    // Passed as a callback, so RunClockWork checks the log folder for an exit record only when it
    // needs to, with the day and exit time it supplies.
    inputs.exitLogged = [this](const std::tm& today, int exitHour, int exitMinute) {
        return ExitLoggedOn(m_eventLog.LogFolder(), today, exitHour, exitMinute);
    };
    const ClockActions actions = RunClockWork(now, inputs, m_clockState);

    if (auto* clock = qobject_cast<CDigitalClock*>(Control(IDC_CLOCK))) {
        clock->SetText(QString::fromStdString(actions.clockText));
    }
    OnDayChange(actions.schedule);
    // The clock work chooses which picture id to toggle; when that id names no skin button,
    // nothing changes.
    if (auto* picture = qobject_cast<CSkinButton*>(Control(actions.alarmPicture))) {
        actions.alarmPicturePressed ? picture->SetPressed() : picture->SetNormal();
    }
    // The restart button is touched only while blinkRestart is set; otherwise it keeps its current
    // face.
    if (auto* restart = qobject_cast<CSkinButton*>(Control(IDC_ALARM_RESTART));
        restart != nullptr && actions.blinkRestart) {
        actions.restartPressed ? restart->SetPressed() : restart->SetNormal();
    }
    if (actions.pulseKeepAwake) {
        PulseCtrlKey();
    }
    if (actions.webTimeOver) {
        OnWebTimeOver(actions.webTimeOverHeader, actions.webTimeOverText);
    }
    if (actions.exitWarning) {
        // The event line is added now, but the notice text is stored and shown by OnTimer's
        // IDT_NOTICE branch once kNoticePeriodMs has passed.
        m_pendingNotice = actions.exitWarning->notice;
        m_timers->Set(IDT_NOTICE, kNoticePeriodMs);
        AddEventLine(actions.exitWarning->listHeader, actions.exitWarning->listText);
    }
    // The return skips the disk steps below for this tick, once the ordered close has begun.
    if (actions.scheduledShutdown) {
        WriteLog(kEventPredefine, 0, actions.shutdownLogText);
        m_powerOffAfterClose = true;
        CloseInOrder();
        return;
    }
    if (actions.checkDiskShortage) {
        OnDiskShortage();
    }
    if (actions.countFileMinutes) {
        CountFileMinutes();
    }
    // m_gaugeShown stays false until the first UpdateDiskGauge, so the gauge is drawn on the first
    // tick even when the clock work asks for no update.
    if (actions.updateDiskGauge || !m_gaugeShown) {
        UpdateDiskGauge();
    }
    if (actions.startDiskCleanup) {
        StartDiskCleanup();
    }
}

void CDvrMainDlg::PulseCtrlKey() {
    platform::KeepScreenAwake();
}

void CDvrMainDlg::UpdateDiskGauge() {
    m_gaugeShown = true;
    // ComputeDiskGauge turns the free space of the recording root into the set of lit pictures and
    // the text shown under them.
    const DiskGauge gauge = ComputeDiskGauge(m_env.storage->QueryFree(m_paths.recordRoot));
    // The gauge picture ids run consecutively from IDC_GAUGE1; a missing control is skipped.
    for (int i = 0; i < kGaugePictures; ++i) {
        if (auto* picture = qobject_cast<QLabel*>(Control(IDC_GAUGE1 + i))) {
            // The lit pictures are the free share of the drive.
            picture->setPixmap(LoadSkinBitmap(gauge.lit[i] ? kGaugeFreeBitmap : kGaugeUsedBitmap));
        }
    }
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_FREE_SPACE_LABEL))) {
        label->setText(QString::fromStdString(gauge.freeText));
    }
}

void CDvrMainDlg::ShowPopupNotice(const std::string& text, int seconds) {
    // An empty text makes no window at all.
    if (text.empty()) {
        return;
    }
    // The notice deletes itself once it has sunk out of sight.
    auto* notice = new CPopupNotifyWnd(kNoticeWidth, kNoticeHeight);
    notice->SetText(QString::fromStdString(text));
    notice->SetDuration(seconds);
    notice->Show();
    // A notice that has deleted itself leaves a null QPointer. Pruning those before adding keeps
    // m_notices from growing with every notice. Example: three entries, two gone, leaves one, then
    // two after the new one is added.
    std::erase_if(m_notices, [](const QPointer<CPopupNotifyWnd>& gone) { return gone.isNull(); });
    m_notices.emplace_back(notice);
}

}  // namespace dvr
