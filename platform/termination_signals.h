// Stands in for WM_QUERYENDSESSION / WM_ENDSESSION: SIGTERM, SIGINT and SIGHUP (a system
// shut-down, a service stop, Ctrl+C) reach the UI thread as one call, so the program shuts down
// in order and closes its files instead of being cut off. The signal handler only writes to a
// pipe; the call runs from the event loop.
#pragma once

#include <functional>

namespace platform {

// Installs the handlers; the action runs on the thread that owns the Qt application.
void OnTerminationSignal(std::function<void()> action);

}  // namespace platform
