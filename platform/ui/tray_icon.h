// Stands in for Shell_NotifyIcon (NIM_ADD / NIM_DELETE) and the icon's mouse messages: one icon
// in the desktop's notification area with a tip; a double click and the context request come
// back as activations. Available() is asked before a window hides itself into the icon, since
// without a notification area it could never be brought back. Tests install a fake factory.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

#include "platform/hook_slot.h"

class QObject;

namespace platform {

enum class TrayActivation { DoubleClick, Context };

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // Whether the desktop has a notification area now.
    virtual bool Available() const = 0;
    virtual void Show(const QIcon& icon, const QString& tip) = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    virtual QString Tip() const = 0;

    std::function<void(TrayActivation)> onActivated;
};

using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>(QObject* owner)>;

// The installed factory's icon, else one in the desktop's notification area.
std::unique_ptr<TrayIcon> CreateTrayIcon(QObject* owner);
// Always the desktop's own icon (a QSystemTrayIcon owned by `owner`), whatever is installed.
std::unique_ptr<TrayIcon> CreateSystemTrayIcon(QObject* owner);

HookSlot<TrayIconFactory>& TrayIconFactorySlot();

class ScopedTrayIconFactory : public ScopedHook<TrayIconFactory> {
public:
    explicit ScopedTrayIconFactory(TrayIconFactory fn)
        : ScopedHook(TrayIconFactorySlot(), std::move(fn)) {}
};

}  // namespace platform
