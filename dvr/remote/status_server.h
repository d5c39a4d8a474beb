// The status server on TCP 3031: any number of clients (up to a cap) read every channel's mode
// and alert options and set them with one 64-byte StatusBlock each way; everything runs on the
// user-interface thread. Blocks are reassembled per connection; a Set leaves channels already
// in the asked mode and channels whose camera is off alone, and changes nothing while the
// system is locked (a signed-in web viewer is told). A client may have only a little queued
// (a few replies' worth): one that asks but does not read is closed when it passes that, so
// clients that never read cost the recorder no memory to speak of.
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
    // What one client may have waiting to be sent: replies are 64 bytes each.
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
        bool logged = false;  // its arrival is in the log
    };

    StatusServerState state_;
    RemoteHost& host_;
    WebServer* web_;
    platform::TcpListener listener_;
    std::map<platform::TcpConnection*, Client> clients_;
    long long nextId_ = 1;
    ConnectionLogGate connectionLog_;
};

}  // namespace dvr
