/*
 * Reserves or frees a strip at the right screen edge by writing EWMH strut properties on the
 * window over Qt's own XCB connection. When not on X11 the native interface is null and false is
 * returned.
 */
#include "platform/ui/app_bar.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <cstdint>

namespace platform {

namespace {
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(
        connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) {
        return XCB_ATOM_NONE;
    }
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}
}  // namespace

bool ReserveRightEdge(QWidget* window, int width) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (window == nullptr || x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = static_cast<xcb_window_t>(window->winId());
    const QRect geometry = window->geometry();
    // left, right, top, bottom, then the start and end of each along its edge.
    std::array<uint32_t, 12> strut{};
    // Width 0 leaves every value 0, which frees the edge. For width 200 and a window from y 0 to
    // 1079 the values are right 200, right_start_y 0 and right_end_y 1079.
    if (width > 0) {
        strut[1] = static_cast<uint32_t>(width);
        strut[6] = static_cast<uint32_t>(geometry.top());
        strut[7] = static_cast<uint32_t>(geometry.bottom());
    }
    for (const char* name : {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"}) {
        const xcb_atom_t atom = Atom(connection, name);
        if (atom == XCB_ATOM_NONE) {
            return false;
        }
        // Only the longer name has '_' at index 13. The older property takes just the first four
        // values: left, right, top, bottom.
        const uint32_t count = name[13] == '_' ? 12 : 4;  // _NET_WM_STRUT has four values
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, XCB_ATOM_CARDINAL, 32,
                            count, strut.data());
    }
    xcb_flush(connection);
    return true;
}

}  // namespace platform
