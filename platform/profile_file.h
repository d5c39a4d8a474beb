// Stands in for GetPrivateProfileString / WritePrivateProfileString: an INI file read and
// written with the Windows profile-function semantics the programs rely on.
//
// Mapping:
//  - Section and key names compare without regard to ASCII case; the first duplicate wins.
//  - A UTF-8 byte-order mark at the start of the file is skipped (and kept on rewrite).
//  - A read returns the value with surrounding blanks trimmed and one pair of matching outer
//    quotes (" or ') removed, cut to bufferSize - 1 bytes, never inside a UTF-8 character;
//    a NUL byte in the file ends the value, as a C buffer would.
//  - A missing file, section or key yields the default (also cut to bufferSize - 1).
//  - A write creates the file and the section; an existing key keeps its place, a new key
//    goes after the last entry of its section, a new section goes to the end of the file.
//    Lines the writer does not touch keep their bytes. New lines end with CR LF.
//  - Writes are read-modify-write under an advisory lock on a lock file beside the target
//    (serialised across processes), then a temp file + rename, so a reader never sees half
//    a file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class ProfileFile {
public:
    // newFileMode: the permissions of a file the first write creates (less the umask); an
    // existing file keeps its own.
    explicit ProfileFile(std::string path, mode_t newFileMode = 0644);

    const std::string& path() const { return path_; }
    mode_t newFileMode() const { return newFileMode_; }

    // GetPrivateProfileString: bufferSize counts the terminating zero, so at most
    // bufferSize - 1 bytes come back. bufferSize 0 gives an empty text.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, std::size_t bufferSize) const;

    // The raw lookup: nullopt when the section or key is missing.
    std::optional<std::string> Find(const std::string& section, const std::string& key) const;

    // WritePrivateProfileString with a value. False when the file cannot be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // WritePrivateProfileString with a NULL value (removes the key) and with a NULL key
    // (removes the whole section). Removing what is not there succeeds.
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // Names of the sections, and of the keys of one section, in file order.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const std::string& section) const;

private:
    friend class RegistryStore;
    // Adds an empty section when none of that name exists (a registry key without values).
    bool EnsureSection(const std::string& section);

    std::string path_;
    mode_t newFileMode_;
};

// The file's entries as one read found them, for a reader that looks up many keys: each lookup
// gives what ProfileFile::Find and GetString gave at that read, without reading the file again.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const ProfileFile& file);

    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, std::size_t bufferSize) const;

private:
    // By folded name: each section's first occurrence, and in it each key's first entry.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
std::string TruncateUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace platform
