// Stands in for a connected CAsyncSocket (Windows Sockets 1.1 with window-message
// notifications): "readable" and "closed" arrive as calls on the user-interface thread, the
// thread that accepted the connection. Reads happen on that thread; sends may come from any
// thread and are queued whole (send-all), so two senders never interleave their bytes.
//
// Limits a peer cannot push past: received bytes wait in an input buffer of at most
// `inputCap` bytes (the peer is held back by TCP until the server reads), and bytes not yet
// taken by the peer are capped at `outputCap`: a send that would pass it is refused and the
// caller decides (skip, or close). SIGPIPE is ignored by the listener that made the connection.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class QTcpSocket;

namespace platform {

struct TcpLimits {
    std::size_t inputCap = 64 * 1024;
    std::size_t outputCap = 8 * 1024 * 1024;
    int closeGraceMs = 5000;  // a closed connection's last bytes get this long to leave
};

class TcpConnection : public std::enable_shared_from_this<TcpConnection> {
public:
    // Takes over an accepted socket of the calling (user-interface) thread.
    static std::shared_ptr<TcpConnection> Adopt(QTcpSocket* socket, const TcpLimits& limits);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Set on the user-interface thread. onReadable: new bytes wait to be read. onClosed: the
    // peer closed or the connection failed; called once, never after Close.
    std::function<void()> onReadable;
    std::function<void()> onClosed;
    // Set on the user-interface thread: queued bytes went out, so there is room again under
    // the output cap (a server that stopped answering a peer that does not read goes on).
    std::function<void()> onSent;

    // User-interface thread: up to max bytes received so far (fewer, or none, is normal).
    std::string Receive(std::size_t max);
    std::size_t Available() const;
    // User-interface thread: takes in what the system already holds for us and, when there is
    // something, calls onReadable now rather than on the loop's next turn. For a caller that
    // must judge connections by what they have sent before the loop comes round to them.
    void ReadArrived();

    // Any thread. Queues the parts as one unit; false (nothing queued) when the connection is
    // closed or the unsent bytes would pass the output cap.
    bool Send(std::string_view bytes);
    bool Send(std::initializer_list<std::string_view> parts);
    // Bytes queued that the peer has not taken yet.
    std::size_t QueuedBytes() const;

    // Any thread. What was sent before still goes out (within the close grace), then the
    // connection ends; onClosed is not called.
    void Close();
    bool IsOpen() const { return open_.load(); }

    std::string PeerAddress() const { return peerAddress_; }

private:
    TcpConnection(QTcpSocket* socket, const TcpLimits& limits);
    void Wire();
    void Flush();  // user-interface thread
    void PostFlush();
    void CloseNow();  // user-interface thread
    void PeerGone();  // user-interface thread
    void EndLinger();

    QTcpSocket* socket_;  // lives on the user-interface thread
    TcpLimits limits_;
    std::string peerAddress_;
    std::atomic<bool> open_{true};
    std::atomic<bool> closeAsked_{false};
    bool closedReported_ = false;
    std::shared_ptr<TcpConnection> lingering_;  // itself, while a close finishes

    mutable std::mutex outboxLock_;
    std::string outbox_;
    bool flushPosted_ = false;
    std::atomic<std::size_t> inSocket_{0};  // written to the socket, not yet sent
};

}  // namespace platform
