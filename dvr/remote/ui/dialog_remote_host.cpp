#include "dvr/remote/ui/dialog_remote_host.h"

#include <QMetaObject>

#include "dvr/core/password_check.h"
#include "dvr/core/setting_number.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/profile_file.h"
#include "platform/timer_host.h"

namespace dvr {

std::tm DialogRemoteHost::LocalNow() const {
    return dialog_.Environment().clock->LocalNow();
}

void DialogRemoteHost::AddEventLine(const std::string& header, const std::string& text) {
    dialog_.AddEventLine(header, text);
}

void DialogRemoteHost::WriteLog(int kind, int channel, const std::string& text) const {
    dialog_.WriteLog(kind, channel, text);
}

void DialogRemoteHost::UpdateChannelCaptions(int channel, int kind, bool on) {
    dialog_.UpdateChannelCaptions(channel, kind, on);
}

void DialogRemoteHost::RemoteChannelControl(int channel, int op) {
    dialog_.RemoteChannelControl(channel, op);
}

void DialogRemoteHost::WriteMotionKey(int channel, const std::string& key, int value) {
    std::string section = "CH";
    section += std::to_string(channel);
    section += "MOTION";
    platform::ProfileFile(dialog_.m_paths.settingsPath)
        .WriteString(section, key, std::to_string(value));
}

void DialogRemoteHost::RunOnUiThread(std::function<void()> work) {
    // Queued on the window itself, so nothing runs once the window is gone.
    QMetaObject::invokeMethod(&dialog_, std::move(work), Qt::QueuedConnection);
}

void DialogRemoteHost::RestartRemoteStatusTimer() {
    dialog_.Timers().Set(IDT_REMOTE_STATUS, kRemoteStatusPeriodMs);
}

void DialogRemoteHost::StopRemoteStatusTimer() {
    dialog_.Timers().Kill(IDT_REMOTE_STATUS);
}

// Over the network only the user's own stored password signs in: never an empty text, never a
// master code.
bool DialogRemoteHost::CheckWebPassword(const std::string& password) const {
    if (password.empty()) {
        return false;
    }
    const std::optional<std::string> stored = ReadStoredPassword(dialog_.Environment().registry);
    return stored && !stored->empty() && password == *stored;
}

std::string DialogRemoteHost::WebTimeText() const {
    // A value that is no limit the recorder can keep is told as the one it keeps: none.
    const platform::ProfileFile file(dialog_.m_paths.settingsPath);
    if (!file.Find("WEBTIME", "TIME")) {
        return "MAX";
    }
    return std::to_string(ReadNumber(file, "WEBTIME", "TIME", 0, IsWebTimeLimit, nullptr));
}

void DialogRemoteHost::WebViewerEnded(bool noneLeft) {
    dialog_.OnWebViewerEnded(noneLeft);
}

void DialogRemoteHost::ApplyChannelMode(int channel, int mode) {
    dialog_.ApplyRemoteChannelMode(channel, mode);
}

}  // namespace dvr
