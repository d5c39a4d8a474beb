// The main window's side of the player and the event-log viewer: opening them, and what they
// ask of the main window.
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

void CDvrMainDlg::OnPlayer() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    // Made once and shown on every press; closing it deletes it, and the next press makes it
    // again.
    if (!m_playerDlg) {
        m_playerDlg = new CPlayerDlg(*this, this);
    }
    m_playerDlg->show();
    m_playerDlg->raise();
    m_playerDlg->activateWindow();
}

void CDvrMainDlg::OnEventLog() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (!m_eventLogDlg) {
        m_eventLogDlg = new CEventLogDlg(*this, this);
    }
    m_eventLogDlg->show();
    m_eventLogDlg->raise();
    m_eventLogDlg->activateWindow();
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
    AddEventLine(EventHeader(m_env.clock->LocalNow(), "SYS"), text);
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
