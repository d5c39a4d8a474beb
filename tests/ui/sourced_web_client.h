// Web viewer clients speaking from source addresses of their own, for the web server's abuse
// and flood tests: a client that never turns the event loop by itself, and attackers on a thread
// of their own.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dvr/remote/web_packet.h"
#include "tests/support/event_pump.h"
#include "tests/support/source_connect.h"

namespace remote_testing {

using namespace std::chrono_literals;

// A web client from a source address of its own. It never turns the event loop by itself:
// the test's thread waits through Wait (which does), the attackers' threads poll it.
class SourcedClient {
public:
    SourcedClient() = default;
    SourcedClient(const SourcedClient&) = delete;
    SourcedClient& operator=(const SourcedClient&) = delete;
    ~SourcedClient() { Close(); }

    // Starts a connection from source; false when no socket could be made.
    bool Connect(const std::string& source, uint16_t port) {
        Close();
        fd_ = testing_support::ConnectFromSource(source, port);
        return fd_ >= 0;
    }
    bool Connected() const {
        pollfd p{fd_, POLLOUT, 0};
        return fd_ >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
    }
    bool Send(const dvr::WebPacket& packet) {
        const std::string bytes(packet.View());
        return fd_ >= 0 &&
               ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    bool Login(const std::string& password) {
        dvr::WebPacket login;
        login.SetType(dvr::kWebLogin);
        login.SetPassword(password);
        return Send(login);
    }
    // Asks for the next frame of channel 1.
    bool AskFrame() {
        dvr::WebPacket request;
        request.SetType(dvr::kWebFrame);
        request.SetChannel(1);
        request.SetWanted(1, 1);
        return Send(request);
    }
    // Reads what has come without waiting; false once the server has closed.
    bool Read() {
        if (fd_ < 0 || closed_) {
            return false;
        }
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                pending_.append(buffer, std::size_t(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
                closed_ = true;
            }
            return !closed_;
        }
    }
    // The next whole record read, if any.
    std::optional<dvr::WebPacket> Take() {
        if (pending_.size() < dvr::kWebPacketSize) {
            return std::nullopt;
        }
        dvr::WebPacket packet(reinterpret_cast<const uint8_t*>(pending_.data()));
        pending_.erase(0, dvr::kWebPacketSize);
        return packet;
    }
    // On the test's thread: the next record, turning the event loop meanwhile.
    std::optional<dvr::WebPacket> Wait(std::chrono::milliseconds timeout = 5s) {
        std::optional<dvr::WebPacket> packet;
        testing_support::PumpUntil(
            [&] {
                Read();
                packet = Take();
                return packet.has_value() || closed_;
            },
            timeout);
        return packet;
    }
    // On the test's thread: the next frame record with its whole picture, passing other records.
    bool WaitFrame(std::chrono::milliseconds timeout = 5s) {
        bool got = false;
        testing_support::PumpUntil(
            [&] {
                Read();
                while (!got && pending_.size() >= dvr::kWebPacketSize) {
                    const dvr::WebPacket record(reinterpret_cast<const uint8_t*>(pending_.data()));
                    const std::size_t size = record.Type() == dvr::kWebFrame
                                                 ? dvr::kWebPacketSize + record.Length()
                                                 : dvr::kWebPacketSize;
                    if (pending_.size() < size) {
                        break;
                    }
                    got = record.Type() == dvr::kWebFrame;
                    pending_.erase(0, size);
                }
                return got || closed_;
            },
            timeout);
        return got;
    }
    bool Closed() const { return closed_; }
    int Descriptor() const { return fd_; }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
        pending_.clear();
        closed_ = false;
    }

private:
    int fd_ = -1;
    std::string pending_;
    bool closed_ = false;
};

// Attackers on a thread of their own while the test's thread turns the event loop.
class AttackThread {
public:
    explicit AttackThread(std::function<void(const std::atomic<bool>& stop)> attack)
        : thread_([this, attack] { attack(stop_); }) {}
    ~AttackThread() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Waits on the attackers' sockets a moment (their own thread: no event loop to turn).
inline void PollAll(std::vector<SourcedClient>& clients, int timeoutMs) {
    std::vector<pollfd> polls;
    for (const SourcedClient& client : clients) {
        polls.push_back({client.Descriptor(), POLLIN, 0});
    }
    ::poll(polls.data(), polls.size(), timeoutMs);
}

}  // namespace remote_testing
