// What the remote servers need from the main window, so that they can be built and tested
// without one. The main window implements it; tests give a fake.
#pragma once

#include <ctime>
#include <string>

namespace dvr {

class RemoteHost {
public:
    virtual ~RemoteHost() = default;

    virtual std::tm LocalNow() const = 0;
    // The on-screen event list (header line, text line) and the day's log file.
    virtual void AddEventLine(const std::string& header, const std::string& text) = 0;
    virtual void WriteLog(int kind, int channel, const std::string& text) const = 0;
    // The remote markers of the panes: kind 6 web (on/off), 7 phone, 11 clears them all.
    virtual void UpdateChannelCaptions(int channel, int kind, bool on) = 0;
    // Switches one channel: op 1 motion detection, 2 motion-triggered recording, 3 continuous
    // recording, each a toggle.
    virtual void RemoteChannelControl(int channel, int op) = 0;
    // One key of the channel's motion section of the settings file.
    virtual void WriteMotionKey(int channel, const std::string& key, int value) = 0;
};

// The marker kinds of UpdateChannelCaptions that the servers use.
constexpr int kCaptionWebMarker = 6;
constexpr int kCaptionPhoneMarker = 7;
constexpr int kCaptionRemoteClear = 11;

}  // namespace dvr
