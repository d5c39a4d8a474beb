#include "dvr/admin/password_change.h"

#include "dvr/core/char_mapper.h"
#include "dvr/core/password_check.h"
#include "dvr/core/string_ids.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

PasswordChangeResult Say(int textId, int icon = platform::MB_ICONINFORMATION) {
    return {false, platform::Strings::Get(textId), platform::Strings::Get(IDS_PASSWORD_BOX_CAPTION),
            icon};
}

}  // namespace

PasswordChangeResult ChangePassword(const platform::RegistryStore& registry,
                                    const std::string& current, const std::string& wanted,
                                    const std::string& confirmation) {
    if (current.empty()) {
        return Say(IDS_ENTER_CURRENT_PASSWORD);
    }
    if (wanted.empty()) {
        return Say(IDS_CONFIRM_NEW_PASSWORD);
    }
    if (confirmation.empty()) {
        return Say(IDS_ENTER_CONFIRMATION);
    }
    if (wanted != confirmation) {
        return Say(IDS_NEW_PASSWORD_MISMATCH);
    }
    if (wanted == current) {
        return Say(IDS_SAME_PASSWORD);
    }
    // Without a stored password nothing can match; the key is looked at, never created.
    const auto key = registry.OpenKey(kPasswordKey);
    const auto stored = key ? key->QueryValue("DATA") : std::nullopt;
    const CCharMapper mapper;
    if (!stored || mapper.Encode(current) != *stored) {
        return Say(IDS_PREVIOUS_PASSWORD_WRONG, platform::MB_ICONERROR);
    }
    if (!key->SetValue("DATA", mapper.Encode(wanted))) {
        return {false, platform::Strings::Get(IDS_REGISTRY_ERROR) + "\n" + registry.filePath(),
                platform::Strings::Get(IDS_ERROR_APPEARANCE), platform::MB_ICONERROR};
    }
    return {true,
            platform::Strings::Get(IDS_PASSWORD_WORD) + " " +
                platform::Strings::Get(IDS_PASSWORD_CHANGED) + " '" + wanted + "'",
            platform::Strings::Get(IDS_PASSWORD_BOX_CAPTION), platform::MB_ICONINFORMATION};
}

}  // namespace dvr
