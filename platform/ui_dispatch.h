// Stands in for PostMessage / SendMessage to a window of the user-interface thread: work
// posted from any thread runs on the thread that owns the Qt application. SendToUi waits for
// the work to finish; called on the UI thread itself it runs the work at once, as SendMessage
// to one's own window does.
#pragma once

#include <functional>

namespace platform {

void PostToUi(std::function<void()> work);
void SendToUi(const std::function<void()>& work);
bool OnUiThread();

}  // namespace platform
