#include "dvr/remote/web_server.h"

#include <chrono>
#include <cstdio>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/remote/alert_options.h"
#include "dvr/remote/status_block.h"
#include "platform/clock.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr int kListenBacklog = 5;

double MonotonicNow() {
    return platform::Clock().MonotonicSeconds();
}
}  // namespace

WebServer::WebServer(WebServerState state, RemoteHost& host, const CompressorCatalog& compressors,
                     platform::TcpLimits limits, RemoteTimings timings)
    : state_(state),
      host_(host),
      listener_(limits),
      timings_(timings),
      throttle_(timings),
      connectionLog_(timings),
      stream_(state.remote, state.sync, compressors,
              [this](int ch, const std::string& picture) { return SendFrame(ch, picture); }) {
    listener_.onAccept = [this](std::shared_ptr<platform::TcpConnection> client) {
        OnCommandAccept(std::move(client));
    };
}

WebServer::~WebServer() {
    stream_.Stop();
    listener_.Close();
    for (auto& [pointer, client] : clients_) {
        client.connection->onReadable = nullptr;
        client.connection->onClosed = nullptr;
    }
}

bool WebServer::Start(uint16_t port, const std::string& address) {
    return listener_.Listen(port, kListenBacklog, address);
}

void WebServer::OnCommandAccept(std::shared_ptr<platform::TcpConnection> client) {
    platform::TcpConnection* key = client.get();
    if (served_ != nullptr) {
        WebPacket busy;
        busy.SetType(kWebBusy);
        client->Send(busy.View());
        if (clients_.size() >= std::size_t(kMaxClients)) {
            client->Close();  // too many waiting: this one is not kept
            return;
        }
    }
    client->onReadable = [this, key] { OnCommandReceive(key); };
    client->onClosed = [this, key] { OnCommandClose(key); };
    Client& entry = clients_[key];
    entry.connection = client;
    if (served_ == nullptr) {
        served_ = key;
        {
            std::lock_guard<std::mutex> lock(sharedLock_);
            streamTarget_ = client;
        }
        entry.deadline->Start(timings_.signInDeadlineMs,
                              [this, key] { SignInDeadlinePassed(key); });
        SendShared(kWebAccepted);
        return;
    }
    // A refused viewer has had its answer: it does not wait on.
    entry.deadline->Start(timings_.busyCloseMs, [this, key] { DropRefused(key); });
    const std::string address = client->PeerAddress();
    connectionLog_.Log(
        address, MonotonicNow(), [&] { LogWeb(" WEB", IDS_WEB_APPROACH, kEventConnect, address); },
        [&] { LogWeb(" WEB", IDS_CONNECTIONS_NOT_LOGGED, kEventConnect, address); });
}

void WebServer::SignInDeadlinePassed(platform::TcpConnection* key) {
    if (key == served_ && !signedIn_) {
        CloseServed();  // the slot is free for the next viewer
    }
}

void WebServer::DropRefused(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end() || key == served_) {
        return;
    }
    const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
    clients_.erase(found);
    connection->onReadable = nullptr;
    connection->onClosed = nullptr;
    connection->Close();
}

void WebServer::OnCommandReceive(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    const std::string bytes = client.connection->Receive(client.connection->Available());
    if (key != served_) {
        return;  // a refused client: read and dropped
    }
    client.reader.Feed(bytes);
    while (auto record = client.reader.Next()) {
        Serve(WebPacket(reinterpret_cast<const uint8_t*>(record->data())));
        if (served_ != key) {
            break;
        }
    }
}

void WebServer::Serve(const WebPacket& request) {
    {
        std::lock_guard<std::mutex> lock(sharedLock_);
        shared_ = request;
    }
    switch (request.Type()) {
        case kWebFrame:
            if (signedIn_) {
                host_.RestartRemoteStatusTimer();
                ChooseFrameChannel(request);
            }
            break;
        case kWebResumeAlerts:
        case kWebSuspendAlerts:
            if (signedIn_) {
                ChangeAlerts(request.Type() == kWebSuspendAlerts);
            }
            break;
        case kWebLogin:
            OnWebLogin(request.Text());
            break;
        default:
            break;  // SetFlag and anything else: no effect
    }
}

void WebServer::ChooseFrameChannel(const WebPacket& request) {
    const uint32_t last = request.Channel();
    const int first = last >= 2 && last <= 4 ? int(last) : 1;
    for (int i = 0; i < kChannels; ++i) {
        const int ch = (first - 1 + i) % kChannels + 1;
        if (state_.channels.cameraOn[ch] && request.Wanted(ch) != 0) {
            state_.remote.webWanted[ch] = 1;
            host_.UpdateChannelCaptions(ch, kCaptionWebMarker, true);
            break;
        }
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (request.Wanted(ch) == 0) {
            host_.UpdateChannelCaptions(ch, kCaptionWebMarker, false);
        }
    }
}

void WebServer::ChangeAlerts(bool suspend) {
    const AllAlertOptions before = ReadAlertOptions(state_.options, state_.alarm);
    AllAlertOptions after = before;
    PerChannel<bool> every{};
    every.fill(true);  // the viewer's switch takes all four channels, cameras on or off
    if (suspend) {
        SuspendAlerts(after, every);
    } else {
        ResumeAlerts(after, every, true);
    }
    StoreAlertOptions(after, before, state_.options, state_.alarm,
                      [this](int ch, const std::string& key, int value) {
                          host_.WriteMotionKey(ch, key, value);
                      });
}

void WebServer::OnWebLogin(const std::string& password) {
    auto served = clients_.find(served_);
    if (signedIn_ || served == clients_.end()) {
        return;
    }
    if (state_.remote.maxWebClients == 0) {
        SendShared(kWebServiceOff);
        return;
    }
    Client& client = served->second;
    if (client.signIn->Active()) {
        return;  // one sign-in at a time: the one waiting is answered first
    }
    platform::TcpConnection* key = served_;
    const int wait = throttle_.WaitMs(client.connection->PeerAddress(), MonotonicNow());
    if (wait > 0) {
        client.signIn->Start(wait, [this, key, password] { CheckSignIn(key, password); });
        return;
    }
    CheckSignIn(key, password);
}

void WebServer::CheckSignIn(platform::TcpConnection* key, const std::string& password) {
    auto served = clients_.find(key);
    if (signedIn_ || key != served_ || served == clients_.end()) {
        return;
    }
    Client& client = served->second;
    const std::string address = client.connection->PeerAddress();
    if (!host_.CheckWebPassword(password)) {
        state_.remote.webViewers = 0;
        signedIn_ = false;
        const SignInThrottle::Failure failure = throttle_.Failed(address, MonotonicNow());
        ++client.failures;
        if (failure.newBurst) {
            LogWeb(" WEB", IDS_WEB_SIGN_IN_REFUSED, kEventConnect, address);
        }
        client.signIn->Start(failure.delayMs, [this, key] { RefuseSignIn(key); });
        return;
    }
    throttle_.Succeeded(address);
    client.deadline->Stop();
    const std::tm now = host_.LocalNow();
    char when[80];
    std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d:%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    signInTime_ = when;
    viewerAddress_ = address;
    LogWeb(" WEB1", IDS_WEB_CONNECTION, kEventSystem, viewerAddress_);
    signedIn_ = true;
    {
        std::lock_guard<std::mutex> lock(sharedLock_);
        FillStates();
        for (int ch = 1; ch <= kChannels; ++ch) {
            shared_.SetName(ch, WebChannelName(state_.channels.name[ch]));
        }
        shared_.SetSummary(WebAlertSummary(ReadAlertOptions(state_.options, state_.alarm)));
        shared_.SetText(host_.WebTimeText());
        shared_.SetChannel(uint32_t(state_.channels.deviceCount));
    }
    state_.remote.webViewers = std::max(state_.remote.webViewers.load(), 0) + 1;
    stream_.Start();
    SendShared(kWebLoginOk);
}

void WebServer::RefuseSignIn(platform::TcpConnection* key) {
    auto served = clients_.find(key);
    if (signedIn_ || key != served_ || served == clients_.end()) {
        return;
    }
    SendShared(kWebBadPassword);
    if (served->second.failures >= timings_.signInFailuresPerConnection) {
        CloseServed();  // the refusal still leaves first
    }
}

// The channels' states at 84 (the caller holds sharedLock_).
void WebServer::FillStates() {
    const ChannelActivities activities = ReadChannelActivities(state_.channels);
    for (int ch = 1; ch <= kChannels; ++ch) {
        shared_.SetState(ch, WireChannelState(activities[ch]));
    }
}

bool WebServer::SendShared(uint8_t type) {
    std::lock_guard<std::mutex> lock(sharedLock_);
    shared_.SetType(type);
    return streamTarget_ && streamTarget_->Send(shared_.View());
}

bool WebServer::SendFrame(int ch, const std::string& picture) {
    {
        std::lock_guard<std::mutex> lock(sharedLock_);
        if (!streamTarget_ || streamTarget_->QueuedBytes() > kFrameBacklog) {
            return false;  // a viewer that does not keep up misses frames, not memory
        }
        FillStates();
        shared_.SetType(kWebFrame);
        shared_.SetChannel(uint32_t(ch));
        shared_.SetLength(uint32_t(picture.size()));
        // The record and its picture leave as one unit: no other record comes between.
        if (!streamTarget_->Send({shared_.View(), picture})) {
            return false;
        }
    }
    RemoteHost& host = host_;
    host_.RunOnUiThread([&host, ch] { host.UpdateChannelCaptions(ch, kCaptionWebMarker, true); });
    host_.RestartRemoteStatusTimer();
    return true;
}

void WebServer::OnRemoteStatusTimer() {
    if (!signedIn_) {
        return;
    }
    std::lock_guard<std::mutex> lock(sharedLock_);
    for (int ch : {4, 2, 3, 1}) {
        if (state_.channels.cameraOn[ch] && shared_.Wanted(ch) != 0) {
            state_.remote.webWanted[ch] = 1;
            return;
        }
    }
}

void WebServer::OnCommandClose(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end()) {
        return;
    }
    const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
    clients_.erase(found);
    connection->onReadable = nullptr;
    connection->onClosed = nullptr;
    if (key == served_) {
        ForgetServed();
        host_.StopRemoteStatusTimer();
        {
            std::lock_guard<std::mutex> lock(sharedLock_);
            for (int ch = 1; ch <= kChannels; ++ch) {
                shared_.SetWanted(ch, 0);
            }
        }
        if (signedIn_) {
            OnWebExit();
        }
    }
    host_.UpdateChannelCaptions(0, kCaptionRemoteClear, false);
}

void WebServer::ForgetServed() {
    served_ = nullptr;
    std::lock_guard<std::mutex> lock(sharedLock_);
    streamTarget_.reset();
}

// One viewer fewer; when none is left, no channel is marked and the stream ends. True then.
bool WebServer::ViewerLeft() {
    state_.remote.webViewers -= 1;
    const bool noneLeft = state_.remote.webViewers <= 0;
    if (noneLeft) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            state_.remote.webWanted[ch] = 0;
        }
        stream_.Stop();
    }
    return noneLeft;
}

void WebServer::OnWebExit() {
    const bool noneLeft = ViewerLeft();
    LogWeb(" WEB1", IDS_WEB_EXIT, kEventSystem, {});
    viewerAddress_.clear();
    signInTime_.clear();
    host_.WebViewerEnded(noneLeft);
    signedIn_ = false;
}

void WebServer::TimeOver(const std::string& header, const std::string& text) {
    auto found = clients_.find(served_);
    if (found == clients_.end()) {
        return;
    }
    SendShared(kWebTimeOver);
    signedIn_ = false;
    const bool noneLeft = ViewerLeft();
    // Closed at once rather than after a pause: the TimeOver record still leaves first.
    CloseServed();
    host_.AddEventLine(header, text);
    host_.WriteLog(kEventSystem, 0, text);
    for (int ch = 1; ch <= kChannels; ++ch) {
        host_.UpdateChannelCaptions(ch, kCaptionWebMarker, false);
    }
    host_.WebViewerEnded(noneLeft);
}

void WebServer::CloseServed() {
    auto found = clients_.find(served_);
    if (found != clients_.end()) {
        const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
        clients_.erase(found);
        connection->onReadable = nullptr;
        connection->onClosed = nullptr;
        connection->Close();
    }
    ForgetServed();
    host_.StopRemoteStatusTimer();
    viewerAddress_.clear();
    signInTime_.clear();
}

std::vector<WebViewerRow> WebServer::SignedInViewers() const {
    if (!signedIn_) {
        return {};
    }
    return {{1, viewerAddress_}};
}

void WebServer::ForceWebExit(int slot) {
    if (slot != 1 || !signedIn_ || served_ == nullptr) {
        return;
    }
    SendShared(kWebForcedExit);
    signedIn_ = false;
    const bool noneLeft = ViewerLeft();
    const std::string address = viewerAddress_;
    // As the time limit does: closed at once, the ForcedExit record still leaving first.
    CloseServed();
    LogWeb(" WEB1", IDS_WEB_FORCED_EXIT, kEventSystem, address);
    host_.WebViewerEnded(noneLeft);
}

void WebServer::NotifyCamera(int ch, bool on) {
    if (!signedIn_ || served_ == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(sharedLock_);
        shared_.SetSummary(uint32_t(ch));
    }
    SendShared(on ? kWebCameraOn : kWebCameraOff);
}

void WebServer::SendLocked() {
    if (served_ != nullptr) {
        SendShared(kWebLocked);
    }
}

void WebServer::LogWeb(const std::string& suffix, int stringId, int kind,
                       const std::string& address) {
    const std::string text = Blank(platform::Strings::Get(stringId));
    host_.AddEventLine(EventHeader(host_.LocalNow(), suffix), text);
    host_.WriteLog(kind, 0, address.empty() ? text : address + ":" + text);
}

}  // namespace dvr
