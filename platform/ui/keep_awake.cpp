/*
 * KeepScreenAwake runs one pulse. An installed hook takes it over entirely. Otherwise the
 * desktop's screen-saver service is asked to inhibit, and the X11 screen-saver timer is reset only
 * when that request fails. The inhibit result is kept in a function-local static, so after one
 * valid reply later pulses make no bus call at all.
 */
#include "platform/ui/keep_awake.h"

#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>

namespace platform {

namespace {

constexpr char kService[] = "org.freedesktop.ScreenSaver";
constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kInterface[] = "org.freedesktop.ScreenSaver";
constexpr int kCallTimeoutMs = 2000;

// The desktop holds the inhibition until the program ends (its bus connection closes), so one
// answered request is enough; until one is answered each pulse asks again.
bool InhibitThroughDesktop() {
    static bool inhibited = false;
    if (inhibited) {
        return true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A missing bus, a missing bus interface or an unregistered service returns false without
    // sending Inhibit, so the X11 reset runs instead.
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(kService).value()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString("NORVI") << QString("Recording video");
    // This blocks the calling thread for up to 2000 ms. A timeout or an error reply gives an
    // invalid reply, so inhibited stays false and the next pulse asks again.
    const QDBusReply<uint> cookie = bus.call(call, QDBus::Block, kCallTimeoutMs);
    inhibited = cookie.isValid();
    return inhibited;
}

void ResetX11ScreenSaver() {
    // With no application object, or on a platform that is not X11 (Wayland, offscreen), the
    // interface is null and nothing is reset.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    xcb_force_screen_saver(x11->connection(), XCB_SCREEN_SAVER_RESET);
    xcb_flush(x11->connection());
}

}  // namespace

void KeepScreenAwake() {
    // A hook replaces both desktop paths, so a test sees only its own pulse count.
    if (const KeepAwakePulse pulse = KeepAwakeSlot().Get()) {
        pulse();
        return;
    }
    if (!InhibitThroughDesktop()) {
        ResetX11ScreenSaver();
    }
}

HookSlot<KeepAwakePulse>& KeepAwakeSlot() {
    static HookSlot<KeepAwakePulse> slot;
    return slot;
}

}  // namespace platform
