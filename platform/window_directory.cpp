/*
 * Gives each caption a per-user local socket. SocketFolder and ClaimPrivateFolder choose and check
 * the folder, and SocketPath names the socket after a hash of the caption. Register takes an
 * exclusive flock on a lock file beside the socket and then listens on it. The static senders
 * connect, write a 12-byte header plus the data, and read back a one-byte answer. On the owner's
 * thread, Accept and Serve wait until a whole message has arrived, call onActivate or onCopyData
 * once per connection, then reply. The destructor runs Unregister, which closes the server and
 * releases the lock.
 */
#include "platform/window_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QVariant>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {
constexpr uint32_t kActivate = 1;
constexpr uint32_t kCopyData = 2;
// The header is three u32 fields: kind, dwData and byte count.
constexpr int kHeaderBytes = 12;

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Writes the lowest byte first, so 0x00000102 goes out as 02 01 00 00.
void PutU32(QByteArray& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

uint32_t GetU32(const QByteArray& in, int offset) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to uint8_t comes first so that a byte of 0x80 or more does not sign-extend into
        // the upper bits.
        value |= uint32_t(uint8_t(in[offset + i])) << (8 * i);
    }
    return value;
}

// Returns nullopt when there is no usable path, no connection, or the write does not finish. It
// returns false when the peer stays silent, and otherwise whether the reply byte is non-zero. Each
// of the three waits has its own timeoutMs.
std::optional<bool> Exchange(const std::string& caption, uint32_t kind, uint32_t dwData,
                             const QByteArray& data, int timeoutMs) {
    const std::optional<std::string> path = WindowDirectory::SocketPath(caption);
    if (!path) {
        return std::nullopt;  // no window of ours can be there
    }
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(*path));
    if (!socket.waitForConnected(timeoutMs)) {
        return std::nullopt;
    }
    QByteArray message;
    PutU32(message, kind);
    PutU32(message, dwData);
    PutU32(message, static_cast<uint32_t>(data.size()));
    message.append(data);
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return std::nullopt;
    }
    // A peer that disconnects without replying also makes waitForReadyRead fail, so the result is
    // false.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            // The window exists but did not answer in time: SendMessageTimeout reports 0.
            return false;
        }
    }
    char answer = 0;
    socket.read(&answer, 1);
    return answer != 0;
}
}  // namespace

// mkdir tolerates an existing folder. The checks that follow then decide whether that folder may
// be used.
std::optional<std::string> ClaimPrivateFolder(const std::string& folder, std::string* error) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, folder + " cannot be created: " + std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // lstat does not follow a link, so a link to a private folder is still rejected by S_ISDIR.
    if (::lstat(folder.c_str(), &st) != 0) {
        SetError(error, folder + " cannot be examined: " + std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetError(error, folder + " is not a folder (a link or a file stands there)");
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid()) {
        SetError(error, folder + " belongs to user " + std::to_string(st.st_uid) + ", not to " +
                            std::to_string(::geteuid()));
        return std::nullopt;
    }
    // Masking with 07777 keeps the setuid, setgid and sticky bits, so for example 01700 is refused
    // as well.
    if ((st.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        SetError(error, folder + " has mode " + mode + ", not 0700");
        return std::nullopt;
    }
    return folder;
}

std::optional<std::string> WindowDirectory::SocketFolder(std::string* error) {
    // An absolute XDG_RUNTIME_DIR is used as given. An empty or relative value falls through to
    // the temporary folder.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return runtime;
    }
    const char* temp = std::getenv("TMPDIR");
    const std::string base = temp && temp[0] == '/' ? temp : "/tmp";
    // With uid 1000 and no TMPDIR, the folder is /tmp/norvi-1000.
    return ClaimPrivateFolder(base + "/norvi-" + std::to_string(::geteuid()), error);
}

WindowDirectory::WindowDirectory(QObject* parent) : QObject(parent) {}

WindowDirectory::~WindowDirectory() {
    Unregister();
}

std::optional<std::string> WindowDirectory::SocketPath(const std::string& caption,
                                                       std::string* error) {
    const std::optional<std::string> folder = SocketFolder(error);
    if (!folder) {
        return std::nullopt;
    }
    // The first 16 hex digits of the SHA-1 keep the socket name short, within local socket path
    // limits.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(caption), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return *folder + "/norvi-" + hash.toStdString() + ".sock";
}

bool WindowDirectory::ActivateExisting(const std::string& caption, int timeoutMs) {
    // The holder of the caption may still be starting: try until the time is up.
    const int step = 100;
    // Each try allows up to 500 ms for each step of the exchange, and the tries are 100 ms apart.
    // With timeoutMs 3000 there are at most 31 tries. Because only the sleeps are counted, the
    // real time can exceed timeoutMs.
    for (int waited = 0; waited <= timeoutMs; waited += step) {
        // Any value counts, including false from a window that connected but did not reply.
        if (auto answer = Exchange(caption, kActivate, 0, {}, step * 5); answer.has_value()) {
            return true;
        }
        ::usleep(step * 1000);
    }
    return false;
}

std::optional<bool> WindowDirectory::SendCopyData(const std::string& caption, uint32_t dwData,
                                                  const QByteArray& data, int timeoutMs) {
    // The size is checked before connecting, so oversized data gives false, not nullopt, even when
    // no window holds the caption.
    if (static_cast<uint64_t>(data.size()) > kMaxCopyDataBytes) {
        return false;
    }
    return Exchange(caption, kCopyData, dwData, data, timeoutMs);
}

WindowDirectory::RegisterResult WindowDirectory::Register(const std::string& caption) {
    // Calling Register again while registered changes nothing, even with a different caption.
    if (server_ != nullptr) {
        return RegisterResult::Registered;
    }
    error_.clear();
    const std::optional<std::string> path = SocketPath(caption, &error_);
    if (!path) {
        return RegisterResult::Failed;
    }
    socketPath_ = *path;
    const std::string lockPath = socketPath_ + ".lock";
    // O_NOFOLLOW refuses a link placed at the lock path.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        error_ = lockPath + " cannot be opened: " + std::strerror(errno);
        return RegisterResult::Failed;
    }
    // Non-blocking, so a caption already held elsewhere is reported at once. The lock lasts until
    // lockFd_ is closed or the process ends.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return RegisterResult::HeldElsewhere;
    }
    // We hold the lock, so a socket file left here belongs to a program that died.
    QLocalServer::removeServer(QString::fromStdString(socketPath_));
    server_ = new QLocalServer(this);
    // UserAccessOption restricts the socket to this user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketPath_))) {
        error_ = socketPath_ + " cannot be listened on: " + server_->errorString().toStdString();
        delete server_;
        server_ = nullptr;
        ::close(lockFd_);
        lockFd_ = -1;
        return RegisterResult::Failed;
    }
    connect(server_, &QLocalServer::newConnection, this, &WindowDirectory::Accept);
    return RegisterResult::Registered;
}

void WindowDirectory::Unregister() {
    if (server_ != nullptr) {
        // The server closes before the lock is released, so the next holder of the lock never
        // finds this one still listening.
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void WindowDirectory::Accept() {
    // Drains every pending connection. readyRead serves a message that arrives in pieces, and the
    // direct call serves bytes that are already buffered.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Serve(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Serve(socket);
    }
}

void WindowDirectory::Serve(QLocalSocket* socket) {
    // The "answered" property allows at most one reply per connection; later data is ignored.
    if (socket->property("answered").toBool() || socket->bytesAvailable() < kHeaderBytes) {
        return;
    }
    // peek leaves the bytes unread until the whole message is there.
    const QByteArray header = socket->peek(kHeaderBytes);
    const uint32_t kind = GetU32(header, 0);
    const uint32_t dwData = GetU32(header, 4);
    const uint32_t length = GetU32(header, 8);
    // An unknown kind or an oversized length is dropped without a reply, which the sender reads as
    // false.
    if ((kind != kActivate && kind != kCopyData) || length > kMaxCopyDataBytes) {
        socket->setProperty("answered", true);
        socket->abort();
        return;
    }
    // For example, a length of 100 needs 112 bytes available.
    if (socket->bytesAvailable() < kHeaderBytes + static_cast<qint64>(length)) {
        return;  // the rest is on its way
    }
    socket->read(kHeaderBytes);
    const QByteArray data = socket->read(length);
    socket->setProperty("answered", true);
    bool answer = false;
    // Activation always answers true, even with no handler. Copy data answers false when
    // onCopyData is unset.
    if (kind == kActivate) {
        if (onActivate) {
            onActivate();
        }
        answer = true;
    } else if (onCopyData) {
        answer = onCopyData(dwData, data);
    }
    const char reply = answer ? 1 : 0;
    socket->write(&reply, 1);
    socket->flush();
    socket->disconnectFromServer();
}

}  // namespace platform
