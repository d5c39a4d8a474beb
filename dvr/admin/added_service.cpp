#include "dvr/admin/added_service.h"

#include "platform/profile_file.h"

namespace dvr {

namespace {
constexpr std::size_t kValueBufferBytes = 256;
}

std::optional<std::string> LoadAddedService(const platform::RegistryStore& registry) {
    const auto key = registry.OpenOrCreateKey(kAddedServiceKey);
    if (!key) {
        return std::nullopt;
    }
    if (auto value = key->QueryValue("DATA", kValueBufferBytes)) {
        return value;
    }
    if (!key->SetValue("DATA", kAddedServiceOff)) {
        return std::nullopt;
    }
    return std::string(kAddedServiceOff);
}

bool StoreAddedService(const platform::RegistryStore& registry, const std::string& value,
                       const std::string& signInFile) {
    const auto key = registry.OpenOrCreateKey(kAddedServiceKey);
    if (!key || !key->SetValue("DATA", value)) {
        return false;
    }
    if (value == kAddedServiceOff) {
        platform::ProfileFile file(signInFile);
        file.WriteString("SIGN", "ID", "");
        file.WriteString("SIGN", "PWD", "");
    }
    return true;
}

}  // namespace dvr
