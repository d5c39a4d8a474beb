/*
 * Wraps each TCP connection accepted by a Qt server in a TcpConnection that carries the listener's
 * limits, then hands it to onAccept. Listen first runs Close, so at most one server exists at a
 * time, and a failed bind leaves none.
 */
#include "platform/tcp_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <mutex>

namespace platform {

void IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

TcpListener::TcpListener(TcpLimits limits) : limits_(limits) {
    IgnoreBrokenPipes();
}

TcpListener::~TcpListener() {
    Close();
}

bool TcpListener::Listen(uint16_t port, int backlog, const std::string& address) {
    Close();
    server_ = new QTcpServer();
    server_->setListenBacklogSize(backlog);
    const QHostAddress host = address.empty() ? QHostAddress(QHostAddress::Any)
                                              : QHostAddress(QString::fromStdString(address));
    if (!server_->listen(host, port)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    // The signal's context is server_, so deleting the server in Close also drops this connection,
    // and the lambda never runs against a deleted server.
    QObject::connect(server_, &QTcpServer::newConnection, server_, [this] { AcceptPending(); });
    return true;
}

void TcpListener::AcceptPending() {
    // One newConnection signal can stand for several waiting peers, so the loop takes all of them.
    while (server_ != nullptr && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        if (socket == nullptr) {
            break;
        }
        std::shared_ptr<TcpConnection> connection = TcpConnection::Adopt(socket, limits_);
        // Without onAccept, the new connection is released right here.
        if (onAccept) {
            onAccept(std::move(connection));
        }
    }
}

void TcpListener::Close() {
    delete server_;
    server_ = nullptr;
}

bool TcpListener::IsListening() const {
    return server_ != nullptr && server_->isListening();
}

uint16_t TcpListener::Port() const {
    return server_ != nullptr ? server_->serverPort() : 0;
}

}  // namespace platform
