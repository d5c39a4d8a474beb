#include "platform/tcp_connection.h"

#include <sys/ioctl.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {
bool OnThreadOf(const QObject* object) {
    return QThread::currentThread() == object->thread();
}
}  // namespace

std::shared_ptr<TcpConnection> TcpConnection::Adopt(QTcpSocket* socket, const TcpLimits& limits) {
    std::shared_ptr<TcpConnection> connection(new TcpConnection(socket, limits));
    connection->Wire();
    return connection;
}

TcpConnection::TcpConnection(QTcpSocket* socket, const TcpLimits& limits)
    : socket_(socket), limits_(limits) {
    socket_->setParent(nullptr);
    socket_->setReadBufferSize(qint64(limits_.inputCap));
    QHostAddress peer = socket_->peerAddress();
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    peerAddress_ = (isV4 ? QHostAddress(v4) : peer).toString().toStdString();
}

TcpConnection::~TcpConnection() {
    open_ = false;
    // The socket belongs to the user-interface thread: it is torn down there.
    QTcpSocket* socket = socket_;
    if (OnThreadOf(socket)) {
        socket->abort();
        // The application is going and drops its waiting events, a last reference to us among
        // them, while it holds the event queue: posting would wait for itself.
        if (QCoreApplication::closingDown()) {
            delete socket;
            return;
        }
    }
    socket->deleteLater();  // never inside one of its own signals
}

void TcpConnection::Wire() {
    std::weak_ptr<TcpConnection> weak = weak_from_this();
    QObject::connect(socket_, &QTcpSocket::readyRead, socket_, [weak] {
        if (auto self = weak.lock(); self && self->open_ && self->onReadable) {
            self->onReadable();
        }
    });
    QObject::connect(socket_, &QTcpSocket::bytesWritten, socket_, [weak](qint64) {
        if (auto self = weak.lock()) {
            self->inSocket_ = std::size_t(self->socket_->bytesToWrite());
            if (self->open_ && self->onSent) {
                self->onSent();
            }
        }
    });
    QObject::connect(socket_, &QTcpSocket::disconnected, socket_, [weak] {
        if (auto self = weak.lock()) {
            self->PeerGone();
        }
    });
    QObject::connect(socket_, &QTcpSocket::errorOccurred, socket_,
                     [weak](QAbstractSocket::SocketError) {
                         if (auto self = weak.lock()) {
                             self->PeerGone();
                         }
                     });
}

std::string TcpConnection::Receive(std::size_t max) {
    if (!open_ || max == 0) {
        return {};
    }
    const QByteArray bytes = socket_->read(qint64(max));
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::size_t TcpConnection::Available() const {
    return open_ ? std::size_t(socket_->bytesAvailable()) : 0;
}

void TcpConnection::ReadArrived() {
    int arrived = 0;
    if (open_ && OnThreadOf(socket_) &&
        ::ioctl(int(socket_->socketDescriptor()), FIONREAD, &arrived) == 0 && arrived > 0) {
        socket_->waitForReadyRead(0);  // reads them in and announces them as they come
    }
}

bool TcpConnection::Send(std::string_view bytes) {
    return Send({bytes});
}

bool TcpConnection::Send(std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (std::string_view part : parts) {
        total += part.size();
    }
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        if (!open_ || closeAsked_ ||
            outbox_.size() + inSocket_.load() + total > limits_.outputCap) {
            return false;
        }
        for (std::string_view part : parts) {
            outbox_.append(part);
        }
    }
    if (OnThreadOf(socket_)) {
        Flush();
    } else {
        PostFlush();
    }
    return true;
}

std::size_t TcpConnection::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(outboxLock_);
    return outbox_.size() + inSocket_.load();
}

void TcpConnection::PostFlush() {
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        if (flushPosted_) {
            return;  // one flush on its way takes everything queued until it runs
        }
        flushPosted_ = true;
    }
    std::weak_ptr<TcpConnection> weak = weak_from_this();
    QMetaObject::invokeMethod(
        socket_,
        [weak] {
            if (auto self = weak.lock()) {
                self->Flush();
            }
        },
        Qt::QueuedConnection);
}

void TcpConnection::Flush() {
    std::string pending;
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        pending.swap(outbox_);
        flushPosted_ = false;
        if (!pending.empty() && socket_->state() == QAbstractSocket::ConnectedState) {
            // Counted as in the socket before the lock goes, so the cap never sees a gap.
            socket_->write(pending.data(), qint64(pending.size()));
            inSocket_ = std::size_t(socket_->bytesToWrite());
        }
    }
    if (closeAsked_ && open_) {
        CloseNow();
    }
}

void TcpConnection::Close() {
    {
        std::lock_guard<std::mutex> lock(outboxLock_);
        if (closeAsked_) {
            return;
        }
        closeAsked_ = true;
    }
    if (OnThreadOf(socket_)) {
        Flush();
    } else {
        PostFlush();
    }
}

void TcpConnection::CloseNow() {
    open_ = false;
    closedReported_ = true;  // our own close is not reported
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        return;
    }
    socket_->disconnectFromHost();
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        // The connection keeps itself until its last bytes are out, even when its owner lets
        // it go; a peer that never reads must not keep it half open for ever.
        lingering_ = shared_from_this();
        std::weak_ptr<TcpConnection> weak = lingering_;
        QTimer::singleShot(limits_.closeGraceMs, socket_, [weak] {
            if (auto self = weak.lock()) {
                self->socket_->abort();
                self->EndLinger();
            }
        });
    }
}

void TcpConnection::EndLinger() {
    if (!lingering_) {
        return;
    }
    // Let go outside the socket's own signal: the last reference may delete us.
    QMetaObject::invokeMethod(
        socket_, [self = std::move(lingering_)]() mutable { self.reset(); }, Qt::QueuedConnection);
}

void TcpConnection::PeerGone() {
    open_ = false;
    EndLinger();
    if (closedReported_) {
        return;
    }
    closedReported_ = true;
    if (onClosed) {
        onClosed();
    }
}

}  // namespace platform
