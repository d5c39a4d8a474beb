// Trendlomark: the motion-area and alarm settings program.
#include <QApplication>

#include "platform/strings.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/window_forward.h"
#include "settings_app/ui/trendlomark_app.h"

// Starts the settings program and returns the application object's exit code. The offscreen choice
// comes before QApplication is built, because Qt picks its platform then. qtTexts stays alive
// through InitInstance, which runs the whole event loop.
int main(int argc, char** argv) {
    platform::ui::UseOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    application.setApplicationName("Trendlomark");
    const platform::ui::QtTranslations qtTexts(platform::Strings::LanguageFromLocale());
    platform::ui::UseInterfaceFont(platform::Strings::LanguageFromLocale());
    platform::ui::InstallWidgetMessageBoxes();
    trendlomark::CTrendlomarkApp app;
    return app.InitInstance();
}
