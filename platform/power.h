// Stands in for ExitWindowsEx(EWX_POWEROFF) with the shut-down privilege: asks the login
// manager (logind, through `systemctl poweroff`) to power the computer off. Tests install a
// fake with ScopedPowerOff so nothing they run can turn the machine off.
#pragma once

#include <functional>

namespace platform {

using PowerOffAction = std::function<bool()>;

// True when the request was handed on.
bool PowerOffComputer();

class ScopedPowerOff {
public:
    explicit ScopedPowerOff(PowerOffAction action);
    ~ScopedPowerOff();
    ScopedPowerOff(const ScopedPowerOff&) = delete;
    ScopedPowerOff& operator=(const ScopedPowerOff&) = delete;

private:
    PowerOffAction previous_;
};

}  // namespace platform
