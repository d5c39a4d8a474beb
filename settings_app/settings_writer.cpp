/*
 * Keeps the settings file's starting bytes and a record of every write, so that Cancel can undo
 * only this program's changes. Write saves each key's value from before its first change and adds
 * every call to a journal. RestoreStart first replays that journal on the starting bytes in a
 * temporary folder. When this gives the current file, it puts the starting bytes back, or removes
 * a file that did not exist at start. Otherwise it reverts key by key through RestoreKeys.
 */
#include "settings_app/settings_writer.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace trendlomark {

namespace {
// Nullopt only when the file cannot be opened; an existing empty file gives an empty string, so
// "file missing" and "file empty" stay distinct for Cancel.
std::optional<std::string> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    // Through a temporary file and a rename, so the recorder never reads half a file.
    const std::string temp = path + ".restore";
    {
        // The inner scope closes the stream, flushing the bytes, before the rename; when the write
        // fails, false comes back and the target file is left as it was.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}
}  // namespace

SettingsWriter::SettingsWriter(std::string settingsPath, std::string undoCopyPath)
    : file_(std::move(settingsPath)) {
    // Nullopt here means the file did not exist at start, which RestoreStart later turns into
    // removing the file.
    startBytes_ = ReadBytes(file_.path());
    if (startBytes_) {
        WriteBytes(undoCopyPath, *startBytes_);
    }
}

bool SettingsWriter::Write(const std::string& section, const std::string& key,
                           const std::string& value) {
    // Both parts are upper-cased, so "Sirendir"/"dir" and "SIRENDIR"/"DIR" share one record and
    // one earlier value.
    const KeyId id{Upper(section), Upper(key)};
    auto found = written_.find(id);
    // Only a key's first write records its earlier value; later writes only update last, so Cancel
    // returns to the value from before this program touched the key.
    if (found == written_.end()) {
        Written first;
        first.section = section;
        first.key = key;
        first.before = file_.Find(section, key);
        // Whether the section existed matters only for a key that did not exist, because only then
        // may RestoreKeys remove the section as well.
        if (!first.before) {
            const auto sections = file_.SectionNames();
            first.sectionExisted =
                std::any_of(sections.begin(), sections.end(),
                            [&](const std::string& s) { return Upper(s) == id.first; });
        }
        found = written_.emplace(id, std::move(first)).first;
        order_.push_back(id);
    }
    // Journaled whatever the write's result, because the replay must repeat exactly the calls that
    // were made.
    journal_.push_back({section, key, value});
    const bool ok = file_.WriteString(section, key, value);
    // Kept as a reader sees it (trimmed, unquoted), which is what Cancel compares with.
    found->second.last = file_.Find(section, key).value_or(value);
    return ok;
}

bool SettingsWriter::WriteInt(const std::string& section, const std::string& key, int value) {
    return Write(section, key, std::to_string(value));
}

std::vector<std::string> SettingsWriter::WrittenKeys() const {
    std::vector<std::string> keys;
    for (const KeyId& id : order_) {
        keys.push_back(id.first + "/" + id.second);
    }
    return keys;
}

bool SettingsWriter::NobodyElseWrote() const {
    // Replays this program's writes on the starting bytes: when that gives the file as it is
    // now, every byte of difference is ours.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return false;
    }
    const std::string replayPath = folder.filePath("replay.ini").toStdString();
    // With no starting bytes no replay file is written, so the replay begins from a missing file,
    // as the real one did.
    if (startBytes_ && !WriteBytes(replayPath, *startBytes_)) {
        return false;
    }
    platform::ProfileFile replay(replayPath);
    for (const Entry& entry : journal_) {
        replay.WriteString(entry.section, entry.key, entry.value);
    }
    const auto now = ReadBytes(file_.path());
    const auto replayed = ReadBytes(replayPath);
    // Equal when both files are missing, or when both exist with the same bytes; one missing and
    // one present counts as a write by someone else.
    return now.has_value() == replayed.has_value() && (!now || *now == *replayed);
}

void SettingsWriter::RestoreStart() {
    // With nothing written there is nothing to undo, and the file stays exactly as it is.
    if (journal_.empty()) {
        return;
    }
    if (NobodyElseWrote()) {
        if (startBytes_) {
            WriteBytes(file_.path(), *startBytes_);
        } else {
            std::error_code ec;
            std::filesystem::remove(file_.path(), ec);
        }
    } else {
        RestoreKeys();
    }
    // Cleared so that a later Cancel with no new writes does nothing.
    written_.clear();
    order_.clear();
    journal_.clear();
}

void SettingsWriter::RestoreKeys() {
    std::vector<std::string> addedSections;
    // Keys are visited in the order of their first write, using the spellings this program used.
    for (const KeyId& id : order_) {
        const Written& w = written_.at(id);
        // A value someone else wrote after us is theirs to keep.
        if (file_.Find(w.section, w.key) != std::optional<std::string>(w.last)) {
            continue;
        }
        if (w.before) {
            file_.WriteString(w.section, w.key, *w.before);
        } else {
            file_.DeleteKey(w.section, w.key);
            if (!w.sectionExisted) {
                addedSections.push_back(w.section);
            }
        }
    }
    // A section this program created is removed only when no keys remain in it, so keys that
    // someone else added keep it.
    for (const std::string& section : addedSections) {
        if (file_.KeyNames(section).empty()) {
            file_.DeleteSection(section);
        }
    }
}

}  // namespace trendlomark
