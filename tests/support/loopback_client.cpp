/*
 * Test-side TCP client for loopback servers: Connect and ConnectFrom open a non-blocking socket,
 * and Send, Receive, ReceiveFor and WaitClosed poll it in short steps, calling Turn or ReadSome
 * between steps so that a server living on the same thread's Qt event loop gets to run. Bytes read
 * beyond what a caller asked for wait in pending_, and peerClosed_ records a close or failed read;
 * Close resets both, so one object can connect again.
 */
#include "tests/support/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <thread>

namespace testing_support {

LoopbackClient::~LoopbackClient() {
    Close();
}

bool LoopbackClient::Connect(uint16_t port, int receiveBuffer) {
    // Drops any earlier connection together with its unread bytes and closed flag before opening
    // the new one.
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        return false;
    }
    if (receiveBuffer > 0) {
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    if (!source_.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // Binding to source_ before connect makes the server see that address as the peer; an
        // unparsable address or a failed bind gives false.
        if (::inet_pton(AF_INET, source_.c_str(), &local.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is non-blocking, so EINPROGRESS is the usual answer and only other errors end the
    // attempt here.
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        Close();
        return false;
    }
    // The server accepts on the event loop: turn it until the connection stands.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLOUT, 0};
        // Writability means the handshake has ended either way; SO_ERROR tells success from
        // refusal.
        if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
            // Give the server's loop a turn to take the connection.
            Turn(std::chrono::milliseconds(1));
            return error == 0;
        }
        Turn(std::chrono::milliseconds(1));
    }
    return false;
}

bool LoopbackClient::ConnectFrom(const std::string& source, uint16_t port, int receiveBuffer) {
    // source_ is set only for this one Connect and cleared afterwards, so a later Connect binds to
    // no chosen address.
    source_ = source;
    const bool connected = Connect(port, receiveBuffer);
    source_.clear();
    return connected;
}

bool LoopbackClient::Send(const std::string& bytes) {
    std::size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (std::chrono::steady_clock::now() >= end) {
                return false;
            }
            Turn(std::chrono::milliseconds(1));
        } else {
            return false;
        }
    }
    return true;
}

void LoopbackClient::Turn(std::chrono::milliseconds wait) {
    // Sleeping instead of pumping keeps a client on another thread away from the loop, which it
    // must not turn.
    if (turnEventLoop_) {
        PumpFor(wait);
    } else {
        std::this_thread::sleep_for(wait);
    }
}

bool LoopbackClient::ReadSome(std::chrono::milliseconds wait) {
    if (turnEventLoop_) {
        QCoreApplication::processEvents();
    }
    pollfd p{fd_, POLLIN, 0};
    // Waits at most wait for readable data; a timeout or poll error reads nothing.
    if (::poll(&p, 1, int(wait.count())) != 1) {
        return false;
    }
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n > 0) {
        pending_.append(buffer, std::size_t(n));
        return true;
    }
    // A zero-byte read is the server's orderly close; any error other than would-block is also
    // treated as closed.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        peerClosed_ = true;
    }
    return false;
}

std::optional<std::string> LoopbackClient::Receive(std::size_t n,
                                                   std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Stops early once the server closed, but bytes already read still count: with 6 bytes pending
    // and the peer gone, Receive(4) still returns 4.
    while (pending_.size() < n && !peerClosed_ && std::chrono::steady_clock::now() < end) {
        ReadSome(std::chrono::milliseconds(1));
    }
    if (pending_.size() < n) {
        return std::nullopt;
    }
    // Only n bytes are handed out; the rest stays in pending_ for the next call, so 10 pending and
    // n = 4 leave 6.
    std::string out = pending_.substr(0, n);
    pending_.erase(0, n);
    return out;
}

std::string LoopbackClient::ReceiveFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    // Waits the whole time unless the server closes first, then hands over and empties everything
    // pending.
    while (!peerClosed_ && std::chrono::steady_clock::now() < end) {
        ReadSome(std::chrono::milliseconds(1));
    }
    std::string out;
    out.swap(pending_);
    return out;
}

bool LoopbackClient::WaitClosed(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Bytes that arrive meanwhile are kept in pending_ for a later Receive.
    while (!peerClosed_ && std::chrono::steady_clock::now() < end) {
        ReadSome(std::chrono::milliseconds(1));
    }
    return peerClosed_;
}

void LoopbackClient::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    pending_.clear();
    peerClosed_ = false;
}

}  // namespace testing_support
