// The main window's side of the web viewer server and the status server.
#include "dvr/core/control_ids.h"
#include "dvr/remote/status_server.h"
#include "dvr/remote/ui/dialog_remote_host.h"
#include "dvr/remote/web_server.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

namespace {
// Hidden together by OnWebViewerEnded once no web viewer is left.
constexpr int kWebIndicators[] = {IDC_REMOTE_LABEL1, IDC_REMOTE_LABEL2, IDC_REMOTE_LABEL3,
                                  IDC_REMOTE_LABEL4};
// Modes of a status client's Set as ApplyRemoteChannelMode reads them; any other value takes its
// non-idle branch.
constexpr int kModeIdle = 1;
constexpr int kModeRecording = 2;
constexpr int kModeMotion = 3;
}  // namespace

// A second call returns false and leaves the running server alone; the remote host is made by
// whichever server starts first and shared by both.
bool CDvrMainDlg::StartCommandListener() {
    if (m_webServer) {
        return false;
    }
    if (!m_remoteHost) {
        m_remoteHost = std::make_unique<DialogRemoteHost>(*this);
    }
    m_webServer = std::make_unique<WebServer>(
        WebServerState{m_channels, m_options, m_alarm, m_remote, m_sync}, *m_remoteHost,
        *m_env.compressors, platform::TcpLimits{}, m_env.remoteTimings);
    // A plain pointer; the server itself stays owned by m_webServer.
    m_webViewerDirectory = m_webServer.get();  // the administration sheet's service page
    return m_webServer->Start(uint16_t(m_env.remotePorts.web), m_env.remotePorts.address);
}

bool CDvrMainDlg::StartStatusServer() {
    if (!m_remoteHost) {
        m_remoteHost = std::make_unique<DialogRemoteHost>(*this);
    }
    // Gets the web server if StartCommandListener ran first, null otherwise, so the start order
    // decides whether the two are linked.
    m_statusServer = std::make_unique<StatusServer>(
        StatusServerState{m_channels, m_options, m_alarm, m_lock}, *m_remoteHost, m_webServer.get(),
        StatusServer::Limits(), m_env.remoteTimings);
    return m_statusServer->Start(uint16_t(m_env.remotePorts.status), m_env.remotePorts.address);
}

// Forwarders like this one do nothing until the web server exists.
void CDvrMainDlg::OnRemoteStatusTimer() {
    if (m_webServer) {
        m_webServer->OnRemoteStatusTimer();
    }
}

void CDvrMainDlg::NotifyWebCamera(int ch, bool on) {
    if (m_webServer) {
        m_webServer->NotifyCamera(ch, on);
    }
}

bool CDvrMainDlg::WebViewerSignedIn() const {
    return m_webServer && m_webServer->SignedIn();
}

bool CDvrMainDlg::WebClientExists() const {
    return m_webServer && m_webServer->ClientExists();
}

void CDvrMainDlg::OnWebTimeOver(const std::string& header, const std::string& text) {
    if (m_webServer) {
        m_webServer->TimeOver(header, text);
    }
}

void CDvrMainDlg::StopWebStream() {
    if (m_webServer) {
        m_webServer->StopStream();
    }
}

void CDvrMainDlg::OnWebViewerEnded(bool noneLeft) {
    // Reset on every viewer end; the indicators wait until none is left.
    m_clockState.webMinutes = 0;
    if (noneLeft) {
        for (int id : kWebIndicators) {
            if (QWidget* indicator = Control(id)) {
                indicator->hide();
            }
        }
    }
}

// One channel of a status client's Set: back to idle, or a mode switched on through the same
// path as the phone's switches.
void CDvrMainDlg::ApplyRemoteChannelMode(int ch, int mode) {
    // Only the first matching activity is ended: a channel with motion during recording gets both
    // flags cleared and BeginRecording(1, ch), and its motion reference count is left as it is.
    if (mode == kModeIdle) {
        if (m_channels.motionDuringRecording[ch]) {
            m_channels.motionDuringRecording[ch] = 0;
            m_channels.motionOn[ch] = 0;
            BeginRecording(1, ch);
        } else if (m_channels.motionOn[ch]) {
            m_channels.motionReferenceCount[ch] = 0;
            StopMotionDetection(ch);
        } else if (m_channels.recording[ch]) {
            BeginRecording(0, ch);
        }
        RefreshChannelView(ch);
    } else {
        // Non-idle modes become control codes: 2 gives 3, 3 gives 1, anything else, such as 4,
        // gives 2.
        RemoteChannelControl(ch, mode == kModeRecording ? 3 : mode == kModeMotion ? 1 : 2);
    }
}

}  // namespace dvr
