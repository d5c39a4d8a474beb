// Every write of the settings program goes to the settings file at once, through this writer,
// which keeps what Cancel needs:
//  - at start, a byte copy of the file as the undo copy "DERUDUZI2.dll" beside it, and the
//    same bytes in memory;
//  - for each key, the value it had just before this program first changed it, and the
//    order of every write.
// Cancel puts back only this program's own changes: a key is given its earlier value (or
// removed, if it had none) unless someone else wrote it after this program did. The recorder
// writes the same file meanwhile (camera flags, alert switches from its remote clients), and
// those writes stay. When nobody else wrote at all, the file gets its starting bytes back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile_file.h"

namespace trendlomark {

constexpr const char* kSettingsFileName = "DERUDUZI.dll";
constexpr const char* kUndoCopyFileName = "DERUDUZI2.dll";

class SettingsWriter {
public:
    // Makes the undo copy of settingsPath; a failed copy is not reported (Cancel still works
    // from the bytes kept in memory).
    SettingsWriter(std::string settingsPath, std::string undoCopyPath);

    const platform::ProfileFile& File() const { return file_; }
    platform::ProfileFile& File() { return file_; }

    // WritePrivateProfileString, remembered for Cancel. False when the file cannot be written.
    bool Write(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int value);

    // Undoes this program's changes as described above.
    void RestoreStart();

    // Keys written so far, as "SECTION/KEY" in upper case (for tests and the log).
    std::vector<std::string> WrittenKeys() const;

private:
    struct Written {
        std::string section;  // as this program spells them
        std::string key;
        std::optional<std::string> before;  // nullopt: the key did not exist
        std::string last;                   // what this program wrote last, as read back
        bool sectionExisted = true;
    };
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    using KeyId = std::pair<std::string, std::string>;  // upper-cased section and key

    bool NobodyElseWrote() const;
    void RestoreKeys();

    platform::ProfileFile file_;
    std::optional<std::string> startBytes_;  // nullopt: the file did not exist
    std::map<KeyId, Written> written_;
    std::vector<KeyId> order_;    // keys in the order of their first write
    std::vector<Entry> journal_;  // every write in order
};

}  // namespace trendlomark
