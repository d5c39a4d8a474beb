// The password check behind every protected command and the start-up: the typed text must
// equal the stored password (registry "Software\KeldoReriZov\Pass", value "DATA", encoded with
// CCharMapper) or the master code. A missing value is written with the default password.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/registry_store.h"

namespace dvr {

constexpr const char* kPasswordKey = "Software\\KeldoReriZov\\Pass";
constexpr const char* kDefaultPassword = "plumo";
constexpr const char* kMasterCode = "3197";
constexpr int kPasswordMaxChars = 10;

enum class PasswordOutcome {
    Accepted,
    Refused,        // wrong password (after the messages), or Cancel in quiet mode
    Cancelled,      // Cancel ("Exit") at start-up: the program ends without a message
    RegistryFailed  // the key cannot be opened or written: the program ends
};

// Asks the user once; nullopt means Cancel.
using PasswordPrompt = std::function<std::optional<std::string>()>;

// The stored user password as the user types it; nullopt when none is stored or the key cannot
// be read.
std::optional<std::string> ReadStoredPassword(const platform::RegistryStore& registry);

class PasswordCheck {
public:
    PasswordCheck(const platform::RegistryStore& registry, PasswordPrompt prompt);

    // attempts: the number of this try (start-up begins with 1 and allows three in all);
    // quiet: a protected command asks once and only refuses.
    PasswordOutcome Confirm(int attempts, bool quiet);

private:
    std::optional<bool> Matches(const std::string& typed) const;  // nullopt: registry failure

    const platform::RegistryStore& registry_;
    PasswordPrompt prompt_;
};

}  // namespace dvr
