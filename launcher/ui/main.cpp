// Lumvik: the launcher the user starts. It signs the member in to the added service when that
// service is switched on, then starts NORVI.
#include <QApplication>

#include "launcher/launch_sequence.h"
#include "launcher/ui/sign_in_form.h"
#include "platform/strings.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/message_box_dialog.h"
#include "platform/ui/qt_translations.h"
#include "platform/ui/window_forward.h"
#include "resources/strings/lumvik_strings.h"

int main(int argc, char** argv) {
    // Without a display the launcher still runs (tests, headless machines).
    platform::ui::UseOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    application.setApplicationName("Lumvik");
    const platform::ui::QtTranslations qtTexts(platform::Strings::LanguageFromLocale());
    platform::ui::UseInterfaceFont(platform::Strings::LanguageFromLocale());
    platform::Strings::Install(resources::LumvikStringTables());
    platform::Strings::SetLanguage(platform::Strings::LanguageFromLocale());
    platform::ui::InstallWidgetMessageBoxes();
    return lumvik::RunLauncher(lumvik::LauncherEnvironment::ForThisMachine(),
                               &lumvik::RunSignInForm);
}
