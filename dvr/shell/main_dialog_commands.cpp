// Button commands of the main window.
#include <QPushButton>

#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/string_ids.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

namespace {
void Refuse(QWidget* owner, int textId, int captionId, int icon) {
    platform::ShowMessageBox(owner, platform::Strings::Get(textId),
                             platform::Strings::Get(captionId), platform::MB_OK, icon);
}

bool AnyEnlarged(const ScreenMode& screen) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (screen.enlarged[ch]) {
            return true;
        }
    }
    return false;
}
}  // namespace

QPushButton* CDvrMainDlg::Button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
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
    const int s = m_screen.selectedChannel;
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (s < 1 || s > kChannels || !m_channels.frameSeen[s]) {
        WarnCameraNotConnected();
        return;
    }
    if (!m_channels.cameraOn[s]) {
        WarnCameraOff();
        return;
    }
    if (m_channels.motionDuringRecording[s]) {
        Refuse(this, IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (m_channels.motionOn[s]) {
        Refuse(this, IDS_MOTION_ON, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (m_paths.recordRoot.empty()) {
        ShowRecordDirMessage();
        return;
    }
    BeginRecording(0, s);
}

void CDvrMainDlg::OnMotion() {
    const int s = m_screen.selectedChannel;
    if (s < 1 || s > kChannels || !m_channels.frameSeen[s]) {
        WarnCameraNotConnected();
        return;
    }
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (!m_channels.cameraOn[s]) {
        WarnCameraOff();
        return;
    }
    if (m_channels.motionDuringRecording[s]) {
        Refuse(this, IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (m_channels.recording[s] && !m_channels.motionOn[s]) {
        Refuse(this, IDS_RECORDING_ON, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (m_paths.recordRoot.empty()) {
        ShowRecordDirMessage();
        return;
    }
    if (m_channels.motionOn[s]) {
        StopMotionDetection(s);
    } else {
        StartMotionDetection(s);
    }
}

void CDvrMainDlg::OnChannel(int ch) {
    if (ch >= 1 && ch <= kChannels) {
        m_screen.selectedChannel = ch;
    }
}

void CDvrMainDlg::OnCameraOn() {
    const int s = m_screen.selectedChannel;
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (AnyEnlarged(m_screen)) {
        Refuse(this, IDS_ENLARGED, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (s >= 1 && s <= kChannels && m_channels.cameraOn[s]) {
        Refuse(this, IDS_CAMERA_ALREADY_ON, IDS_STATUS, platform::MB_ICONERROR);
        return;
    }
    if (s < 1 || s > kChannels) {
        Refuse(this, IDS_NO_CHANNEL, IDS_STATUS, platform::MB_ICONERROR);
        return;
    }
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
}

void CDvrMainDlg::OnCameraOff() {
    const int s = m_screen.selectedChannel;
    const bool valid = s >= 1 && s <= kChannels;
    if (!valid || !m_channels.frameSeen[s]) {
        WarnCameraNotConnected();
        return;
    }
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (AnyEnlarged(m_screen)) {
        Refuse(this, IDS_ENLARGED, IDS_STATUS, platform::MB_ICONINFORMATION);
        return;
    }
    if (!m_channels.cameraOn[s]) {
        Refuse(this, IDS_CAMERA_ALREADY_OFF, IDS_STATUS, platform::MB_ICONERROR);
        return;
    }
    if (m_channels.motionDuringRecording[s]) {
        Refuse(this, IDS_MOTION_DURING_RECORDING_ON, IDS_CONNECT, platform::MB_ICONINFORMATION);
        return;
    }
    if (m_channels.motionOn[s]) {
        Refuse(this, IDS_MOTION_ON, IDS_STATUS, platform::MB_ICONERROR);
        return;
    }
    if (m_channels.recording[s]) {
        Refuse(this, IDS_RECORDING_ON, IDS_STATUS, platform::MB_ICONERROR);
        return;
    }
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
