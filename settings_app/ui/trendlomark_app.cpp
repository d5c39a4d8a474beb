#include "settings_app/ui/trendlomark_app.h"

#include <QApplication>

#include "dvr/core/program_names.h"
#include "platform/strings.h"
#include "platform/window_directory.h"
#include "resources/strings/trendlomark_strings.h"
#include "settings_app/ui/main_frame.h"

namespace trendlomark {

int CTrendlomarkApp::InitInstance() {
    platform::Strings::Install(resources::TrendlomarkStringTables());
    platform::Strings::SetLanguage(platform::Strings::LanguageFromLocale());

    platform::WindowDirectory directory;
    if (!directory.Register(dvr::kSettingsProgramCaption)) {
        // Already running: that window comes forward and this start ends without a word.
        platform::WindowDirectory::ActivateExisting(dvr::kSettingsProgramCaption);
        return 0;
    }
    TrendlomarkEnvironment environment = TrendlomarkEnvironment::ForThisMachine();
    bool ended = false;
    int exitCode = 0;
    environment.endProgram = [&](int code) {
        ended = true;
        exitCode = code;
        QApplication::exit(code);
    };
    CMainFrame frame(environment);
    if (ended) {
        return exitCode;  // it ended while the window was being built
    }
    directory.onActivate = [&frame] { frame.BringForward(); };
    frame.show();
    return QApplication::exec();
}

}  // namespace trendlomark
