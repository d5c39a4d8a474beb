/*
 * Keeps the recordings whose final rename failed on a list guarded by lock_, and mirrors that list
 * to a text file. KeepIn loads the file and sets file_, so later changes are written; before
 * KeepIn, Save writes nothing. Name tries GiveFinalName at once. On failure it logs the file,
 * appends an entry and saves. NameWhatIsBack retries a copy of the list without holding the lock,
 * then erases the finished stems and saves. Save rewrites the whole list through a temporary file,
 * and deletes the file when the list is empty.
 */
#include "dvr/video/unnamed_recordings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/recording_control.h"
#include "dvr/video/recording_names.h"
#include "platform/strings.h"

namespace dvr {

namespace {
// strftime in Save and strptime in ReadEntry share this format, so each saved end time reads back.
constexpr const char* kEndFormat = "%Y-%m-%d %H:%M:%S";

// Known not to be there: a place that cannot be asked (a share that does not answer) is not.
bool Missing(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The stem's parent must exist and be a directory. A plain file of that name does not count.
bool FolderThere(const std::string& fileStem) {
    struct stat info {};
    const std::string folder = std::filesystem::path(fileStem).parent_path().string();
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "<kind>\t<end>\t<file stem>"; false when the line is not one.
bool ReadEntry(const std::string& line, std::string& fileStem, std::tm& end, char& kind) {
    // A valid line has its first tab at index 1, because the kind is one character. A second tab
    // must follow, with at least one character after it. When there is no first tab, second also
    // becomes npos, so the line is rejected.
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (first != 1 || second == std::string::npos || second + 1 >= line.size()) {
        return false;
    }
    kind = line[0];
    if (kind != kContinuousKind && kind != kMotionKind) {
        return false;
    }
    std::tm read{};
    // strptime must use up the whole field. A trailing character or a partial time rejects the
    // line.
    const std::string when = line.substr(first + 1, second - first - 1);
    const char* rest = ::strptime(when.c_str(), kEndFormat, &read);
    if (rest == nullptr || *rest != '\0') {
        return false;
    }
    fileStem = line.substr(second + 1);
    // The stem is not empty here because second + 1 < size. It must be an absolute path.
    if (fileStem.front() != '/') {
        return false;
    }
    end = read;
    return true;
}
}  // namespace

void UnnamedRecordings::KeepIn(const std::string& file) {
    // A missing or unreadable file yields no lines, but file_ is still set. A stem already on the
    // list, from earlier in the file or held before, is skipped.
    std::ifstream in(file);
    std::lock_guard<std::mutex> guard(lock_);
    file_ = file;
    std::string line;
    while (std::getline(in, line)) {
        Entry entry;
        if (ReadEntry(line, entry.fileStem, entry.end, entry.kind) &&
            std::none_of(entries_.begin(), entries_.end(),
                         [&](const Entry& kept) { return kept.fileStem == entry.fileStem; })) {
            entries_.push_back(entry);
        }
    }
}

bool UnnamedRecordings::Name(const std::string& fileStem, const std::tm& end, char kind) {
    if (GiveFinalName(fileStem, end, kind)) {
        RemoveMotionMarker(fileStem);
        return true;
    }
    // The failure is logged before the lock is taken. The entry is then appended and the whole
    // list saved under the lock.
    const std::string text =
        platform::Strings::Get(IDS_RECORDING_NOT_NAMED) + " " + fileStem + kOpenExtension;
    events_.RecordingEvent(kEventSystem, 0, Blank(text), "", "");
    std::lock_guard<std::mutex> guard(lock_);
    entries_.push_back(Entry{fileStem, end, kind});
    Save();
    return false;
}

int UnnamedRecordings::NameWhatIsBack() {
    // GiveFinalName and the stat calls touch the disk. Working on a copy keeps lock_ free
    // meanwhile, so Name and Holds on other threads are not blocked.
    std::vector<Entry> kept;
    {
        std::lock_guard<std::mutex> guard(lock_);
        kept = entries_;
    }
    std::vector<std::string> done;
    int named = 0;
    for (const Entry& entry : kept) {
        if (const std::optional<std::string> name =
                GiveFinalName(entry.fileStem, entry.end, entry.kind)) {
            RemoveMotionMarker(entry.fileStem);
            const std::string text =
                platform::Strings::Get(IDS_RECORDING_NAMED_LATER) + " " + *name;
            events_.RecordingEvent(kEventSystem, 0, Blank(text), "", "");
            done.push_back(entry.fileStem);
            ++named;
        } else if (FolderThere(entry.fileStem) && Missing(entry.fileStem + kOpenExtension)) {
            RemoveMotionMarker(entry.fileStem);  // its folder is back without it
            done.push_back(entry.fileStem);
        }
    }
    // Nothing left the list, so the file is not rewritten.
    if (!done.empty()) {
        std::lock_guard<std::mutex> guard(lock_);
        std::erase_if(entries_, [&](const Entry& entry) {
            return std::find(done.begin(), done.end(), entry.fileStem) != done.end();
        });
        Save();
    }
    return named;
}

// The match is exact: the stem plus the open extension must equal openPath character for
// character.
bool UnnamedRecordings::Holds(const std::string& openPath) const {
    std::lock_guard<std::mutex> guard(lock_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.fileStem + kOpenExtension == openPath;
    });
}

int UnnamedRecordings::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return int(entries_.size());
}

// Save runs with lock_ held by its caller. An empty list deletes the file, so the next KeepIn
// finds nothing.
void UnnamedRecordings::Save() const {
    if (file_.empty()) {
        return;
    }
    if (entries_.empty()) {
        std::remove(file_.c_str());
        return;
    }
    std::ostringstream text;
    for (const Entry& entry : entries_) {
        // A newline would split the entry into lines that ReadEntry rejects. The entry stays in
        // memory but is never written.
        if (entry.fileStem.find('\n') != std::string::npos) {
            continue;  // a line of its own it cannot have: named this run or not at all
        }
        char when[32];
        std::strftime(when, sizeof(when), kEndFormat, &entry.end);
        text << entry.kind << '\t' << when << '\t' << entry.fileStem << '\n';
    }
    // Written beside the list and put in its place: a reader finds the old list or the new one.
    const std::string temp = file_ + ".new";
    {
        // Opening with trunc clears any temporary file left behind by an earlier Save that failed.
        std::ofstream out(temp, std::ios::trunc);
        out << text.str();
        // If the write fails, the temporary file is removed and the old list file is left as it
        // was.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return;
        }
    }
    // If the rename fails, the old list stays in place and the temporary copy is removed.
    if (std::rename(temp.c_str(), file_.c_str()) != 0) {
        std::remove(temp.c_str());
    }
}

}  // namespace dvr
