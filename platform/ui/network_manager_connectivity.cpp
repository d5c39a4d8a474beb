#include "platform/ui/network_manager_connectivity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform::ui {

namespace {
constexpr int kAnswerTimeoutMs = 1000;
// NetworkManager's NMState: 50 local, 60 site and 70 global connectivity all mean that a
// network is there; a server on the local network is reachable from any of them.
constexpr unsigned kConnectedLocal = 50;
constexpr unsigned kUnknown = 0;
}  // namespace

NetworkManagerConnectivity::NetworkManagerConnectivity(std::unique_ptr<Connectivity> fallback)
    : fallback_(std::move(fallback)) {}

bool NetworkManagerConnectivity::IsOnline() const {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
            "org.freedesktop.DBus.Properties", "Get");
        call << QString("org.freedesktop.NetworkManager") << QString("State");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const unsigned state =
                qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toUInt();
            if (state != kUnknown) {
                return state >= kConnectedLocal;
            }
        }
    }
    return fallback_ && fallback_->IsOnline();
}

}  // namespace platform::ui
