// What the remote servers need from the main window, so that they can be built and tested
// without one. The main window implements it; tests give a fake.
#pragma once

#include <ctime>
#include <functional>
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

    // Runs work on the user-interface thread later; dropped when the window is gone. Any thread.
    virtual void RunOnUiThread(std::function<void()> work) = 0;
    // The web viewer's frame request timer (IDT_REMOTE_STATUS): (re)started or stopped. Any
    // thread.
    virtual void RestartRemoteStatusTimer() = 0;
    virtual void StopRemoteStatusTimer() = 0;
    // True when the text is the recorder's stored user password.
    virtual bool CheckWebPassword(const std::string& password) const = 0;
    // The connection time text of the sign-in reply: [WEBTIME] TIME as it stands now.
    virtual std::string WebTimeText() const = 0;
    // A signed-in web viewer has gone; noneLeft when no viewer remains.
    virtual void WebViewerEnded(bool noneLeft) = 0;
    // A status client asks channel ch into a mode: 1 idle, 2 recording, 3 motion detection,
    // 4 motion-triggered recording.
    virtual void ApplyChannelMode(int channel, int mode) = 0;
};

// The marker kinds of UpdateChannelCaptions that the servers use.
constexpr int kCaptionWebMarker = 6;
constexpr int kCaptionPhoneMarker = 7;
constexpr int kCaptionRemoteClear = 11;

}  // namespace dvr
