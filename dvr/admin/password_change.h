// The administrator's change of the user password: the current password must match the one
// stored (registry "Software\KeldoReriZov\Pass", value "DATA", encoded with CCharMapper), the
// new one must be typed twice and differ from it. The new value is stored at once.
#pragma once

#include <string>

#include "platform/registry_store.h"

namespace dvr {

struct PasswordChangeResult {
    bool changed = false;
    std::string text;  // the message box: text, caption and icon
    std::string caption;
    int icon = 0;
};

// current, wanted, confirmation: the three edits as typed.
PasswordChangeResult ChangePassword(const platform::RegistryStore& registry,
                                    const std::string& current, const std::string& wanted,
                                    const std::string& confirmation);

}  // namespace dvr
