// The status server on TCP 3031: any number of clients (up to a cap) read every channel's mode
// and alert options and set them with one 64-byte StatusBlock each way; everything runs on the
// user-interface thread. Blocks are reassembled per connection; a Set leaves channels already
// in the asked mode and channels whose camera is off alone, and changes nothing while the
// system is locked (a signed-in web viewer is told).
//
// No client can keep the others out: one host (an IPv6 address counted by its /64) holds only
// its share of the places, and a newcomer always gets one. A connection not yet answered (no
// whole Query or Set of it handled) makes room first (of the hosts holding the most places, the
// one idle longest); only when every place is held by a client that has been answered does the
// idlest of those go, so connections that come and say nothing never push out a client polling
// between its polls. Either way room is made among hosts holding at least as many places as the
// newcomer's will, so a host that takes places never pushes out a client of a host holding fewer.
//
// A client is answered as fast as it reads: when the replies it has not taken reach the cap, its
// further blocks wait unread (TCP holds it back) until it takes some, so however many it sends at
// once it is never closed for it, and one that never reads costs the recorder no more than the
// cap.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/remote/connection_log_gate.h"
#include "dvr/remote/record_reader.h"
#include "dvr/remote/remote_host.h"
#include "dvr/remote/status_block.h"
#include "platform/tcp_listener.h"

namespace dvr {

class WebServer;

struct StatusServerState {
    ChannelState& channels;
    OperatingOptions& options;
    AlarmState& alarm;
    SystemLock& lock;
};

class StatusServer {
public:
    static constexpr int kMaxClients = 32;
    static constexpr int kMaxClientsPerAddress = 8;
    // Replies one client has not taken that are kept for it: 64 bytes each.
    static constexpr std::size_t kQueueCap = 64 * 1024;
    static platform::TcpLimits Limits() {
        platform::TcpLimits limits;
        limits.outputCap = kQueueCap;
        return limits;
    }

    // web may be null (no web server): then a refused Set tells no one.
    StatusServer(StatusServerState state, RemoteHost& host, WebServer* web,
                 platform::TcpLimits limits = Limits(), RemoteTimings timings = {});
    ~StatusServer();

    bool Start(uint16_t port, const std::string& address = {});
    uint16_t Port() const { return listener_.Port(); }
    std::size_t Clients() const { return clients_.size(); }
    // Reply bytes waiting for the clients to take them, all together.
    std::size_t Backlog() const;

    void OnAccept(std::shared_ptr<platform::TcpConnection> client);
    void OnReceive(platform::TcpConnection* client);
    void OnClose(platform::TcpConnection* client);

    // The two halves of a Set.
    void ApplyRemoteChannelModes(const std::array<uint32_t, 4>& modes);
    void SaveRemoteAlertOptions(const std::array<uint32_t, 4>& codes);
    StatusBlock QueryReply() const;

private:
    struct Client {
        std::shared_ptr<platform::TcpConnection> connection;
        RecordReader reader{kStatusBlockSize};
        long long id = 0;
        bool logged = false;               // its arrival is in the log
        std::string address;               // as the peer wrote it, for the log
        std::string host;                  // PeerHost(address): what places are counted by
        unsigned long long lastHeard = 0;  // heard_ when it came or we last read it
        bool answered = false;             // a whole Query or Set of it has been handled
        bool serving = false;              // its blocks are being answered right now
        bool held = false;                 // its blocks wait for it to take its replies
    };
    using ClientMap = std::map<platform::TcpConnection*, Client>;

    bool MakeRoomFor(const std::string& host);
    // Closes a client we give up (logged as its leaving); afterError logs the failed send first.
    void LetGo(ClientMap::iterator found, bool afterError);

    StatusServerState state_;
    RemoteHost& host_;
    WebServer* web_;
    platform::TcpListener listener_;
    std::size_t replyRoom_;  // the output cap of each connection
    ClientMap clients_;
    long long nextId_ = 1;
    unsigned long long heard_ = 0;  // counts every arrival and every read
    ConnectionLogGate connectionLog_;
};

}  // namespace dvr
