// The main window's side of the player and the event-log viewer: opening them, and what they
// ask of the main window.
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

namespace {

// Made once and shown on every press; closing the window deletes it, and the next press makes
// it again.
template <typename Dialog>
void ShowOnce(QPointer<QWidget>& window, CDvrMainDlg& owner) {
    if (!window) {
        window = new Dialog(owner, &owner);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void CDvrMainDlg::OnPlayer() {
    if (Refused(Command::Player)) {
        return;
    }
    ShowOnce<CPlayerDlg>(m_playerDlg, *this);
}

void CDvrMainDlg::OnEventLog() {
    if (Refused(Command::EventLog)) {
        return;
    }
    ShowOnce<CEventLogDlg>(m_eventLogDlg, *this);
}

std::string CDvrMainDlg::ChannelName(int ch) const {
    return ch >= 1 && ch <= kChannels ? m_channels.name[ch] : std::string();
}

std::string CDvrMainDlg::RecordRoot() const {
    return m_paths.recordRoot;
}

std::string CDvrMainDlg::BackupRoot() const {
    return m_paths.backupRoot;
}

std::string CDvrMainDlg::ProgramFolderPath() const {
    return m_env.programFolder;
}

const platform::Clock& CDvrMainDlg::HostClock() const {
    return *m_env.clock;
}

const platform::Storage& CDvrMainDlg::HostStorage() const {
    return *m_env.storage;
}

std::string CDvrMainDlg::SettingsPath() const {
    return m_paths.settingsPath;
}

bool CDvrMainDlg::ConfirmPlaybackUser() {
    return ConfirmUser(3, true);
}

void CDvrMainDlg::LogSystemEvent(int kind, const std::string& text) {
    WriteLog(kind, 0, text);
    AddEventLine(SystemEventHeader(m_env.clock->LocalNow()), text);
}

void CDvrMainDlg::WriteSystemLog(int kind, const std::string& text) {
    WriteLog(kind, 0, text);
}

bool CDvrMainDlg::AnyChannelBusy() const {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels.recording[ch] || m_channels.motionOn[ch] ||
            m_channels.motionDuringRecording[ch]) {
            return true;
        }
    }
    return false;
}

}  // namespace dvr
