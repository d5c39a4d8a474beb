// Button commands of the main window.
#include <QAbstractButton>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_button.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "platform/timer_host.h"

namespace dvr {

namespace {
void Refuse(QWidget* owner, int textId, int captionId, int icon) {
    platform::ShowMessageBox(owner, platform::Strings::Get(textId),
                             platform::Strings::Get(captionId), platform::MB_OK, icon);
}

}  // namespace

QAbstractButton* CDvrMainDlg::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}

void CDvrMainDlg::ConnectButtons() {
    auto on = [this](int id, auto handler) {
        if (auto* button = Button(id)) {
            connect(button, &QAbstractButton::clicked, this, handler);
        } else if (auto* picture = qobject_cast<CSkinButton*>(Control(id))) {
            connect(picture, &CSkinButton::clicked, this, handler);
        }
    };
    on(IDC_CAMERA_ON, [this] { OnCameraOn(); });
    on(IDC_CAMERA_OFF, [this] { OnCameraOff(); });
    const int pressed[kSlots] = {0, IDC_CHANNEL1_PRESSED, IDC_CHANNEL2_PRESSED,
                                 IDC_CHANNEL3_PRESSED, IDC_CHANNEL4_PRESSED};
    for (int ch = 1; ch <= kChannels; ++ch) {
        on(IDC_CHANNEL1 + ch - 1, [this, ch] { OnChannel(ch); });
        on(pressed[ch], [this, ch] { OnChannel(ch); });
    }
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
    on(IDC_ADMIN, [this] { OnAdmin(); });
    for (int id : {IDC_CAMERA_SETUP, IDC_ALARM_SETUP, IDC_EVENT_LOG, IDC_PLAYER, IDC_HELP}) {
        on(id, [this] { RefuseUnavailable(); });
    }
}

bool CDvrMainDlg::Refused(Command command) {
    CommandState state = TakeCommandState(m_channels, m_screen, m_lock, m_paths);
    state.stripSwitching = m_stripSwitching;
    const std::optional<Refusal> refusal = CheckCommand(command, state);
    if (refusal) {
        ShowRefusal(this, *refusal, m_paths.recordRoot);
    }
    return refusal.has_value();
}

void CDvrMainDlg::RefuseUnavailable() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    platform::ShowMessageBox(this, "This function is not available in this version yet.",
                             platform::Strings::Get(IDS_APP_NAME), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
}

void CDvrMainDlg::OnExit() {
    if (Refused(Command::Exit)) {
        return;
    }
    if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_EXIT_QUESTION),
                                 platform::Strings::Get(IDS_EXIT_CAPTION), platform::MB_YESNO,
                                 platform::MB_ICONEXCLAMATION) == platform::IDYES) {
        close();
    }
}

void CDvrMainDlg::OnPanel() {
    if (Refused(Command::Panel)) {
        return;
    }
    // The side panel folds away by cutting the window at the panel's edge.
    m_screen.panelHidden = !m_screen.panelHidden;
    CenterOnScreen(m_screen.panelHidden ? kMainPanelCut : kMainLayoutWidth, kMainLayoutHeight);
}

void CDvrMainDlg::OnLock() {
    if (m_lock.locked) {
        return;
    }
    m_lock.locked = 1;
    Control(IDC_LOCK)->hide();
    Control(IDC_UNLOCK)->show();
    WriteLog(kEventSystem, 0, platform::Strings::Get(IDS_LOCKED_CAPTION));
}

void CDvrMainDlg::OnUnlock() {
    if (!ConfirmUser(3, true)) {
        return;
    }
    m_lock.locked = 0;
    Control(IDC_LOCK)->show();
    Control(IDC_UNLOCK)->hide();
    WriteLog(kEventSystem, 0, platform::Strings::Get(IDS_UNLOCKING_SYSTEM));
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

void CDvrMainDlg::OnRecord() {
    if (Refused(Command::Record)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    BeginRecording(0, s);
}

void CDvrMainDlg::OnMotion() {
    if (Refused(Command::Motion)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    if (m_channels.motionOn[s]) {
        StopMotionDetection(s);
    } else {
        StartMotionDetection(s);
    }
}

void CDvrMainDlg::OnRecordMotion() {
    if (Refused(Command::RecordMotion)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    if (!m_channels.recording[s]) {
        if (m_channels.motionDuringRecording[s]) {
            return;
        }
        m_channels.motionDuringRecording[s] = 1;
        m_channels.motionOn[s] = 1;
        m_channels.motionReferenceCount[s] = 0;
        m_channels.motionLogged[s] = 0;
        BeginRecording(1, s);
        ShowChannelButtons(s);
        m_motion->EnsurePollThread();
        RefreshChannelView(s);
        return;
    }
    m_channels.motionDuringRecording[s] = 0;
    m_channels.motionOn[s] = 0;
    m_channels.motionLogged[s] = 0;
    BeginRecording(1, s);
    ShowChannelButtons(s);
    RefreshChannelView(s);
}

void CDvrMainDlg::OnChannel(int ch) {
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
    if (!StartCapture(true, s)) {
        return;
    }
    m_channels.frameSeen[s] = 1;
    m_captureGraph.StillGraphPlay(s);
    const std::string text = platform::Strings::Get(IDS_CAMERA_ON_LOG);
    WriteLog(kEventCamera, s, text);
    AddEventLine(EventHeader(m_env.clock->LocalNow(), " Ch" + std::to_string(s)), text);
    platform::ProfileFile(m_paths.settingsPath)
        .WriteString("CAMAREA", "CAM" + std::to_string(s), "1");
    m_channels.cameraOn[s] = 1;
    RefreshChannelView(s);
    m_timers->Set(IDT_CAMERA_WATCH, kCameraWatchPeriodMs);
}

void CDvrMainDlg::OnCameraOff() {
    if (Refused(Command::CameraOff)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    m_captureGraph.StillGraphStop(s);
    m_channels.cameraOn[s] = 0;
    const std::string text = platform::Strings::Get(IDS_CAMERA_OFF_LOG);
    WriteLog(kEventCamera, s, text);
    AddEventLine(EventHeader(m_env.clock->LocalNow(), " Ch" + std::to_string(s)), text);
    m_channels.snapshotCount[s] = 0;
    m_captureGraph.StopChannelGraph(s, false);
    platform::ProfileFile(m_paths.settingsPath)
        .WriteString("CAMAREA", "CAM" + std::to_string(s), "0");
    m_panes[s]->Clear();
}

}  // namespace dvr
