// A plain TCP client for the servers' tests: it connects over loopback and, while it waits
// for bytes, keeps the Qt event loop of the test's thread turning, so the server it talks to
// (which runs on that thread) can answer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/event_pump.h"

namespace testing_support {

class LoopbackClient {
public:
    // A client used from another thread than the event loop's must not turn it.
    explicit LoopbackClient(bool turnEventLoop = true) : turnEventLoop_(turnEventLoop) {}
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // receiveBuffer > 0 makes the client's kernel buffer that small (a slow reader's).
    bool Connect(uint16_t port, int receiveBuffer = 0);
    // Connects from another loopback address (127.0.0.2, ...), as another host would.
    bool ConnectFrom(const std::string& source, uint16_t port, int receiveBuffer = 0);
    bool Send(const std::string& bytes);
    // Exactly n bytes, or nullopt when they do not come in time or the server closes first.
    std::optional<std::string> Receive(std::size_t n,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Whatever arrives within the time.
    std::string ReceiveFor(std::chrono::milliseconds time);
    // True when the server has closed the connection (after any bytes still on their way).
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void Close();
    int Descriptor() const { return fd_; }

private:
    void Turn(std::chrono::milliseconds wait);
    bool turnEventLoop_ = true;
    int fd_ = -1;
    std::string source_;   // the local address to connect from; empty: any
    std::string pending_;  // bytes read ahead of what was asked
    bool peerClosed_ = false;
    bool ReadSome(std::chrono::milliseconds wait);
};

}  // namespace testing_support
