// An INI file as a user or a disk may hand it over: every section and key reads without harm,
// alike through the file and through a snapshot of it, and one write adds its key without
// changing what any other key reads.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "fuzz/scratch_file.h"
#include "platform/profile_file.h"

namespace {
using Entries = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

Entries ReadAll(const platform::ProfileFile& file) {
    Entries entries;
    for (const std::string& section : file.SectionNames()) {
        for (const std::string& key : file.KeyNames(section)) {
            entries[{section, key}] = file.Find(section, key);
        }
    }
    return entries;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::ProfileFile file(WriteScratchFile("profile.ini", bytes));
    const Entries before = ReadAll(file);
    const platform::ProfileSnapshot snapshot(file);
    for (const auto& [name, value] : before) {
        if (snapshot.Find(name.first, name.second) != value) {
            std::abort();  // the snapshot reads another value
        }
        // Another spelling of the same names (case, blanks) finds the same value.
        std::string section = " " + name.first + "\t";
        std::string key = name.second;
        for (char& c : key) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (snapshot.Find(section, key) != file.Find(section, key)) {
            std::abort();
        }
    }
    for (const auto& [name, value] : before) {
        for (const std::size_t buffer : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
            const std::string cut = file.GetString(name.first, name.second, "d", buffer);
            if (buffer == 0 ? !cut.empty() : cut.size() >= buffer) {
                std::abort();  // more than the buffer holds
            }
        }
    }
    if (!file.WriteString("FuzzAdded", "Key", "value")) {
        return 0;  // a file it cannot take back is left alone
    }
    if (file.Find("FuzzAdded", "Key") != "value") {
        std::abort();
    }
    for (const auto& [name, value] : before) {
        if (SameNoCase(name.first, "FuzzAdded")) {
            continue;
        }
        if (file.Find(name.first, name.second) != value) {
            std::abort();  // the write changed another key
        }
    }
    return 0;
}
