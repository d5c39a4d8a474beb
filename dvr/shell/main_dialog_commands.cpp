// Button commands of the main window.
#include <QAbstractButton>
#include <QLabel>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_button.h"
#include "dvr/video/combined_mode.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui/help_viewer.h"

namespace dvr {

namespace {
// Shows a message box with only an OK button, built from the text and caption string ids and the
// given icon. ShowLockedMessage, WarnCameraNotConnected and WarnCameraOff each call it with fixed
// ids.
void Refuse(QWidget* owner, int textId, int captionId, int icon) {
    platform::ShowMessageBox(owner, platform::Strings::Get(textId),
                             platform::Strings::Get(captionId), platform::MB_OK, icon);
}

// Indexed by channel number. Entry 0 holds 0, so that kStatusLabels[ch] and kRemoteLabels[ch] line
// up with channels 1 to 4.
constexpr int kStatusLabels[kSlots] = {0, IDC_STATUS_LABEL1, IDC_STATUS_LABEL2, IDC_STATUS_LABEL3,
                                       IDC_STATUS_LABEL4};
constexpr int kRemoteLabels[kSlots] = {0, IDC_REMOTE_LABEL1, IDC_REMOTE_LABEL2, IDC_REMOTE_LABEL3,
                                       IDC_REMOTE_LABEL4};
// Caption and state codes that the camera on/off commands hand to UpdateChannelCaptions and
// SetChannelStateIcon.
constexpr int kCaptionOff = 1;
constexpr int kCaptionOn = 2;
constexpr int kStateLive = 1;
constexpr int kStateCameraOff = 4;
}  // namespace

// qobject_cast yields null when the control is missing or is not a QAbstractButton. ConnectButtons
// relies on that null to try the skinned button instead.
QAbstractButton* CDvrMainDlg::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}

void CDvrMainDlg::ConnectButtons() {
    // Ties an id's click to a handler, trying a plain button first and then a CSkinButton. An id
    // with neither kind of control is skipped without any error, so its command simply cannot be
    // clicked.
    auto on = [this](int id, auto handler) {
        if (auto* button = Button(id)) {
            connect(button, &QAbstractButton::clicked, this, handler);
        } else if (auto* picture = qobject_cast<CSkinButton*>(Control(id))) {
            connect(picture, &CSkinButton::clicked, this, handler);
        }
    };
    on(IDC_CAMERA_ON, [this] { OnCameraOn(); });
    on(IDC_CAMERA_OFF, [this] { OnCameraOff(); });
    // Each channel has a normal button and a pressed-look button, and both go to OnChannel with
    // the same channel. The loop assumes IDC_CHANNEL1 to IDC_CHANNEL4 are consecutive ids.
    const int pressed[kSlots] = {0, IDC_CHANNEL1_PRESSED, IDC_CHANNEL2_PRESSED,
                                 IDC_CHANNEL3_PRESSED, IDC_CHANNEL4_PRESSED};
    for (int ch = 1; ch <= kChannels; ++ch) {
        on(IDC_CHANNEL1 + ch - 1, [this, ch] { OnChannel(ch); });
        on(pressed[ch], [this, ch] { OnChannel(ch); });
    }
    on(IDC_CAMERA_SETUP, [this] { OnCameraSetup(); });
    on(IDC_RECORD, [this] { OnRecord(); });
    on(IDC_MOTION, [this] { OnMotion(); });
    on(IDC_SMALL, [this] { OnSmall(); });
    on(IDC_LARGE, [this] { OnLarge(); });
    on(IDC_EXIT, [this] { OnExit(); });
    on(IDC_PANEL, [this] { OnPanel(); });
    on(IDC_RECORD_MOTION, [this] { OnRecordMotion(); });
    on(IDC_TRAY, [this] { OnTrayButton(); });
    on(IDC_ROTATION, [this] { OnRotation(); });
    on(IDC_LOCK, [this] { OnLock(); });
    on(IDC_UNLOCK, [this] { OnUnlock(); });
    on(IDC_HELP, [this] { OnHelp(); });
    on(IDC_ADMIN, [this] { OnAdmin(); });
    on(IDC_ALARM_SETUP, [this] { OnAlarmSetup(); });
    on(IDC_EVENT_LOG, [this] { OnEventLog(); });
    on(IDC_PLAYER, [this] { OnPlayer(); });
}

// Takes a snapshot of the state, asks CheckCommand whether the command may run, and shows any
// refusal itself. It returns true when refused, so each On* handler can simply return.
bool CDvrMainDlg::Refused(Command command) {
    CommandState state = TakeCommandState(m_channels, m_screen, m_lock, m_paths);
    // These two flags are not taken by TakeCommandState, so they are copied into the snapshot
    // afterwards.
    state.stripSwitching = m_stripSwitching;
    state.quietCameraOn = m_quietCameraOn;
    const std::optional<Refusal> refusal = CheckCommand(command, state);
    if (refusal) {
        ShowRefusal(this, *refusal, m_paths.recordRoot);
    }
    return refusal.has_value();
}

void CDvrMainDlg::OnExit() {
    if (Refused(Command::Exit)) {
        return;
    }
    // The window closes only on an explicit Yes. No, or dismissing the box, leaves everything
    // running.
    if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_EXIT_QUESTION),
                                 platform::Strings::Get(IDS_EXIT_CAPTION), platform::MB_YESNO,
                                 platform::MB_ICONEXCLAMATION) == platform::IDYES) {
        CloseInOrder();
    }
}

void CDvrMainDlg::OnPanel() {
    if (Refused(Command::Panel)) {
        return;
    }
    // The side panel folds away by cutting the window at the panel's edge.
    m_screen.panelHidden = !m_screen.panelHidden;
    // Hidden gives width kMainPanelCut, shown gives kMainLayoutWidth. The height stays
    // kMainLayoutHeight either way, and the window is re-centred each time.
    CenterOnScreen(m_screen.panelHidden ? kMainPanelCut : kMainLayoutWidth, kMainLayoutHeight);
}

void CDvrMainDlg::OnLock() {
    if (Refused(Command::Lock)) {
        return;
    }
    // Lock and Unlock swap visibility, so only the button that applies is on screen.
    m_lock.locked = 1;
    Control(IDC_LOCK)->hide();
    Control(IDC_UNLOCK)->show();
    LogEvent(kEventSystem, 0, platform::Strings::Get(IDS_LOCKED_CAPTION));
}

void CDvrMainDlg::OnUnlock() {
    // The || short-circuits: the user confirmation is asked only when the command was not refused.
    // Declining it leaves the system locked.
    if (Refused(Command::Unlock) || !ConfirmUser(3, true)) {
        return;
    }
    m_lock.locked = 0;
    Control(IDC_LOCK)->show();
    Control(IDC_UNLOCK)->hide();
    LogEvent(kEventSystem, 0, platform::Strings::Get(IDS_UNLOCKING_SYSTEM));
}

void CDvrMainDlg::ShowLockedMessage() {
    Refuse(this, IDS_LOCKED, IDS_LOCKED_CAPTION, platform::MB_ICONEXCLAMATION);
}

void CDvrMainDlg::WarnCameraNotConnected() {
    Refuse(this, IDS_CAMERA_NOT_CONNECTED, IDS_CONNECT, platform::MB_ICONINFORMATION);
}

void CDvrMainDlg::WarnCameraOff() {
    Refuse(this, IDS_FIRST_TURN_ON_CAMERA, IDS_STATUS, platform::MB_ICONINFORMATION);
}

// Returns true when the caller may go on. An out-of-range channel, or no running scheduled
// function, returns true without asking. Yes clears the channel's running entry. No returns false
// and changes nothing.
bool CDvrMainDlg::ConfirmStopSchedule(int ch) {
    if (ch < 1 || ch > kChannels) {
        return true;
    }
    if (m_schedule.running[ch] == kNotReserved) {
        return true;  // no scheduled function runs on the channel
    }
    if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_SCHEDULE_RUNNING_QUESTION),
                                 platform::Strings::Get(IDS_SCHEDULE_QUESTION_CAPTION),
                                 platform::MB_YESNO,
                                 platform::MB_ICONINFORMATION) != platform::IDYES) {
        return false;
    }
    m_schedule.running[ch] = kNotReserved;
    return true;
}

void CDvrMainDlg::WarnScheduleActive(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    // Reservations are indexed by tm_wday + 1, so Sunday (0) is entry 1 and Saturday entry 7. At
    // 14:20, a start of 15 or 14 shows the notice, while a start of 9 is silent.
    const std::tm now = m_env.clock->LocalNow();
    const int start = m_options.channel[ch].reservations[now.tm_wday + 1].start;
    if (start == kNotReserved || start < now.tm_hour) {
        return;
    }
    // It only informs: the command goes on, and the schedule ends it when its hour comes.
    platform::ShowMessageBox(this,
                             std::to_string(start) + platform::Strings::Get(IDS_SCHEDULE_AT_HOUR),
                             std::to_string(ch) + platform::Strings::Get(IDS_CH_SUFFIX),
                             platform::MB_OK, platform::MB_ICONINFORMATION);
}

void CDvrMainDlg::OnRecord() {
    if (Refused(Command::Record)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // With a recording already on, the user must agree to drop a running schedule, or
    // BeginRecording is never reached. Otherwise only the notice is shown and the command goes on.
    if (m_channels.recording[s]) {
        if (!ConfirmStopSchedule(s)) {
            return;
        }
    } else {
        WarnScheduleActive(s);
    }
    BeginRecording(0, s);
}

void CDvrMainDlg::OnMotion() {
    if (Refused(Command::Motion)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // A stop waits for ConfirmStopSchedule's consent. A start always proceeds after the schedule
    // notice.
    if (m_channels.motionOn[s]) {
        if (ConfirmStopSchedule(s)) {
            StopMotionDetection(s);
        }
    } else {
        WarnScheduleActive(s);
        StartMotionDetection(s);
    }
}

void CDvrMainDlg::StartRecordMotion(int ch) {
    // The notice first: a close that comes while it is open must find nothing begun.
    WarnScheduleActive(ch);
    BeginCombinedMode(ch);
    ShowChannelButtons(ch);
    RefreshChannelView(ch);
}

// Returns whether the combined mode began. The mode flag is set before BeginRecording(1, ch), and
// success is judged afterwards by the channel's recording flag. The poll thread is ensured only on
// success.
bool CDvrMainDlg::BeginCombinedMode(int ch) {
    SetCombinedMode(m_channels, ch, true);
    BeginRecording(1, ch);
    if (!m_channels.recording[ch]) {
        // No file could be opened (logged): motion detection does not run without its
        // recording, and no stop is logged for what never began.
        SetCombinedMode(m_channels, ch, false);
        return false;
    }
    m_motion->EnsurePollThread();
    return true;
}

void CDvrMainDlg::StopRecordMotion(int ch) {
    SetCombinedMode(m_channels, ch, false);
    BeginRecording(1, ch);
    // Buttons and view are refreshed after the state changes, so they reflect the stopped mode.
    ShowChannelButtons(ch);
    RefreshChannelView(ch);
}

void CDvrMainDlg::OnRecordMotion() {
    if (Refused(Command::RecordMotion)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // The toggle is keyed on the selected channel's recording flag, not on its motion flag.
    if (!m_channels.recording[s]) {
        StartRecordMotion(s);
    } else {
        StopRecordMotion(s);  // the combined mode's own stop asks nothing
    }
}

void CDvrMainDlg::OnChannel(int ch) {
    if (Refused(Command::Channel)) {
        return;
    }
    // An out-of-range channel passes the command check but changes nothing.
    if (ch >= 1 && ch <= kChannels) {
        m_screen.selectedChannel = ch;
        ShowChannelButtons(ch);
    }
}

void CDvrMainDlg::OnCameraOn() {
    if (Refused(Command::CameraOn)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // When capture cannot start, the channel is marked failed and nothing else is touched: no
    // flags, no log, no settings write, no timer.
    if (!StartCapture(true, s)) {
        MarkCameraFailed(s);
        return;
    }
    // The frame counters and the failure flag are reset before the camera watch timer is started
    // below.
    m_channels.frameSeen[s] = 1;
    m_channels.frameSinceWatch[s] = 1;
    m_channels.captureFailed[s] = 0;
    m_captureGraph.StillGraphPlay(s);
    SetChannelStateIcon(s, kStateLive);
    UpdateChannelCaptions(s, kCaptionOn, false);
    LogEvent(kEventCamera, s, platform::Strings::Get(IDS_CAMERA_ON_LOG));
    // The camera's state persists in the settings file under section CAMAREA, with one key per
    // channel. For example, channel 2 writes CAM2=1 here and CAM2=0 when turned off.
    platform::ProfileFile(m_paths.settingsPath)
        .WriteString("CAMAREA", "CAM" + std::to_string(s), "1");
    m_channels.cameraOn[s] = 1;
    // Turning a camera on by hand clears any scheduled function recorded as running on that
    // channel.
    m_schedule.running[s] = kNotReserved;
    // The camera watch looks every seven seconds for cameras that stopped delivering.
    m_timers->Set(IDT_CAMERA_WATCH, kCameraWatchPeriodMs);
    NotifyWebCamera(s, true);
}

void CDvrMainDlg::OnCameraOff() {
    if (Refused(Command::CameraOff)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // The still graph stops first and the channel graph last. The on flag, icon, log, snapshot
    // count and captions change in between.
    m_captureGraph.StillGraphStop(s);
    m_channels.cameraOn[s] = 0;
    SetChannelStateIcon(s, kStateCameraOff);
    LogEvent(kEventCamera, s, platform::Strings::Get(IDS_CAMERA_OFF_LOG));
    m_channels.snapshotCount[s] = 0;
    UpdateChannelCaptions(s, kCaptionOff, false);
    m_captureGraph.StopChannelGraph(s, false);
    platform::ProfileFile(m_paths.settingsPath)
        .WriteString("CAMAREA", "CAM" + std::to_string(s), "0");
    m_panes[s]->Clear();
    // Nobody watches a camera that is off: its remote marker goes blank.
    if (auto* marker = qobject_cast<QLabel*>(Control(kRemoteLabels[s]))) {
        marker->hide();
        marker->clear();
        marker->setVisible(Control(kStatusLabels[s])->isVisible());
    }
    NotifyWebCamera(s, false);
}

void CDvrMainDlg::OnHelp() {
    if (Refused(Command::Help)) {
        return;
    }
    // The guide's path comes from GetModulePath. The error_code keeps is_regular_file from
    // throwing, and any error counts as a missing file.
    const std::string guide = GetModulePath(kHelpFileName);
    std::error_code ec;
    int problem = 0;
    if (!std::filesystem::is_regular_file(guide, ec)) {
        problem = IDS_HELP_MISSING;
    } else if (!platform::OpenHelpFile(guide)) {
        problem = IDS_HELP_NOT_OPENED;
    }
    if (problem != 0) {
        // A missing file and a failed open get different texts. Both append the full guide path,
        // so the user sees where it was looked for.
        platform::ShowMessageBox(this, platform::Strings::Get(problem) + guide,
                                 platform::Strings::Get(IDS_HELP_GUIDE), platform::MB_OK,
                                 platform::MB_ICONEXCLAMATION);
    }
}

}  // namespace dvr
