#include "platform/power.h"

#include <QProcess>
#include <QStringList>
#include <mutex>

namespace platform {

namespace {
std::mutex actionMutex;
PowerOffAction installedAction;
}  // namespace

bool PowerOffComputer() {
    PowerOffAction action;
    {
        std::lock_guard<std::mutex> lock(actionMutex);
        action = installedAction;
    }
    if (action) {
        return action();
    }
    return QProcess::startDetached("systemctl", QStringList{"poweroff"});
}

ScopedPowerOff::ScopedPowerOff(PowerOffAction action) {
    std::lock_guard<std::mutex> lock(actionMutex);
    previous_ = std::move(installedAction);
    installedAction = std::move(action);
}

ScopedPowerOff::~ScopedPowerOff() {
    std::lock_guard<std::mutex> lock(actionMutex);
    installedAction = std::move(previous_);
}

}  // namespace platform
