// A main window for the player's and the event-log viewer's tests: names, roots and a program
// folder of the test's choosing, a clock it sets, a scripted password and a record of the
// events logged.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dvr/playback/playback_host.h"

namespace testing_support {

class FakePlaybackHost : public dvr::PlaybackHost {
public:
    std::array<std::string, 5> names{"", "CH1", "CH2", "CH3", "CH4"};
    std::string recordRoot;
    std::string backupRoot;
    std::string programFolder;
    std::string settingsPath;
    const platform::Storage* storage = &platform::SystemStorage();
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 9, 5, 30, 0)};
    bool passwordGiven = true;
    int passwordAsked = 0;
    bool busy = false;
    std::vector<std::pair<int, std::string>> events;  // the day log: kind, text
    std::vector<std::string> listed;                   // the on-screen list

    std::string ChannelName(int ch) const override {
        return ch >= 1 && ch <= 4 ? names[size_t(ch)] : "";
    }
    std::string RecordRoot() const override { return recordRoot; }
    std::string BackupRoot() const override { return backupRoot; }
    std::string ProgramFolderPath() const override { return programFolder; }
    const platform::Clock& HostClock() const override { return clock; }
    const platform::Storage& HostStorage() const override { return *storage; }
    std::string SettingsPath() const override { return settingsPath; }
    bool ConfirmPlaybackUser() override {
        ++passwordAsked;
        return passwordGiven;
    }
    void LogSystemEvent(int kind, const std::string& text) override {
        events.emplace_back(kind, text);
        listed.push_back(text);
    }
    void WriteSystemLog(int kind, const std::string& text) override {
        events.emplace_back(kind, text);
    }
    bool AnyChannelBusy() const override { return busy; }
};

}  // namespace testing_support
