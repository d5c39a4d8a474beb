// NORVI: the recorder program.
#include <QApplication>

#include "dvr/shell/app.h"
#include "platform/strings.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/window_forward.h"

int main(int argc, char** argv) {
    // Without a display the program still runs (tests, headless recorders).
    platform::ui::UseOffscreenWithoutDisplay();
    // Qt picks its platform plugin when QApplication is constructed, so the offscreen choice above
    // must come first.
    QApplication application(argc, argv);
    application.setApplicationName("NORVI");
    const platform::ui::QtTranslations qtTexts(platform::Strings::LanguageFromLocale());
    platform::ui::UseInterfaceFont(platform::Strings::LanguageFromLocale());
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CDvrApp app;
    const int code = app.InitInstance();
    // ExitInstance runs whatever InitInstance returned, and the process exits with InitInstance's
    // code.
    app.ExitInstance();
    return code;
}
