#include "settings_app/ui/trendlomark_app.h"

#include <QApplication>
#include <cstdio>

#include "dvr/core/program_names.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/window_directory.h"
#include "resources/strings/trendlomark_strings.h"
#include "settings_app/string_ids.h"
#include "settings_app/ui/main_frame.h"

namespace trendlomark {

int CTrendlomarkApp::InitInstance() {
    platform::Strings::Install(resources::TrendlomarkStringTables());
    platform::Strings::SetLanguage(platform::Strings::LanguageFromLocale());

    platform::WindowDirectory directory;
    const auto claim = directory.Register(dvr::kSettingsProgramCaption);
    if (claim == platform::WindowDirectory::RegisterResult::Failed) {
        // Never taken for a second start, and no reload request may go to a stranger.
        std::fprintf(stderr, "Trendlomark: %s\n", directory.error().c_str());
        platform::ShowMessageBox(
            nullptr, platform::Strings::Get(IDS_RUNTIME_FOLDER_UNSAFE) + "\n" + directory.error(),
            "Trendlomark", platform::MB_OK, platform::MB_ICONERROR);
        return 1;
    }
    if (claim == platform::WindowDirectory::RegisterResult::HeldElsewhere) {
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
