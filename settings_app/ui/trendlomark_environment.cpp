/*
 * Gathers what the settings program uses from the machine. The constructor fills in defaults: a
 * SilentSoundPlayer, a RouteConnectivity check, an endProgram that does nothing, a Qt open-file
 * chooser, and an alert sender made from the folder. ForThisMachine then swaps in the Qt sound
 * player and the desktop's network state.
 */
#include "settings_app/ui/trendlomark_environment.h"

#include <QFileDialog>

#include "platform/program_folder.h"
#include "platform/strings.h"
#include "platform/ui/network_manager_connectivity.h"
#include "platform/ui/qt_sound_player.h"
#include "settings_app/string_ids.h"

namespace trendlomark {

namespace {
// Returns an empty string when the dialog is cancelled, because getOpenFileName then returns an
// empty string.
std::string AskForAlarmFile(QWidget* parent, const std::string& startPath) {
    const QString filter =
        QString::fromStdString(platform::Strings::Get(IDS_ALARM_FILE_FILTER)) + " (*.wav *.wave)";
    return QFileDialog::getOpenFileName(
               parent, QString::fromStdString(platform::Strings::Get(IDS_ALARM_FILE_TITLE)),
               QString::fromStdString(startPath), filter)
        .toStdString();
}
}  // namespace

TrendlomarkEnvironment::TrendlomarkEnvironment(std::string folder, platform::RegistryStore store)
    : programFolder(std::move(folder)), registry(std::move(store)) {
    // The lambda captures a copy of programFolder, not this, because the environment is returned
    // by value from ForThisMachine. The parameter folder can't be used either, since it has
    // already been moved from.
    makeAlertSender = [folder = programFolder] { return MakeAlertTestSender(folder); };
    sound = std::make_shared<platform::SilentSoundPlayer>();
    connectivity = std::make_shared<platform::RouteConnectivity>();
    endProgram = [](int) {};
    chooseAlarmFile = AskForAlarmFile;
}

TrendlomarkEnvironment TrendlomarkEnvironment::ForThisMachine() {
    TrendlomarkEnvironment environment(platform::ProgramFolder(),
                                       platform::RegistryStore::ForCurrentUser());
    environment.sound = std::make_shared<platform::ui::QtSoundPlayer>();
    environment.connectivity = std::make_shared<platform::ui::NetworkManagerConnectivity>();
    return environment;
}

}  // namespace trendlomark
