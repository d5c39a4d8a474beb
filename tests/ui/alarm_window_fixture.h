// A main window for the alarm tests: a private program folder with the settings the test
// writes, synthetic cameras, a clock the test sets, a sound player that records its calls and
// a network state the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_sound_player.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/open_notices.h"

namespace alarm_testing {

class AlarmWindowTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // A camera trouble in the docked strip or the tray shows a notice that outlives the test.
    void TearDown() override { ui_testing::CloseOpenNotices(); }
    // settings: the settings file's text; the window starts with it.
    std::unique_ptr<dvr::CDvrMainDlg> Start(const std::string& settings) {
        testing_support::WriteFileBytes(program.file("DERUDUZI.dll"), settings);
        dvr::DvrEnvironment env(program.str() + "/", platform::RegistryStore(registryFile));
        env.storage = &storage;
        env.clock = &clock;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        env.soundPlayer = sound;
        env.connectivity = network;
        auto dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
        if (!dialog->OnInitDialog()) {
            ADD_FAILURE() << "the main window did not start";
        }
        return dialog;
    }

    static bool PumpUntil(const std::function<bool()>& condition, double seconds) {
        return testing_support::PumpUntil(
            condition, std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    }

    std::string Log() const {
        return testing_support::ReadFileBytes(program.str() + "/LOG/20240305.dat");
    }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    std::string SettingsFile() const {
        return testing_support::ReadFileBytes(program.file("DERUDUZI.dll"));
    }
    std::string SirenPath() const { return program.str() + "/sound/Siren1.wav"; }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir program;
    testing_support::TempDir config;
    std::string registryFile = config.file("registry.ini");
    testing_support::FakeStorage storage;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9)};
    std::shared_ptr<testing_support::FakeSoundPlayer> sound =
        std::make_shared<testing_support::FakeSoundPlayer>();
    std::shared_ptr<platform::FixedConnectivity> network =
        std::make_shared<platform::FixedConnectivity>(true);
    std::vector<std::string> started;
    platform::ScopedProgramLauncher launcher{[this](const std::string& path) {
        started.push_back(path);
        return 0L;
    }};
};

}  // namespace alarm_testing
