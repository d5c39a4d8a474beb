// Hosts that connect, say nothing, and come again as soon as they are closed: `hosts` sources of
// the loopback net (127.0.1.1, ...), each holding one connection to a loopback port, on a thread
// of their own. Shared by the servers' tests and their benchmarks; header-only.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/support/source_connect.h"

namespace testing_support {

// True once the peer has closed the connection (reads and drops whatever came before).
inline bool ClosedByPeer(int fd) {
    char buffer[256];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            continue;
        }
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN);
    }
}

class SilentChurn {
public:
    SilentChurn(int hosts, uint16_t port)
        : thread_([this, hosts, port](std::stop_token stop) { Run(stop, hosts, port); }) {}
    // Connections the server closed that were made again.
    int ComeBack() const { return comeBack_; }
    void Stop() {
        thread_.request_stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    // A few connections on their way at a time, one a millisecond at most: faster would
    // overflow the server's short listen queue between the turns of its loop, and a dropped
    // handshake is tried again only a second later.
    static constexpr int kConnectingAtOnce = 4;
    static constexpr std::chrono::microseconds kConnectSpacing{1000};

    void Run(const std::stop_token& stop, int hosts, uint16_t port) {
        struct Connection {
            int fd = -1;
            bool connecting = false;
        };
        std::vector<Connection> connections(static_cast<std::size_t>(hosts));
        std::vector<pollfd> polls(connections.size());
        auto nextConnect = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            int connecting = 0;
            for (int i = 0; i < hosts; ++i) {
                Connection& connection = connections[std::size_t(i)];
                if (connection.fd >= 0 && connection.connecting &&
                    (polls[std::size_t(i)].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    ::getsockopt(connection.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                    connection.connecting = false;
                    if (error != 0) {
                        ::close(connection.fd);
                        connection.fd = -1;
                    }
                } else if (connection.fd >= 0 && !connection.connecting &&
                           ClosedByPeer(connection.fd)) {
                    ::close(connection.fd);
                    connection.fd = -1;
                    ++comeBack_;
                }
                connecting += connection.connecting ? 1 : 0;
            }
            for (int i = 0; i < hosts; ++i) {
                Connection& connection = connections[std::size_t(i)];
                if (connection.fd < 0 && connecting < kConnectingAtOnce &&
                    std::chrono::steady_clock::now() >= nextConnect) {
                    nextConnect = std::chrono::steady_clock::now() + kConnectSpacing;
                    connection.fd = ConnectFromSource(ManyLoopbackSource(i), port);
                    connection.connecting = connection.fd >= 0;
                    connecting += connection.connecting ? 1 : 0;
                }
                polls[std::size_t(i)] = {connection.fd,
                                         short(connection.connecting ? POLLOUT : POLLIN), 0};
            }
            ::poll(polls.data(), polls.size(), 1);
        }
        for (const Connection& connection : connections) {
            if (connection.fd >= 0) {
                ::close(connection.fd);
            }
        }
    }

    std::atomic<int> comeBack_{0};
    std::jthread thread_;  // last: it starts once the rest stands
};

}  // namespace testing_support
