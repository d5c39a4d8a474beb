/*
 * Reads a recording root from the registry, storing the default when the value is missing. It also
 * builds the default record root and accepts a root only on a fixed drive, creating its folder.
 */
#include "dvr/core/storage_roots.h"

namespace dvr {

std::optional<std::string> ReadStoredRoot(const platform::RegistryStore& registry,
                                          const std::string& keyPath,
                                          const std::string& defaultRoot) {
    const auto key = registry.OpenOrCreateKey(keyPath);
    if (!key) {
        return std::nullopt;
    }
    auto value = key->QueryValue(kRootValue, kRootBufferBytes);
    if (!value) {
        // If the default cannot be written, the result is nullopt rather than a root that was
        // never stored.
        if (!key->SetValue(kRootValue, defaultRoot)) {
            return std::nullopt;
        }
        value = defaultRoot;
    }
    return platform::MapStoredPath(*value);
}

std::string DefaultRecordRoot(const std::string& programFolder) {
    std::string folder = programFolder;
    // Trailing slashes are dropped, so "/opt/dvr/" and "/opt/dvr//" both give
    // "/opt/dvr/Media_Data".
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder + "/Media_Data";
}

bool AcceptStorageRoot(const platform::Storage& storage, const std::string& root) {
    if (!storage.IsFixedDrive(root)) {
        return false;
    }
    platform::CreateFolder(root);
    return true;
}

}  // namespace dvr
