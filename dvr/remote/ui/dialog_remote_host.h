// The main window as the remote servers see it.
#pragma once

#include "dvr/remote/remote_host.h"

namespace dvr {

class CDvrMainDlg;

// Every override hands its call to the main window, except these, which do the work here:
// WriteMotionKey writes the CH<n>MOTION section of the settings file, RunOnUiThread queues work on
// the window, CheckWebPassword refuses empty text, and WebTimeText answers "MAX" when no WEBTIME
// limit is stored.
class DialogRemoteHost : public RemoteHost {
public:
    explicit DialogRemoteHost(CDvrMainDlg& dialog) : dialog_(dialog) {}

    std::tm LocalNow() const override;
    void AddEventLine(const std::string& header, const std::string& text) override;
    void WriteLog(int kind, int channel, const std::string& text) const override;
    void UpdateChannelCaptions(int channel, int kind, bool on) override;
    void RemoteChannelControl(int channel, int op) override;
    void WriteMotionKey(int channel, const std::string& key, int value) override;
    void RunOnUiThread(std::function<void()> work) override;
    void RestartRemoteStatusTimer() override;
    void StopRemoteStatusTimer() override;
    bool CheckWebPassword(const std::string& password) const override;
    std::string WebTimeText() const override;
    void WebViewerEnded(bool noneLeft) override;
    void ApplyChannelMode(int channel, int mode) override;

private:
    // Held by reference, so the window must outlive this host.
    CDvrMainDlg& dialog_;
};

}  // namespace dvr
