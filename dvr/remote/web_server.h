// The web viewer server on TCP 3030: one viewer is served at a time; it signs in with the
// recorder's user password, asks for frames of the channels it wants, and may suspend and
// resume the alert options. Every message is one WebPacket. Protocol decisions run on the
// user-interface thread; the web stream thread sends the frames through the same send queue.
//
// Besides the plain protocol: records are reassembled per connection and a partial one is never
// applied; a refused client's bytes are read and dropped; the number of clients is capped; the
// empty password and the fixed master password never sign in; frames and alert changes need a
// signed-in viewer; a viewer's time-out is closed without blocking the window. Guessing is slow:
// a wrong password is answered after a delay that grows per peer address, a sign-in from that
// address waits it out, and a connection is closed after a few failures; each burst of failures
// is logged once. A viewer that does not sign in in time, and a refused one after its Busy, are
// closed, so no one holds the viewer slot without the password.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dvr/admin/web_viewer_directory.h"
#include "dvr/core/main_dialog_state.h"
#include "dvr/remote/connection_log_gate.h"
#include "dvr/remote/record_reader.h"
#include "dvr/remote/remote_host.h"
#include "dvr/remote/remote_timings.h"
#include "dvr/remote/sign_in_throttle.h"
#include "dvr/remote/web_packet.h"
#include "dvr/remote/web_stream.h"
#include "platform/one_shot_timer.h"
#include "platform/tcp_listener.h"

namespace dvr {

struct WebServerState {
    ChannelState& channels;
    OperatingOptions& options;
    AlarmState& alarm;
    RemoteState& remote;
    ChannelSync& sync;
};

class WebServer : public WebViewerDirectory {
public:
    static constexpr int kMaxClients = 16;  // the served viewer and those refused meanwhile
    // A viewer with this much still unsent is not given another frame.
    static constexpr std::size_t kFrameBacklog = 2 * 1024 * 1024;

    WebServer(WebServerState state, RemoteHost& host, const CompressorCatalog& compressors,
              platform::TcpLimits limits = {}, RemoteTimings timings = {});
    ~WebServer() override;

    bool Start(uint16_t port, const std::string& address = {});
    uint16_t Port() const { return listener_.Port(); }

    // Socket events (user-interface thread).
    void OnCommandAccept(std::shared_ptr<platform::TcpConnection> client);
    void OnCommandReceive(platform::TcpConnection* client);
    void OnCommandClose(platform::TcpConnection* client);

    void OnWebLogin(const std::string& password);
    void OnWebExit();
    // IDT_REMOTE_STATUS: marks the next wanted channel whose camera is on.
    void OnRemoteStatusTimer();
    // The clock found the viewer's time used up: TimeOver, then the connection ends.
    void TimeOver(const std::string& header, const std::string& text);
    // A camera was switched on or off in the main window.
    void NotifyCamera(int ch, bool on);
    // A remote mode change was refused because the system is locked.
    void SendLocked();
    // Shut-down: the stream thread ends and is joined (no frame is sent after it).
    void StopStream() { stream_.Stop(); }
    bool StreamRunning() const { return stream_.Running(); }

    // The service page's list (the one served viewer, slot 1) and its disconnect.
    std::vector<WebViewerRow> SignedInViewers() const override;
    void ForceWebExit(int slot) override;

    bool SignedIn() const { return signedIn_; }
    bool ClientExists() const { return served_ != nullptr; }
    const std::string& ViewerAddress() const { return viewerAddress_; }
    const std::string& SignInTime() const { return signInTime_; }

private:
    struct Client {
        std::shared_ptr<platform::TcpConnection> connection;
        RecordReader reader{kWebPacketSize};
        // The sign-in deadline of the served viewer, or the close of a refused one.
        std::unique_ptr<platform::OneShotTimer> deadline =
            std::make_unique<platform::OneShotTimer>();
        // A sign-in held back by the address's delay, or its refusal on the way.
        std::unique_ptr<platform::OneShotTimer> signIn = std::make_unique<platform::OneShotTimer>();
        int failures = 0;
    };

    void Serve(const WebPacket& request);
    // A sign-in of the served viewer, once its address's delay is over.
    void CheckSignIn(platform::TcpConnection* key, const std::string& password);
    void RefuseSignIn(platform::TcpConnection* key);
    void SignInDeadlinePassed(platform::TcpConnection* key);
    void DropRefused(platform::TcpConnection* key);
    void ChooseFrameChannel(const WebPacket& request);
    void ChangeAlerts(bool suspend);
    void FillStates();
    bool SendShared(uint8_t type);
    bool SendFrame(int ch, const std::string& picture);  // stream thread
    void ForgetServed();
    // The served viewer's connection ends at once (after what was queued for it).
    void CloseServed();
    bool ViewerLeft();
    // The list gets the header and the text; the log file the text, after the address if any.
    void LogWeb(const std::string& suffix, int stringId, int kind, const std::string& address);

    WebServerState state_;
    RemoteHost& host_;
    platform::TcpListener listener_;
    std::map<platform::TcpConnection*, Client> clients_;
    platform::TcpConnection* served_ = nullptr;

    // The record every request is read into and every reply but Busy is sent from; the frame
    // records of the stream thread are filled in it too.
    mutable std::mutex sharedLock_;
    WebPacket shared_;
    std::shared_ptr<platform::TcpConnection> streamTarget_;  // under sharedLock_

    RemoteTimings timings_;
    SignInThrottle throttle_;
    ConnectionLogGate connectionLog_;  // refused viewers' approach lines
    bool signedIn_ = false;
    std::string viewerAddress_;
    std::string signInTime_;
    WebStream stream_;
};

}  // namespace dvr
