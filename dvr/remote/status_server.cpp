#include "dvr/remote/status_server.h"

#include <algorithm>

#include "dvr/core/event_log.h"
#include "dvr/remote/alert_options.h"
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
    if (!MakeRoomFor(address)) {
        client->Close();
        return;
    }
    platform::TcpConnection* key = client.get();
    Client& entry = clients_[key];
    entry.connection = client;
    entry.id = nextId_++;
    entry.address = address;
    entry.lastHeard = ++heard_;
    client->onReadable = [this, key] { OnReceive(key); };
    client->onClosed = [this, key] { OnClose(key); };
    client->onSent = [this, key] {
        auto found = clients_.find(key);
        if (found != clients_.end() && found->second.held) {
            OnReceive(key);  // it took some replies: its waiting blocks go on
        }
    };
    // A client whose arrival is not logged has its leaving and its errors left out too.
    connectionLog_.Log(
        address, platform::Clock().MonotonicSeconds(),
        [&] {
            entry.logged = true;
            host_.WriteLog(kEventStatus, 0, AcceptLine(address, entry.id));
        },
        [&] { host_.WriteLog(kEventStatus, 0, FloodLine(address)); });
}

// A newcomer always gets a place. When its address holds its share, or every place is taken,
// the connection idle longest among the addresses holding the most places goes, the newcomer's
// own address counted with the newcomer: so a host only ever pushes out the connections of hosts
// holding as many places as it will, never a client of a host with fewer. False only when no
// one can go (all of them in the middle of being answered).
bool StatusServer::MakeRoomFor(const std::string& address) {
    std::map<std::string, int> held;
    for (const auto& [pointer, client] : clients_) {
        ++held[client.address];
    }
    const int own = held[address];
    if (own < kMaxClientsPerAddress && clients_.size() < std::size_t(kMaxClients)) {
        return true;
    }
    const auto places = [&](const std::string& of) { return held[of] + (of == address ? 1 : 0); };
    int most = 0;
    for (const auto& [of, count] : held) {
        most = std::max(most, places(of));
    }
    auto idlest = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
        if (!it->second.serving && places(it->second.address) == most &&
            (idlest == clients_.end() || it->second.lastHeard < idlest->second.lastHeard)) {
            idlest = it;
        }
    }
    if (idlest == clients_.end()) {
        return false;
    }
    LetGo(idlest, false);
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
            ApplyRemoteChannelModes(block.states);
            SaveRemoteAlertOptions(block.alertCodes);
        } else if (block.type == kStatusQuery) {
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
