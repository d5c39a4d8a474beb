// Hosts guessing the web viewer's password: `hosts` hosts, each holding one connection to a
// loopback port, sending a wrong password as soon as it is Accepted and after every refusal, and
// connecting again as soon as it is closed; on a thread of their own. Shared by the web server's
// tests and its benchmarks; header-only.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dvr/remote/web_packet.h"
#include "tests/support/source_connect.h"

namespace testing_support {

// The source address of a host for its nth connection.
using GuessSource = std::function<std::string(int host, int connection)>;

// Hosts of the loopback net: 127.0.1.1, 127.0.1.2, ...
inline std::string GuessingIPv4Host(int host, int) {
    return ManyLoopbackSource(host);
}

// IPv6 hosts, each connection from a new address of the host's own /64.
inline std::string GuessingIPv6Host(int host, int connection) {
    return OwnPrefixSource(host + 1, connection + 1);
}

class GuessFlood {
public:
    GuessFlood(int hosts, GuessSource source, uint16_t port)
        : thread_([this, hosts, source, port](std::stop_token stop) {
              Run(stop, hosts, source, port);
          }) {}
    ~GuessFlood() { Stop(); }
    // Connections made so far.
    int Connections() const { return connections_; }
    void Stop() {
        thread_.request_stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    struct Host {
        int fd = -1;
        int connections = 0;
        std::string pending;
        // Since when its connection waits for its first record: one the server has not taken
        // yet (its listen queue was full) is given up after a while, as any client would.
        std::optional<std::chrono::steady_clock::time_point> waiting;
    };

    // Reads what came; false once the server has closed the connection.
    static bool Read(Host& host) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(host.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                host.pending.append(buffer, std::size_t(n));
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN);
        }
    }

    void Run(const std::stop_token& stop, int hosts, const GuessSource& source, uint16_t port) {
        dvr::WebPacket login;
        login.SetType(dvr::kWebLogin);
        login.SetPassword("guess");
        const std::string guess(login.View());
        std::vector<Host> each(static_cast<std::size_t>(hosts));
        std::vector<pollfd> polls(each.size());
        while (!stop.stop_requested()) {
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < each.size(); ++i) {
                Host& host = each[i];
                if (host.fd < 0 || !Read(host) ||
                    (host.waiting && now - *host.waiting > std::chrono::seconds(2))) {
                    if (host.fd >= 0) {
                        ::close(host.fd);
                    }
                    host.fd = ConnectFromSource(source(int(i), host.connections++), port);
                    host.pending.clear();
                    host.waiting = now;
                    ++connections_;
                } else {
                    while (host.pending.size() >= dvr::kWebPacketSize) {
                        const dvr::WebPacket record(
                            reinterpret_cast<const uint8_t*>(host.pending.data()));
                        host.pending.erase(0, dvr::kWebPacketSize);
                        host.waiting.reset();
                        if (record.Type() == dvr::kWebAccepted ||
                            record.Type() == dvr::kWebBadPassword) {
                            ::send(host.fd, guess.data(), guess.size(), MSG_NOSIGNAL);
                        }
                    }
                }
                polls[i] = {host.fd, POLLIN, 0};
            }
            ::poll(polls.data(), polls.size(), 2);
        }
        for (Host& host : each) {
            if (host.fd >= 0) {
                ::close(host.fd);
            }
        }
    }

    std::atomic<int> connections_{0};
    std::jthread thread_;
};

}  // namespace testing_support
