// Stands in for FindWindow(caption), SetForegroundWindow and WM_COPYDATA between programs.
// A program's main window registers its caption; the caption names a per-user local socket
// ("$XDG_RUNTIME_DIR/norvi-<hash of caption>.sock", or ${TMPDIR:-/tmp}/norvi-<uid>/ without a
// runtime folder). An exclusive lock file beside the socket settles the race of two programs
// that start at once: only the holder of the lock owns the caption.
//
// The folder in the shared temporary folder is used only when it is a real folder (no link)
// owned by this user with mode 0700: anyone who made it first could otherwise answer in the
// name of our windows. Otherwise nothing connects or listens there and Register fails.
//
// Wire format on the socket, little-endian: u32 kind (1 activate, 2 copy data), u32 dwData,
// u32 byte count, the bytes; the answer is one byte, the window's BOOL.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace platform {

class WindowDirectory : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kMaxCopyDataBytes = 1 << 20;

    explicit WindowDirectory(QObject* parent = nullptr);
    ~WindowDirectory() override;

    enum class RegisterResult {
        Registered,
        HeldElsewhere,  // another process holds the caption
        Failed,         // no socket could be set up; error() says why
    };

    // The socket of a caption; nullopt, and why in *error, when its folder may not be used.
    static std::optional<std::string> SocketPath(const std::string& caption,
                                                 std::string* error = nullptr);
    // The socket folder itself, checked as above.
    static std::optional<std::string> SocketFolder(std::string* error = nullptr);

    // FindWindow + SetForegroundWindow: true when a window with the caption answered.
    static bool ActivateExisting(const std::string& caption, int timeoutMs = 3000);
    // SendMessage(WM_COPYDATA): nullopt when no window has the caption, else its answer.
    static std::optional<bool> SendCopyData(const std::string& caption, uint32_t dwData,
                                            const QByteArray& data, int timeoutMs = 5000);

    // Claims the caption for this process.
    RegisterResult Register(const std::string& caption);
    const std::string& error() const { return error_; }
    void Unregister();
    bool Registered() const { return server_ != nullptr; }

    // Answers, run on the thread that owns this object (the UI thread).
    std::function<void()> onActivate;
    std::function<bool(uint32_t dwData, const QByteArray& data)> onCopyData;

private:
    void Accept();
    void Serve(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    int lockFd_ = -1;
    std::string socketPath_;
    std::string error_;
};

// Creates the folder (mode 0700) when missing, then accepts it only as a real folder owned
// by this user with mode 0700; nullopt, and why in *error, otherwise.
std::optional<std::string> ClaimPrivateFolder(const std::string& folder, std::string* error);

}  // namespace platform
