// The web viewer server on TCP 3030: one viewer is served at a time; it signs in with the
// recorder's user password, asks for frames of the channels it wants, and may suspend and
// resume the alert options. Every message is one WebPacket. Protocol decisions run on the
// user-interface thread; the web stream thread sends the frames through the same send queue.
//
// Besides the plain protocol: records are reassembled per connection and a partial one is never
// applied; the empty password and the fixed master password never sign in; frames and alert
// changes need a signed-in viewer; a viewer's time-out is closed without blocking the window.
//
// The viewer slot belongs to the viewer that has signed in. Until then every connection is
// told Accepted and may sign in; those connections are bounded per host (an IPv6 /64 is one)
// and in all. A newcomer past its host's bound closes the oldest of its own; past the bound in
// all, a connection of a host that has failed a sign-in lately makes room first, of those
// holding the most; a host that has not failed gives way only to another that has not, and
// then only a connection without a sign-in under way; when no one may go, the newcomer is
// refused. One that has not signed in by the deadline is closed unless its sign-in is still
// being judged. The
// first right password takes the slot; the others still waiting are told Busy, as is whoever
// comes while the viewer stays, and closed a moment later (their bytes are read and dropped);
// a newcomer given no place is held the same way, told nothing.
// Replies to a connection not signed in are made from its own last record, never from another
// peer's bytes.
//
// Guessing is slow: sign-ins wait in one queue and are checked one at a time, at most one per
// spacing from all addresses together, those of hosts that have not failed first, and not
// before their host's delay (which grows with each failure) is over; a wrong password is answered
// after that delay, and while failures are recent a right one too, so an early hang-up tells
// nothing. A connection is closed after a few failures. Each burst of failures is logged once, and
// those lines too are capped per minute.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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
    // Connections told Busy, or given no place, held (their bytes read and dropped) until they
    // are closed a moment later: per host and in all.
    static constexpr int kHeldPerHost = 4;
    static constexpr int kHeldInAll = 256;
    // Connections not signed in yet, from one address and in all.
    static constexpr int kWaitingPerAddress = 4;
    static constexpr int kWaitingInAll = 16;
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
    // A connection holds the viewer slot or waits to sign in.
    bool ClientExists() const;
    // Connections waiting to sign in, and those of them whose sign-in is under way.
    std::size_t WaitingConnections() const { return Count(Stage::kWaiting); }
    std::size_t SignInsUnderWay() const;
    // Hosts whose wrong passwords the throttle holds.
    std::size_t HostsWithFailures() const { return throttle_.Addresses(); }
    // Passwords checked so far, right or wrong.
    long long PasswordChecks() const { return passwordChecks_; }
    const std::string& ViewerAddress() const { return viewerAddress_; }
    const std::string& SignInTime() const { return signInTime_; }

private:
    enum class Stage {
        kWaiting,  // told Accepted, not signed in
        kServed,   // the signed-in viewer
        kRefused,  // told Busy, closed soon
    };
    struct Client {
        std::shared_ptr<platform::TcpConnection> connection;
        std::string address;
        std::string host;  // what its places and failures count under
        Stage stage = Stage::kWaiting;
        long long order = 0;  // of acceptance
        RecordReader reader{kWebPacketSize};
        // Its last request: the replies to a connection not signed in are made from it.
        WebPacket record;
        // The sign-in deadline of a waiting connection, or the close of a refused one.
        std::unique_ptr<platform::OneShotTimer> deadline =
            std::make_unique<platform::OneShotTimer>();
        // The answer of a checked sign-in, on its way.
        std::unique_ptr<platform::OneShotTimer> answer = std::make_unique<platform::OneShotTimer>();
        bool signInUnderWay = false;  // queued, or checked and its answer on the way
        bool deadlinePassed = false;
        std::string password;  // of the queued sign-in
        int failures = 0;
    };

    void AcceptWaiting(platform::TcpConnection* key, Client& entry);
    void ReadWaitingArrivals();
    bool RoomToHold(const std::string& host) const;
    void Refuse(platform::TcpConnection* key, Client& entry);
    // Closes waiting connections until a newcomer from host fits the bounds; false when the
    // newcomer is to be refused instead.
    bool MakeRoomFor(const std::string& host);
    bool CloseOldestWaiting(const std::function<bool(const Client&)>& chosen,
                            const std::function<int(const std::string&)>& places,
                            std::string* closedHost = nullptr);
    void Serve(const WebPacket& request);
    void ServeWaiting(platform::TcpConnection* key, Client& client, const WebPacket& request);
    // A sign-in of a connection not signed in yet: it joins the queue.
    void OnWebLogin(platform::TcpConnection* key, const std::string& password);
    // The queue of sign-ins: the next one whose time has come is checked.
    void JudgeNext();
    bool JudgeOne(double now);
    void CheckSignIn(platform::TcpConnection* key);
    void SignInAccepted(platform::TcpConnection* key);
    void RefuseSignIn(platform::TcpConnection* key);
    void RefuseTheWaiting();
    void SignInDeadlinePassed(platform::TcpConnection* key);
    void Drop(platform::TcpConnection* key);
    Client* Find(platform::TcpConnection* key, Stage stage);
    std::size_t Count(Stage stage) const;
    bool SendOwn(Client& client, uint8_t type);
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
    platform::TcpConnection* served_ = nullptr;  // the signed-in viewer's
    long long accepted_ = 0;
    struct QueuedSignIn {
        platform::TcpConnection* key;
        long long order;  // of the connection's acceptance
    };
    std::deque<QueuedSignIn> signIns_;  // waiting for their check, oldest first
    platform::OneShotTimer judge_;      // the next check of the queue
    long long passwordChecks_ = 0;

    // The record every request is read into and every reply but Busy is sent from; the frame
    // records of the stream thread are filled in it too.
    mutable std::mutex sharedLock_;
    WebPacket shared_;
    std::shared_ptr<platform::TcpConnection> streamTarget_;  // under sharedLock_

    RemoteTimings timings_;
    SignInThrottle throttle_;
    ConnectionLogGate connectionLog_;  // refused viewers' approach lines
    ConnectionLogGate refusalLog_;     // the sign-in refusal lines
    bool signedIn_ = false;
    std::string viewerAddress_;
    std::string signInTime_;
    WebStream stream_;
};

}  // namespace dvr
