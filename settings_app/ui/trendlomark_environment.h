// What the settings program needs from the machine, gathered so a test can hand it another one:
// the program folder, the registry, the sound player, the alert sender of the test sends, the
// network state and the way the program ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/connectivity.h"
#include "platform/registry_store.h"
#include "platform/sound_player.h"
#include "settings_app/alert_test_sends.h"

class QWidget;

namespace trendlomark {

struct TrendlomarkEnvironment {
    std::string programFolder;  // ends with '/'
    platform::RegistryStore registry;
    std::shared_ptr<platform::SoundPlayer> sound;
    std::function<std::unique_ptr<AlertTestSender>()> makeAlertSender;
    std::shared_ptr<const platform::Connectivity> connectivity;
    // Ends the program with the exit code (the form's OK and Cancel, a registry failure).
    std::function<void(int)> endProgram;
    // Chooses a wave file for the alarm file dialog; empty when the user cancelled.
    std::function<std::string(QWidget* parent, const std::string& startPath)> chooseAlarmFile;

    TrendlomarkEnvironment(std::string folder, platform::RegistryStore store);

    // This machine: the program's folder, the user's registry, the speakers, the desktop's
    // network state.
    static TrendlomarkEnvironment ForThisMachine();
};

}  // namespace trendlomark
