// Where recordings go: the record root and the backup root come from the registry keys
// "Software\KeldoReriZov\Path" and "...\BackupPath" (value "DATA"); a missing value is written
// with its default. A root must lie on a fixed drive; its folder is then created.
#pragma once

#include <optional>
#include <string>

#include "platform/registry_store.h"
#include "platform/storage.h"

namespace dvr {

constexpr const char* kRecordRootKey = "Software\\KeldoReriZov\\Path";
constexpr const char* kBackupRootKey = "Software\\KeldoReriZov\\BackupPath";
constexpr const char* kRootValue = "DATA";
constexpr const char* kDefaultBackupRoot = "C:\\VEXOBACKUP";
constexpr std::size_t kRootBufferBytes = 256;

// The root as stored (a missing value is written with the default first); nullopt when the
// key can neither be opened nor created.
std::optional<std::string> ReadStoredRoot(const platform::RegistryStore& registry,
                                          const std::string& keyPath,
                                          const std::string& defaultRoot);

// The default record root: <program folder>/Media_Data.
std::string DefaultRecordRoot(const std::string& programFolder);

// True when the root lies on a fixed drive; then its folder is created (last level only).
bool AcceptStorageRoot(const platform::Storage& storage, const std::string& root);

}  // namespace dvr
