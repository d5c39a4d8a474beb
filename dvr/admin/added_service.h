// The added SMS/VMS service's switch (kAddedServiceKey, value "DATA"): "1" in use, "2" not in
// use. The launcher signs the member in at the next start only when it reads "1"; switching the
// service off also forgets the stored account in "MSET.ini".
#pragma once

#include <optional>
#include <string>

#include "dvr/remote/service_sign_in.h"
#include "platform/registry_store.h"

namespace dvr {

constexpr const char* kAddedServiceOn = "1";
constexpr const char* kAddedServiceOff = "2";

// The stored switch; a missing value is written as "2" first. nullopt when the registry
// cannot be opened or written.
std::optional<std::string> LoadAddedService(const platform::RegistryStore& registry);

// Stores the switch. Off also empties [SIGN] ID and PWD of the sign-in file. False, with
// nothing changed, when the registry cannot be written.
bool StoreAddedService(const platform::RegistryStore& registry, const std::string& value,
                       const std::string& signInFile);

}  // namespace dvr
