// NORVI: the recorder program.
#include <QApplication>
#include <cstdlib>

#include "dvr/shell/app.h"
#include "platform/ui/message_box_dialog.h"

int main(int argc, char** argv) {
    // Without a display the program still runs (tests, headless recorders).
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    application.setApplicationName("NORVI");
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CDvrApp app;
    const int code = app.InitInstance();
    app.ExitInstance();
    return code;
}
