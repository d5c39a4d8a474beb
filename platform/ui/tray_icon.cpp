/*
 * CreateTrayIcon returns the factory hook's icon when a factory is installed, and otherwise a
 * SystemTrayIcon. That class wraps a QSystemTrayIcon parented to owner and forwards only double
 * clicks and context requests to onActivated.
 */
#include "platform/ui/tray_icon.h"

#include <QSystemTrayIcon>

namespace platform {

namespace {

class SystemTrayIcon : public TrayIcon {
public:
    explicit SystemTrayIcon(QObject* owner) : icon_(owner) {
        // The lambda captures this. The connection belongs to icon_, a member, so it ends when the
        // wrapper is destroyed.
        QObject::connect(&icon_, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!onActivated) {
                                 return;
                             }
                             // Single and middle clicks (Trigger, MiddleClick) are dropped.
                             if (reason == QSystemTrayIcon::DoubleClick) {
                                 onActivated(TrayActivation::DoubleClick);
                             } else if (reason == QSystemTrayIcon::Context) {
                                 onActivated(TrayActivation::Context);
                             }
                         });
    }
    // The desktop is asked on every call, so a notification area that appears or vanishes later is
    // noticed.
    bool Available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void Show(const QIcon& icon, const QString& tip) override {
        icon_.setIcon(icon);
        icon_.setToolTip(tip);
        icon_.show();
    }
    void Hide() override { icon_.hide(); }
    bool Visible() const override { return icon_.isVisible(); }
    QString Tip() const override { return icon_.toolTip(); }

private:
    // The icon is held by value yet given a parent, so the wrapper has to be destroyed before
    // owner, which deletes its children.
    QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<TrayIcon> CreateTrayIcon(QObject* owner) {
    if (const TrayIconFactory factory = TrayIconFactorySlot().Get()) {
        return factory(owner);
    }
    return CreateSystemTrayIcon(owner);
}

std::unique_ptr<TrayIcon> CreateSystemTrayIcon(QObject* owner) {
    return std::make_unique<SystemTrayIcon>(owner);
}

HookSlot<TrayIconFactory>& TrayIconFactorySlot() {
    static HookSlot<TrayIconFactory> slot;
    return slot;
}

}  // namespace platform
