// What the player and the event-log viewer need from the main window: the channel names, the
// storage roots, the program folder, the password check, the event log and the channels'
// busy state. The main window answers them; tests hand the dialogs a fake.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/storage.h"

namespace dvr {

class PlaybackHost {
public:
    virtual ~PlaybackHost() = default;

    // Channel 1-4's name as the main window holds it.
    virtual std::string ChannelName(int ch) const = 0;
    virtual std::string RecordRoot() const = 0;
    virtual std::string BackupRoot() const = 0;
    // The program folder, ending with '/'.
    virtual std::string ProgramFolderPath() const = 0;
    virtual const platform::Clock& HostClock() const = 0;
    virtual const platform::Storage& HostStorage() const = 0;
    // The settings file (DERUDUZI.dll).
    virtual std::string SettingsPath() const = 0;
    // The password, three attempts, quiet; true when it was given.
    virtual bool ConfirmPlaybackUser() = 0;
    // A system event: a line of the day log (kind, channel 0) and an entry of the on-screen
    // list under a " [MM/DD HH:MM:SS] SYS" header, both with the text.
    virtual void LogSystemEvent(int kind, const std::string& text) = 0;
    // A line of the day log only (kind, channel 0), kept off the on-screen list.
    virtual void WriteSystemLog(int kind, const std::string& text) = 0;
    // Some channel records, detects motion or does both.
    virtual bool AnyChannelBusy() const = 0;
};

}  // namespace dvr
