// Stands in for the HKEY_CURRENT_USER registry (REG_SZ values only): one file per user,
// "$XDG_CONFIG_HOME/KeldoReriZov/registry.ini" (XDG_CONFIG_HOME defaults to ~/.config),
// shared by the three programs.
//
// Mapping:
//  - RegCreateKeyEx / RegOpenKeyEx -> OpenOrCreateKey / OpenKey. Key paths such as
//    "Software\KeldoReriZov\Path" keep their backslashes; paths and value names compare
//    without regard to ASCII case.
//  - "Cannot open or create" (folder or file not writable, file unreadable) is reported as
//    nullopt, so callers can take their exit paths.
//  - RegQueryValueEx(REG_SZ) -> QueryValue (nullopt when missing), cut to the caller's
//    buffer like the profile functions; RegSetValueEx -> SetValue; RegDeleteKey -> DeleteKey.
//  - The file holds the user password and the alert numbers, so it is private to its owner:
//    a new file is made 0600 in a 0700 folder, and MakePrivate closes an older, looser one.
//  - Values may hold any bytes but NUL. A value the file gives back whole is stored as it is
//    (so values written by hand, backslashes and all, read back unchanged); one with line
//    breaks, control characters or blanks and quotes at its ends is stored escaped behind a
//    marker, and only such a value is unescaped.
#pragma once

#include <optional>
#include <string>

#include "platform/profile_file.h"

namespace platform {

class RegistryKey;

// What MakePrivate found and did.
enum class RegistryPrivacy {
    Private,    // already closed to others, or no file yet
    Tightened,  // the file was open to others and is now closed to them
    Failed,     // it could not be examined or closed
};

class RegistryStore {
public:
    // The store of the current user, under $XDG_CONFIG_HOME or ~/.config.
    static RegistryStore ForCurrentUser();
    explicit RegistryStore(std::string filePath);

    const std::string& filePath() const { return file_.path(); }

    std::optional<RegistryKey> OpenOrCreateKey(const std::string& keyPath) const;
    std::optional<RegistryKey> OpenKey(const std::string& keyPath) const;  // nullopt if absent
    bool DeleteKey(const std::string& keyPath) const;

    // Closes the file to everyone but its owner (an older version made it 0644); a program
    // runs this once at start-up and logs a Tightened or Failed.
    RegistryPrivacy MakePrivate() const;

private:
    friend class RegistryKey;
    ProfileFile file_;
    bool EnsureWritable() const;
};

class RegistryKey {
public:
    const std::string& path() const { return path_; }
    // bufferSize as for the profile functions (terminating zero counted); 0 means no limit.
    std::optional<std::string> QueryValue(const std::string& name,
                                          std::size_t bufferSize = 0) const;
    bool SetValue(const std::string& name, const std::string& value) const;
    bool DeleteValue(const std::string& name) const;

private:
    friend class RegistryStore;
    // The key keeps its own handle on the file, so it stays valid after the store is gone
    // (RegistryStore::ForCurrentUser().OpenOrCreateKey(...) is a natural call).
    RegistryKey(const RegistryStore* store, std::string path)
        : file_(store->file_), path_(std::move(path)) {}
    ProfileFile file_;
    std::string path_;
};

}  // namespace platform
