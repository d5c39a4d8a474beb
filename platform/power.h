// Stands in for ExitWindowsEx(EWX_POWEROFF) with the shut-down privilege: asks the login
// manager (logind, through `systemctl poweroff`) to power the computer off. Tests install a
// fake with ScopedPowerOff so nothing they run can turn the machine off.
#pragma once

#include <functional>

#include "platform/hook_slot.h"

namespace platform {

using PowerOffAction = std::function<bool()>;

// True when the request was handed on.
bool PowerOffComputer();

HookSlot<PowerOffAction>& PowerOffSlot();

class ScopedPowerOff : public ScopedHook<PowerOffAction> {
public:
    explicit ScopedPowerOff(PowerOffAction fn) : ScopedHook(PowerOffSlot(), std::move(fn)) {}
};

}  // namespace platform
