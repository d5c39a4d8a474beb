// Stands in for SHAppBarMessage (ABM_NEW / ABM_SETPOS / ABM_REMOVE) for a bar at the right
// screen edge: on X11 the window reserves its strip with _NET_WM_STRUT_PARTIAL, so maximised
// windows keep clear of it; where the window system has no such thing nothing happens.
#pragma once

class QWidget;

namespace platform {

// Reserves (width > 0) or gives back (width 0) the right edge of the screen for window,
// from its top down its height. False when the window system offers no struts.
bool ReserveRightEdge(QWidget* window, int width);

}  // namespace platform
