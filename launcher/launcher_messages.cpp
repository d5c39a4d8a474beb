/*
 * Picks the language for launcher messages and shows each one in a message box that takes its
 * caption from the string table.
 */
#include "launcher/launcher_messages.h"

#include "launcher/string_ids.h"
#include "platform/message_box.h"

namespace lumvik {

platform::Language MessageLanguage() {
    return platform::Strings::CurrentLanguage() == platform::Language::Korean
               ? platform::Language::Korean
               : platform::Language::English;
}

void ShowLauncherMessage(QWidget* parent, int id, const std::string& detail) {
    // The detail is appended directly after the message text, with no separator added.
    platform::ShowMessageBox(parent, platform::Strings::Get(id, MessageLanguage()) + detail,
                             platform::Strings::Get(IDS_MESSAGE_CAPTION));
}

}  // namespace lumvik
