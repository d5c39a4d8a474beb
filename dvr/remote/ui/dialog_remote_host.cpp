#include "dvr/remote/ui/dialog_remote_host.h"

#include "dvr/shell/main_dialog.h"
#include "platform/profile_file.h"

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

}  // namespace dvr
