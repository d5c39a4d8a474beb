// Stands in for a listening CAsyncSocket (Windows Sockets 1.1): Listen binds a TCP port on
// the given address (any local address by default) with a backlog, and every accepted
// connection is handed to onAccept on the user-interface thread, the thread that created the
// listener. Creating a listener makes the process ignore SIGPIPE, so a peer that vanishes
// while we write never ends the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/tcp_connection.h"

class QTcpServer;

namespace platform {

class TcpListener {
public:
    explicit TcpListener(TcpLimits limits = {});
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Port 0 takes a free port (Port() tells which). An empty address is any local address.
    // False when the port cannot be bound (the listener stays closed).
    bool Listen(uint16_t port, int backlog, const std::string& address = {});
    void Close();
    bool IsListening() const;
    uint16_t Port() const;

    std::function<void(std::shared_ptr<TcpConnection>)> onAccept;

private:
    void AcceptPending();

    TcpLimits limits_;
    QTcpServer* server_ = nullptr;
};

// Makes writes to a closed connection fail with EPIPE instead of ending the process.
void IgnoreBrokenPipes();

}  // namespace platform
