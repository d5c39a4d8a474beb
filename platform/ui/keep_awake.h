// Stands in for the Ctrl key press (keybd_event) that the recorder synthesises once a minute so
// that the screen saver and power saving stay away while it records unattended: the desktop's
// screen-saver service (org.freedesktop.ScreenSaver over D-Bus) is asked once to inhibit the
// screen saver for the program's life; where no such service answers, the X server's screen
// saver timer is reset instead, as a key press would. Nothing happens without either. Tests
// install a stand-in that counts the pulses.
#pragma once

#include <functional>

#include "platform/hook_slot.h"

namespace platform {

using KeepAwakePulse = std::function<void()>;

// Called once a minute.
void KeepScreenAwake();

HookSlot<KeepAwakePulse>& KeepAwakeSlot();

class ScopedKeepAwake : public ScopedHook<KeepAwakePulse> {
public:
    explicit ScopedKeepAwake(KeepAwakePulse fn) : ScopedHook(KeepAwakeSlot(), std::move(fn)) {}
};

}  // namespace platform
