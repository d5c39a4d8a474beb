#include "dvr/shell/app.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <csignal>

#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/termination_signals.h"
#include "platform/ui/network_manager_connectivity.h"
#include "platform/ui/qt_sound_player.h"
#include "resources/strings/norvi_strings.h"

namespace dvr {

namespace {
// Sockets need no start-up here; a peer that goes away must not kill the process.
bool InitSockets() {
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}
}  // namespace

int RunMainWindow(CDvrMainDlg& dialog) {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    // Queued, so that a shut-down before the loop runs still ends it.
    QObject::connect(&dialog, &CDvrMainDlg::Ended, &loop, &QEventLoop::exit, Qt::QueuedConnection);
    dialog.show();
    loop.exec();
    if (!dialog.ShutDownDone()) {
        // Something else ended the loop (a quit of the application): still in order.
        dialog.CloseInOrder();
    }
    return dialog.ExitCode();
}

void CloseOnTerminationSignal(CDvrMainDlg& dialog) {
    platform::OnTerminationSignal([&dialog] { dialog.CloseInOrder(); });
}

int CDvrApp::InitInstance() {
    platform::Strings::Install(resources::NorviStringTables());
    platform::Strings::SetLanguage(platform::Strings::LanguageFromLocale());
    if (!InitSockets()) {
        platform::ShowMessageBox(nullptr, platform::Strings::Get(IDS_SOCKET_FAILURE),
                                 platform::Strings::Get(IDS_APP_NAME));
        return 0;
    }
    DvrEnvironment environment = DvrEnvironment::ForThisMachine();
    environment.soundPlayer =
        platform::WithSoundCallLog(std::make_unique<platform::ui::QtSoundPlayer>());
    environment.connectivity = std::make_shared<platform::ui::NetworkManagerConnectivity>();
    CDvrMainDlg dialog(std::move(environment));
    if (!dialog.OnInitDialog()) {
        return dialog.ExitCode();
    }
    // A system shut-down or service stop closes the recorder in order, files named.
    CloseOnTerminationSignal(dialog);
    return RunMainWindow(dialog);
}

}  // namespace dvr
