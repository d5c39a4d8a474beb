/*
 * Two independent helpers: one brings a window and the active modal widget forward, the other
 * picks the offscreen platform when no display is set.
 */
#include "platform/ui/window_forward.h"

#include <QApplication>
#include <QWidget>
#include <cstdlib>

namespace platform::ui {

void BringForward(QWidget* window) {
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void UseOffscreenWithoutDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        // The overwrite flag changes nothing here, since the check above ensured the variable was
        // unset.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

}  // namespace platform::ui
