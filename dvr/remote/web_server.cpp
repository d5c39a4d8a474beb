#include "dvr/remote/web_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/remote/alert_options.h"
#include "dvr/remote/peer_host.h"
#include "dvr/remote/status_block.h"
#include "platform/clock.h"
#include "platform/strings.h"

namespace dvr {

namespace {
// Connections the system holds for us between two turns of the loop. Hosts that reconnect as
// fast as they are closed would keep a short queue full, and the system drops the attempts that
// find it full: a viewer's among them, however the places are shared out.
constexpr int kListenBacklog = 256;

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
      refusalLog_(timings),
      stream_(state.remote, state.sync, compressors,
              [this](int ch, const std::string& picture) { return SendFrame(ch, picture); }) {
    listener_.onAccept = [this](std::shared_ptr<platform::TcpConnection> client) {
        OnCommandAccept(std::move(client));
    };
}

WebServer::~WebServer() {
    stream_.Stop();
    listener_.Close();
    judge_.Stop();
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
    const std::string address = client->PeerAddress();
    const std::string host = PeerHost(address);
    if (served_ == nullptr) {
        ReadWaitingArrivals();  // may sign one of them in
    }
    const bool placed = served_ == nullptr && MakeRoomFor(host);
    if (served_ != nullptr) {
        WebPacket busy;
        busy.SetType(kWebBusy);
        client->Send(busy.View());
    }
    if (!placed && !RoomToHold(host)) {
        client->Close();  // too many held already: this one is not kept
        return;
    }
    client->onReadable = [this, key] { OnCommandReceive(key); };
    client->onClosed = [this, key] { OnCommandClose(key); };
    Client& entry = clients_[key];
    entry.connection = client;
    entry.address = address;
    entry.host = host;
    entry.order = ++accepted_;
    if (placed) {
        AcceptWaiting(key, entry);
        return;
    }
    // Told Busy, or given no place (then told nothing): held a moment, then closed.
    Refuse(key, entry);
    if (served_ != nullptr) {
        connectionLog_.Log(
            host, MonotonicNow(), [&] { LogWeb(" WEB", IDS_WEB_APPROACH, kEventConnect, address); },
            [&] { LogWeb(" WEB", IDS_CONNECTIONS_NOT_LOGGED, kEventConnect, address); });
    }
}

// Held rather than closed at once, so that hosts that come back as soon as they are closed do
// not turn the loop into one of accepting and closing; bounded per host and in all.
bool WebServer::RoomToHold(const std::string& host) const {
    int ofHost = 0;
    int inAll = 0;
    for (const auto& [key, client] : clients_) {
        if (client.stage == Stage::kRefused) {
            ++inAll;
            ofHost += client.host == host ? 1 : 0;
        }
    }
    return ofHost < kHeldPerHost && inAll < kHeldInAll;
}

// A password that has come but is not read yet counts before room is made: otherwise, when many
// connect at once, each newcomer would close one that answered Accepted before its answer is
// read, and none would ever be judged.
void WebServer::ReadWaitingArrivals() {
    std::vector<platform::TcpConnection*> idle;
    for (const auto& [key, client] : clients_) {
        if (client.stage == Stage::kWaiting && !client.signInUnderWay) {
            idle.push_back(key);
        }
    }
    for (platform::TcpConnection* key : idle) {
        auto found = clients_.find(key);
        if (found != clients_.end() && found->second.stage == Stage::kWaiting) {
            const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
            connection->ReadArrived();
        }
    }
}

void WebServer::AcceptWaiting(platform::TcpConnection* key, Client& entry) {
    entry.stage = Stage::kWaiting;
    entry.deadline->Start(timings_.signInDeadlineMs, [this, key] { SignInDeadlinePassed(key); });
    SendOwn(entry, kWebAccepted);
}

// A refused viewer has had its answer: it does not wait on.
void WebServer::Refuse(platform::TcpConnection* key, Client& entry) {
    entry.stage = Stage::kRefused;
    entry.signInUnderWay = false;
    entry.answer->Stop();
    entry.deadline->Start(timings_.busyCloseMs, [this, key] { Drop(key); });
}

// A newcomer's host at its share closes its own oldest. When every place is taken, a host that
// has failed gives way first, one of those holding the most places (the newcomer's counted with
// it), and to a newcomer that has failed too only when it holds more places than the newcomer
// will; a host that has not failed only ever gives way to another that has not, and then only a
// connection that has not asked to sign in. So guessing hosts, however many, never push out a
// viewer that has not failed, and one that reconnects without a password never pushes out a
// viewer's sign-in. False when no one may go: the newcomer is refused.
bool WebServer::MakeRoomFor(const std::string& host) {
    const double now = MonotonicNow();
    std::map<std::string, int> waiting;
    std::map<std::string, bool> failed;
    for (const auto& [pointer, client] : clients_) {
        if (client.stage == Stage::kWaiting) {
            ++waiting[client.host];
            failed.try_emplace(client.host, throttle_.FailedRecently(client.host, now));
        }
    }
    const auto places = [&](const std::string& each) {
        return waiting[each] + (each == host ? 1 : 0);
    };
    const auto own = [&](const Client& client) { return client.host == host; };
    while (waiting[host] >= kWaitingPerAddress && CloseOldestWaiting(own, places)) {
        --waiting[host];
    }
    const bool newcomerFailed = throttle_.FailedRecently(host, now);
    // Between hosts that have failed, only one holding more places than the newcomer will gives
    // way: when they hold as many, the newcomer waits its turn rather than one of theirs ending.
    const auto ofFailedHosts = [&](const Client& client) {
        return failed[client.host] && (!newcomerFailed || places(client.host) > places(host));
    };
    const auto idleOfOthers = [&](const Client& client) {
        return !failed[client.host] && !client.signInUnderWay;
    };
    while (Count(Stage::kWaiting) >= std::size_t(kWaitingInAll)) {
        std::string closed;
        if (!CloseOldestWaiting(ofFailedHosts, places, &closed) &&
            (newcomerFailed || !CloseOldestWaiting(idleOfOthers, places, &closed))) {
            return false;
        }
        --waiting[closed];
    }
    return true;
}

// Of the waiting connections chosen, one of the hosts holding the most places is closed: first
// one that has not asked to sign in, then one whose sign-in waits in the queue, last one whose
// password has been checked and whose answer is on its way; the oldest of those.
bool WebServer::CloseOldestWaiting(const std::function<bool(const Client&)>& chosen,
                                   const std::function<int(const std::string&)>& places,
                                   std::string* closedHost) {
    const auto rank = [](const Client& client) {
        return !client.signInUnderWay ? 0 : client.answer->Active() ? 2 : 1;
    };
    platform::TcpConnection* oldest = nullptr;
    const Client* pick = nullptr;
    for (const auto& [pointer, client] : clients_) {
        if (client.stage != Stage::kWaiting || !chosen(client)) {
            continue;
        }
        if (pick != nullptr) {
            const int more = places(client.host) - places(pick->host);
            const int before = rank(*pick) - rank(client);
            if (more < 0 ||
                (more == 0 && (before < 0 || (before == 0 && client.order > pick->order)))) {
                continue;
            }
        }
        oldest = pointer;
        pick = &client;
    }
    if (oldest == nullptr) {
        return false;
    }
    if (closedHost != nullptr) {
        *closedHost = pick->host;
    }
    Drop(oldest);
    return true;
}

void WebServer::SignInDeadlinePassed(platform::TcpConnection* key) {
    Client* client = Find(key, Stage::kWaiting);
    if (client == nullptr) {
        return;
    }
    if (client->signInUnderWay) {
        client->deadlinePassed = true;  // answered first, then let go
        return;
    }
    Drop(key);
}

void WebServer::Drop(platform::TcpConnection* key) {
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

WebServer::Client* WebServer::Find(platform::TcpConnection* key, Stage stage) {
    auto found = clients_.find(key);
    return found == clients_.end() || found->second.stage != stage ? nullptr : &found->second;
}

std::size_t WebServer::Count(Stage stage) const {
    return std::size_t(std::count_if(clients_.begin(), clients_.end(), [stage](const auto& entry) {
        return entry.second.stage == stage;
    }));
}

std::size_t WebServer::SignInsUnderWay() const {
    return std::size_t(std::count_if(clients_.begin(), clients_.end(), [](const auto& entry) {
        return entry.second.stage == Stage::kWaiting && entry.second.signInUnderWay;
    }));
}

bool WebServer::ClientExists() const {
    return Count(Stage::kRefused) < clients_.size();
}

void WebServer::OnCommandReceive(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    const std::string bytes = client.connection->Receive(client.connection->Available());
    if (client.stage == Stage::kRefused) {
        return;  // read and dropped
    }
    client.reader.Feed(bytes);
    while (auto record = client.reader.Next()) {
        const WebPacket request(reinterpret_cast<const uint8_t*>(record->data()));
        if (client.stage == Stage::kServed) {
            Serve(request);
        } else {
            ServeWaiting(key, client, request);
        }
        // The request may have ended this connection or changed its stage.
        auto still = clients_.find(key);
        if (still == clients_.end() || still->second.stage == Stage::kRefused) {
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
        default:
            break;  // a sign-in while signed in, SetFlag and anything else: no effect
    }
}

// A connection not signed in: only its sign-in counts.
void WebServer::ServeWaiting(platform::TcpConnection* key, Client& client,
                             const WebPacket& request) {
    client.record = request;
    if (request.Type() == kWebLogin) {
        OnWebLogin(key, request.Text());
    }
}

void WebServer::OnWebLogin(platform::TcpConnection* key, const std::string& password) {
    Client* client = Find(key, Stage::kWaiting);
    if (signedIn_ || client == nullptr) {
        return;
    }
    if (state_.remote.maxWebClients == 0) {
        SendOwn(*client, kWebServiceOff);
        return;
    }
    if (client->signInUnderWay) {
        return;  // one sign-in at a time: the one under way is answered first
    }
    client->signInUnderWay = true;
    client->password = password;
    signIns_.push_back({key, client->order});
    JudgeNext();
}

void WebServer::JudgeNext() {
    judge_.Stop();  // the next turn is set again from the queue as it is now
    // Bounded: each turn checks one sign-in or leaves the queue emptier.
    for (std::size_t turns = signIns_.size() + 1; turns > 0; --turns) {
        if (!JudgeOne(MonotonicNow())) {
            return;
        }
    }
}

// One step of the queue; true when another may follow at once.
bool WebServer::JudgeOne(double now) {
    // A closed connection's place may already belong to a new one at the same address in
    // memory: the order of acceptance tells them apart.
    std::erase_if(signIns_, [this](const QueuedSignIn& queued) {
        const Client* client = Find(queued.key, Stage::kWaiting);
        return client == nullptr || client->order != queued.order || !client->signInUnderWay;
    });
    if (signIns_.empty()) {
        return false;
    }
    const int spacing = throttle_.SpacingWaitMs(now);
    if (spacing > 0) {
        judge_.Start(spacing, [this] { JudgeNext(); });
        return false;
    }
    // The oldest sign-in of a host that has not failed; else the oldest whose host has waited
    // out its delay.
    auto next = signIns_.end();
    bool nextFailed = true;
    int soonest = -1;
    for (auto it = signIns_.begin(); it != signIns_.end(); ++it) {
        const std::string& host = clients_.at(it->key).host;
        const int wait = throttle_.WaitMs(host, now);
        if (wait > 0) {
            soonest = soonest < 0 ? wait : std::min(soonest, wait);
            continue;
        }
        const bool failed = throttle_.FailedRecently(host, now);
        if (next == signIns_.end() || !failed) {
            next = it;
            nextFailed = failed;
        }
        if (!nextFailed) {
            break;
        }
    }
    if (next != signIns_.end()) {
        platform::TcpConnection* key = next->key;
        signIns_.erase(next);
        CheckSignIn(key);
        return true;
    }
    judge_.Start(soonest, [this] { JudgeNext(); });
    return false;
}

void WebServer::CheckSignIn(platform::TcpConnection* key) {
    Client* client = Find(key, Stage::kWaiting);
    if (signedIn_ || client == nullptr) {
        return;
    }
    const double now = MonotonicNow();
    const std::string address = client->address;
    const std::string host = client->host;
    // What an answer waits is settled before the password is looked at.
    const bool inForce = throttle_.InForce(host, now);
    const int sameWait = throttle_.NextDelayMs(host, now);
    throttle_.Checked(now);
    ++passwordChecks_;
    const std::string password = std::move(client->password);
    client->password.clear();
    if (!host_.CheckWebPassword(password)) {
        const SignInThrottle::Failure failure = throttle_.Failed(host, now);
        ++client->failures;
        if (failure.newBurst) {
            refusalLog_.Log(
                host, now, [&] { LogWeb(" WEB", IDS_WEB_SIGN_IN_REFUSED, kEventConnect, address); },
                [&] { LogWeb(" WEB", IDS_SIGN_IN_REFUSALS_NOT_LOGGED, kEventConnect, address); });
        }
        client->answer->Start(failure.delayMs, [this, key] { RefuseSignIn(key); });
        return;
    }
    if (inForce) {
        client->answer->Start(sameWait, [this, key] { SignInAccepted(key); });
        return;
    }
    SignInAccepted(key);
}

void WebServer::SignInAccepted(platform::TcpConnection* key) {
    Client* client = Find(key, Stage::kWaiting);
    if (signedIn_ || client == nullptr) {
        return;
    }
    const std::string address = client->address;
    throttle_.Succeeded(client->host);
    client->deadline->Stop();
    client->signInUnderWay = false;
    client->stage = Stage::kServed;
    served_ = key;
    {
        std::lock_guard<std::mutex> lock(sharedLock_);
        shared_ = client->record;  // the sign-in request, as the shared record holds it
        streamTarget_ = client->connection;
    }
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
    RefuseTheWaiting();
}

// The slot is taken: the connections still waiting to sign in are told Busy.
void WebServer::RefuseTheWaiting() {
    signIns_.clear();
    judge_.Stop();
    WebPacket busy;
    busy.SetType(kWebBusy);
    for (auto& [key, client] : clients_) {
        if (client.stage == Stage::kWaiting) {
            client.connection->Send(busy.View());
            Refuse(key, client);
        }
    }
}

void WebServer::RefuseSignIn(platform::TcpConnection* key) {
    Client* client = Find(key, Stage::kWaiting);
    if (signedIn_ || client == nullptr) {
        return;
    }
    state_.remote.webViewers = 0;
    client->signInUnderWay = false;
    SendOwn(*client, kWebBadPassword);
    if (client->failures >= timings_.signInFailuresPerConnection || client->deadlinePassed) {
        Drop(key);  // the refusal still leaves first
    }
}

bool WebServer::SendOwn(Client& client, uint8_t type) {
    client.record.SetType(type);
    return client.connection->Send(client.record.View());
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
        return;
    }
    // No one holds the slot: those who may take it are told.
    for (auto& [key, client] : clients_) {
        if (client.stage == Stage::kWaiting) {
            SendOwn(client, kWebLocked);
        }
    }
}

void WebServer::LogWeb(const std::string& suffix, int stringId, int kind,
                       const std::string& address) {
    const std::string text = Blank(platform::Strings::Get(stringId));
    host_.AddEventLine(EventHeader(host_.LocalNow(), suffix), text);
    host_.WriteLog(kind, 0, address.empty() ? text : address + ":" + text);
}

}  // namespace dvr
