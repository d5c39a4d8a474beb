/*
 * Checks the three edits in a fixed order and gives one message for the first problem found. Only
 * after that does it compare the encoded current password with the stored DATA value and store the
 * encoded new one. Each outcome is returned as message-box text, caption and icon for the caller
 * to show. Only the final path returns changed set to true.
 */
#include "dvr/admin/password_change.h"

#include <QString>

#include "dvr/core/char_mapper.h"
#include "dvr/core/password_check.h"
#include "dvr/core/string_ids.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// A refusal with the password caption; the icon is information unless one is given.
PasswordChangeResult Say(int textId, int icon = platform::MB_ICONINFORMATION) {
    return {false, platform::Strings::Get(textId), platform::Strings::Get(IDS_PASSWORD_BOX_CAPTION),
            icon};
}

// The registry cannot be opened or written: the stored password stays as it was.
PasswordChangeResult RegistryError(const platform::RegistryStore& registry) {
    return {false, platform::Strings::Get(IDS_REGISTRY_ERROR) + "\n" + registry.filePath(),
            platform::Strings::Get(IDS_ERROR_APPEARANCE), platform::MB_ICONERROR};
}

}  // namespace

PasswordChangeResult ChangePassword(const platform::RegistryStore& registry,
                                    const std::string& current, const std::string& wanted,
                                    const std::string& confirmation) {
    // The order decides which message the user sees: empty edits first, then the mismatch, the
    // unchanged password and the length.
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
    // The sign-in takes no more than this: a longer password could never be typed again.
    if (QString::fromStdString(wanted).size() > kPasswordMaxChars) {
        return Say(IDS_PASSWORD_TOO_LONG);
    }
    // Whether the key existed is tested before OpenOrCreateKey, because that call would make it
    // exist.
    const bool existed = registry.OpenKey(kPasswordKey).has_value();
    const auto key = registry.OpenOrCreateKey(kPasswordKey);
    if (!key) {
        return RegistryError(registry);
    }
    if (!existed) {
        // Without a stored password nothing can match; no key is left behind.
        registry.DeleteKey(kPasswordKey);
        return Say(IDS_PREVIOUS_PASSWORD_WRONG, platform::MB_ICONERROR);
    }
    const auto stored = key->QueryValue("DATA");
    const CCharMapper mapper;
    // A missing value and a different value are refused alike. Only encoded forms are compared, so
    // the stored value is never decoded.
    if (!stored || mapper.Encode(current) != *stored) {
        return Say(IDS_PREVIOUS_PASSWORD_WRONG, platform::MB_ICONERROR);
    }
    if (!key->SetValue("DATA", mapper.Encode(wanted))) {
        return RegistryError(registry);
    }
    // The success message shows the new password as typed.
    return {true,
            platform::Strings::Get(IDS_PASSWORD_WORD) + " " +
                platform::Strings::Get(IDS_PASSWORD_CHANGED) + " '" + wanted + "'",
            platform::Strings::Get(IDS_PASSWORD_BOX_CAPTION), platform::MB_ICONINFORMATION};
}

}  // namespace dvr
