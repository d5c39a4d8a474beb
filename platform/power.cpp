/*
 * Calls the action installed in PowerOffSlot when there is one, otherwise starts `systemctl
 * poweroff` detached.
 */
#include "platform/power.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool PowerOffComputer() {
    const PowerOffAction action = PowerOffSlot().Get();
    if (action) {
        return action();
    }
    // True means only that systemctl could be started.
    return QProcess::startDetached("systemctl", QStringList{"poweroff"});
}

HookSlot<PowerOffAction>& PowerOffSlot() {
    static HookSlot<PowerOffAction> slot;
    return slot;
}

}  // namespace platform
