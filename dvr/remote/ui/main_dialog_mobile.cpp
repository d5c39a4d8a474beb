// The main window's side of the phone server and the remote channel switches.
#include "dvr/core/command_checks.h"
#include "dvr/remote/mobile_server.h"
#include "dvr/remote/ui/dialog_remote_host.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

namespace {
constexpr int kOpMotion = 1;
constexpr int kOpRecordMotion = 2;
constexpr int kOpRecord = 3;
}  // namespace

void CDvrMainDlg::StartRemoteServers() {
    m_remote.serviceActive = 1;
    StartCommandListener();
    StartMobileListener();
    StartStatusServer();
}

bool CDvrMainDlg::StartMobileListener() {
    if (!m_remoteHost) {
        m_remoteHost = std::make_unique<DialogRemoteHost>(*this);
    }
    m_mobileServer = std::make_unique<MobileServer>(
        MobileServerState{m_channels, m_options, m_alarm, m_lock, m_remote}, *m_remoteHost,
        MobileServer::Limits(), m_env.remoteTimings);
    // A port that cannot be bound leaves the phone server silent; the recorder goes on.
    return m_mobileServer->Start(uint16_t(m_env.remotePorts.mobile), m_env.remotePorts.address);
}

bool CDvrMainDlg::MobilePhoneConnected() const {
    return m_mobileServer && m_mobileServer->PhoneConnected();
}

void CDvrMainDlg::ReplyMobileExit(const std::string& reply) {
    if (m_mobileServer) {
        m_mobileServer->SendReply(reply);
    }
}

void CDvrMainDlg::SendMobileSnapshot(int channel, const uint8_t* zoomed,
                                     const platform::BITMAPINFOHEADER& header) {
    if (m_mobileServer) {
        m_mobileServer->SendSnapshot(channel, zoomed, header);
    }
}

// The picture bytes are served from the last picture when the phone asks for them.
void CDvrMainDlg::ResendMobileSnapshot(int /*channel*/) {}

// A remote switch follows the same rules as the channel's own button (camera on, no
// conflicting function), without a message box: the client sees the unchanged state. It leaves
// the local user's channel selection (and the pressed channel button) as it is.
void CDvrMainDlg::RemoteChannelControl(int ch, int op) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    CommandState state = TakeCommandState(m_channels, m_screen, m_lock, m_paths);
    state.selectedChannel = ch;
    state.frameSeen = m_channels.frameSeen[ch] != 0;
    state.cameraOn = m_channels.cameraOn[ch] != 0;
    state.recording = m_channels.recording[ch] != 0;
    state.motionOn = m_channels.motionOn[ch] != 0;
    state.motionDuringRecording = m_channels.motionDuringRecording[ch] != 0;
    const Command command = op == kOpMotion         ? Command::Motion
                            : op == kOpRecordMotion ? Command::RecordMotion
                                                    : Command::Record;
    if (op < kOpMotion || op > kOpRecord || CheckCommand(command, state)) {
        return;
    }
    if (op == kOpMotion) {
        m_channels.motionReferenceCount[ch] = 0;
        if (m_channels.motionOn[ch]) {
            StopMotionDetection(ch);
        } else {
            StartMotionDetection(ch);
        }
    } else if (op == kOpRecordMotion) {
        m_channels.motionReferenceCount[ch] = 0;
        m_channels.motionLogged[ch] = 0;
        if (m_channels.motionDuringRecording[ch]) {
            m_channels.motionDuringRecording[ch] = 0;
            m_channels.motionOn[ch] = 0;
            BeginRecording(1, ch);  // the running recording stops
        } else {
            BeginCombinedMode(ch);
        }
    } else {
        BeginRecording(0, ch);
    }
    RefreshChannelView(ch);
}

}  // namespace dvr
