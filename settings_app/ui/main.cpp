// Trendlomark: the motion-area and alarm settings program.
#include <QApplication>
#include <cstdlib>

#include "platform/ui/message_box_dialog.h"
#include "settings_app/ui/trendlomark_app.h"

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    application.setApplicationName("Trendlomark");
    platform::ui::InstallWidgetMessageBoxes();
    trendlomark::CTrendlomarkApp app;
    return app.InitInstance();
}
