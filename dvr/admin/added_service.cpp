/*
 * Reads and writes the added service's on/off value under a registry key, creating the key when it
 * is absent. Loading fills in the off value when none is stored yet, so later reads find one.
 * Storing off also blanks the saved account in the sign-in profile file.
 */
#include "dvr/admin/added_service.h"

#include "platform/profile_file.h"

namespace dvr {

namespace {
// Buffer size handed to QueryValue for the stored value.
constexpr std::size_t kValueBufferBytes = 256;
}

std::optional<std::string> LoadAddedService(const platform::RegistryStore& registry) {
    const auto key = registry.OpenOrCreateKey(kAddedServiceKey);
    if (!key) {
        return std::nullopt;
    }
    // Any stored value is returned as it is, without checking it is "1" or "2".
    if (auto value = key->QueryValue(kAddedServiceValue, kValueBufferBytes)) {
        return value;
    }
    // A first run stores the off value, so the next load reads it back instead of writing again.
    if (!key->SetValue(kAddedServiceValue, kAddedServiceOff)) {
        return std::nullopt;
    }
    return std::string(kAddedServiceOff);
}

bool StoreAddedService(const platform::RegistryStore& registry, const std::string& value,
                       const std::string& signInFile) {
    const auto key = registry.OpenOrCreateKey(kAddedServiceKey);
    if (!key || !key->SetValue(kAddedServiceValue, value)) {
        return false;
    }
    // The registry is written first; the sign-in file is touched only after that write succeeded.
    if (value == kAddedServiceOff) {
        platform::ProfileFile file(signInFile);
        file.WriteString(kServiceSignInSection, "ID", "");
        file.WriteString(kServiceSignInSection, "PWD", "");
    }
    return true;
}

}  // namespace dvr
