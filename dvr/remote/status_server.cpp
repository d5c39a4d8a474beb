#include "dvr/remote/status_server.h"

#include <algorithm>

#include "dvr/core/event_log.h"
#include "dvr/remote/alert_options.h"
#include "dvr/remote/peer_host.h"
#include "dvr/remote/web_server.h"
#include "platform/clock.h"
#include "platform/free_memory.h"

namespace dvr {

namespace {
constexpr int kListenBacklog = 5;
// Bytes taken from a client at a time: a few dozen blocks, so little waits in its reader.
constexpr std::size_t kReadPiece = 4096;

// The server's own log lines (kind 0, channel 0), in the Korean they were always written in.
std::string AcceptLine(const std::string& address, long long id) {
    return "클라이언트 접속 : IP(" + address + ") SOCKET(" + std::to_string(id) + ")";
}
std::string CloseLine(long long id) {
    return "클라이언트 접속 종료 : SOCKET(" + std::to_string(id) + ")";
}
std::string FloodLine(const std::string& address) {
    return "클라이언트 접속 과다 : IP(" + address + ") 이번 1분의 나머지 접속은 기록하지 않음";
}
std::string SendErrorLine(long long id) {
    return "[에러] send 실패 : " + std::to_string(id) + " ";
}
}  // namespace

StatusServer::StatusServer(StatusServerState state, RemoteHost& host, WebServer* web,
                           platform::TcpLimits limits, RemoteTimings timings)
    : state_(state),
      host_(host),
      web_(web),
      listener_(limits),
      replyRoom_(limits.outputCap),
      connectionLog_(timings) {
    listener_.onAccept = [this](std::shared_ptr<platform::TcpConnection> client) {
        OnAccept(std::move(client));
    };
}

StatusServer::~StatusServer() {
    listener_.Close();
    for (auto& [pointer, client] : clients_) {
        client.connection->onReadable = nullptr;
        client.connection->onClosed = nullptr;
        client.connection->onSent = nullptr;
    }
}

bool StatusServer::Start(uint16_t port, const std::string& address) {
    return listener_.Listen(port, kListenBacklog, address);
}

std::size_t StatusServer::Backlog() const {
    std::size_t bytes = 0;
    for (const auto& [pointer, client] : clients_) {
        bytes += client.connection->QueuedBytes();
    }
    return bytes;
}

void StatusServer::OnAccept(std::shared_ptr<platform::TcpConnection> client) {
    const std::string address = client->PeerAddress();
    const std::string host = PeerHost(address);
    if (!MakeRoomFor(host)) {
        client->Close();
        return;
    }
    platform::TcpConnection* key = client.get();
    Client& entry = clients_[key];
    entry.connection = client;
    entry.id = nextId_++;
    entry.address = address;
    entry.host = host;
    entry.lastHeard = ++heard_;
    client->onReadable = [this, key] { OnReceive(key); };
    client->onClosed = [this, key] { OnClose(key); };
    client->onSent = [this, key] {
        auto found = clients_.find(key);
        if (found != clients_.end() && found->second.held) {
            OnReceive(key);  // it took some replies: its waiting blocks go on
        }
    };
    // A client whose arrival is not logged has its leaving and its errors left out too. The
    // gate counts hosts, so a host speaking from many addresses of its /64 logs one share.
    connectionLog_.Log(
        host, platform::Clock().MonotonicSeconds(),
        [&] {
            entry.logged = true;
            host_.WriteLog(kEventStatus, 0, AcceptLine(address, entry.id));
        },
        [&] { host_.WriteLog(kEventStatus, 0, FloodLine(address)); });
}

// A newcomer always gets a place. When its host holds its share, one of its own connections
// goes; when every place is taken, one of a host holding at least as many places as the
// newcomer's will (its own counted with it): so a host only ever pushes out the connections of
// hosts holding as many places as it will, never a client of a host with fewer. Of those, a
// connection not yet answered goes before any that has been (a poller is idle longest between
// its polls, and must not lose its place to connections that come and say nothing); then one of
// the hosts holding the most places; then the one idle longest. False only when no one can go
// (all of them in the middle of being answered).
bool StatusServer::MakeRoomFor(const std::string& host) {
    std::map<std::string, int> held;
    for (const auto& [pointer, client] : clients_) {
        ++held[client.host];
    }
    const int own = held[host] + 1;
    if (own <= kMaxClientsPerAddress && clients_.size() < std::size_t(kMaxClients)) {
        return true;
    }
    const auto places = [&](const std::string& of) { return held[of] + (of == host ? 1 : 0); };
    const auto mayGo = [&](const Client& client) {
        return !client.serving &&
               (own > kMaxClientsPerAddress ? client.host == host : places(client.host) >= own);
    };
    // Which of two goes first.
    const auto before = [&](const Client& a, const Client& b) {
        if (a.answered != b.answered) {
            return !a.answered;
        }
        if (places(a.host) != places(b.host)) {
            return places(a.host) > places(b.host);
        }
        return a.lastHeard < b.lastHeard;
    };
    auto goes = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (mayGo(it->second) && (goes == clients_.end() || before(it->second, goes->second))) {
            goes = it;
        }
    }
    if (goes == clients_.end()) {
        return false;
    }
    LetGo(goes, false);
    return true;
}

void StatusServer::LetGo(ClientMap::iterator found, bool afterError) {
    const long long id = found->second.id;
    const bool logged = found->second.logged;
    const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
    if (logged && afterError) {
        host_.WriteLog(kEventStatus, 0, SendErrorLine(id));
    }
    clients_.erase(found);
    connection->onReadable = nullptr;
    connection->onClosed = nullptr;
    connection->onSent = nullptr;
    connection->Close();
    if (logged) {
        host_.WriteLog(kEventStatus, 0, CloseLine(id));
    }
}

void StatusServer::OnReceive(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end() || found->second.serving) {
        return;  // already being served: that loop takes the new bytes too
    }
    Client& client = found->second;
    const std::shared_ptr<platform::TcpConnection> connection = client.connection;
    client.serving = true;
    for (;;) {
        // Only as much as it has room for: the rest waits, unread, until it takes its replies.
        client.held = connection->QueuedBytes() + kStatusBlockSize > replyRoom_;
        if (client.held) {
            break;
        }
        auto bytes = client.reader.Next();
        if (!bytes) {
            const std::size_t available = connection->Available();
            if (available == 0) {
                break;
            }
            client.reader.Feed(connection->Receive(std::min(available, kReadPiece)));
            client.lastHeard = ++heard_;
            continue;
        }
        const StatusBlock block =
            StatusBlock::Decode(reinterpret_cast<const uint8_t*>(bytes->data()));
        if (block.type == kStatusSet) {
            client.answered = true;
            ApplyRemoteChannelModes(block.states);
            SaveRemoteAlertOptions(block.alertCodes);
        } else if (block.type == kStatusQuery) {
            client.answered = true;
            const auto reply = QueryReply().Encode();
            if (!connection->Send(
                    std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()))) {
                LetGo(found, true);  // only a connection already failing refuses it
                return;
            }
        }
        // Other types: ignored.
    }
    client.serving = false;
}

void StatusServer::OnClose(platform::TcpConnection* key) {
    auto found = clients_.find(key);
    if (found == clients_.end()) {
        return;
    }
    const long long id = found->second.id;
    const bool logged = found->second.logged;
    const std::shared_ptr<platform::TcpConnection> connection = found->second.connection;
    clients_.erase(found);
    connection->onReadable = nullptr;
    connection->onClosed = nullptr;
    connection->onSent = nullptr;
    if (logged) {
        host_.WriteLog(kEventStatus, 0, CloseLine(id));
    }
    if (clients_.empty()) {
        platform::ReturnFreeMemory();  // what the clients' buffers took goes back
    }
}

void StatusServer::ApplyRemoteChannelModes(const std::array<uint32_t, 4>& modes) {
    if (state_.lock.locked) {
        if (web_ != nullptr) {
            web_->SendLocked();
        }
        return;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        const uint32_t mode = modes[std::size_t(ch - 1)];
        if (mode < 1 || mode > 4) {
            continue;  // 0 and anything else: leave the channel
        }
        const ChannelActivities activities = ReadChannelActivities(state_.channels);
        if (!activities[ch].cameraOn || WireChannelState(activities[ch]) == mode) {
            continue;  // nothing to switch: no camera, or already in that mode
        }
        host_.ApplyChannelMode(ch, int(mode));
    }
}

void StatusServer::SaveRemoteAlertOptions(const std::array<uint32_t, 4>& codes) {
    if (state_.lock.locked) {
        return;
    }
    const AllAlertOptions before = ReadAlertOptions(state_.options, state_.alarm);
    AllAlertOptions after = before;
    for (int ch = 1; ch <= kChannels; ++ch) {
        ApplyStatusAlertCode(after[ch], codes[std::size_t(ch - 1)]);
    }
    StoreAlertOptions(after, before, state_.options, state_.alarm,
                      [this](int ch, const std::string& key, int value) {
                          host_.WriteMotionKey(ch, key, value);
                      });
}

StatusBlock StatusServer::QueryReply() const {
    StatusBlock reply;
    reply.type = kStatusQuery;
    reply.length = kStatusBlockSize;
    const ChannelActivities activities = ReadChannelActivities(state_.channels);
    const AllAlertOptions all = ReadAlertOptions(state_.options, state_.alarm);
    for (int ch = 1; ch <= kChannels; ++ch) {
        reply.alertCodes[std::size_t(ch - 1)] = StatusAlertCode(all[ch], activities[ch].cameraOn);
        reply.states[std::size_t(ch - 1)] = WireChannelState(activities[ch]);
    }
    return reply;
}

}  // namespace dvr
