#include "dvr/video/leftover_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/video/recording_names.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "platform/strings.h"

namespace dvr {

namespace {
namespace fs = std::filesystem;

// The entries of one folder; an error ends the walk of that folder only.
std::vector<fs::directory_entry> Entries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        entries.push_back(*it);
    }
    return entries;
}

void LogLine(RecordingEvents& events, int id, const std::string& detail) {
    events.RecordingEvent(kEventSystem, 0, Blank(platform::Strings::Get(id) + " " + detail), "",
                          "");
}

// Begins as an AVI file does, as far as it goes: what our writer leaves at any moment, even one
// that died before its first whole frame (nothing, a part of the headers).
bool StartsAsOurAvi(const std::string& path) {
    char head[12] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const ssize_t got = ::read(fd, head, sizeof(head));
    ::close(fd);
    if (got < 0) {
        return false;
    }
    const std::string expected("RIFF\0\0\0\0AVI ", sizeof(head));
    for (ssize_t i = 0; i < got; ++i) {
        if ((i < 4 || i >= 8) && head[i] != expected[size_t(i)]) {
            return false;
        }
    }
    return true;
}

// Left open by a run of this user that has ended: a recording file (not some other file with
// our name), not another user's, not one a running recorder (this one or another) writes now.
bool LeftOpenByUs(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
           StartsAsOurAvi(file.string()) && !platform::FileHeldOpen(file.string());
}
}  // namespace

std::vector<std::string> FindLeftoverFiles(const std::string& root) {
    std::vector<std::string> found;
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) {
        return found;
    }
    try {
        for (const auto& hour : Entries(root)) {
            if (!hour.is_directory(ec)) {
                continue;
            }
            for (const auto& channel : Entries(hour.path())) {
                if (!channel.is_directory(ec)) {
                    continue;
                }
                for (const auto& file : Entries(channel.path())) {
                    if (file.is_regular_file(ec) && file.path().extension() == kOpenExtension &&
                        LeftOpenByUs(file.path())) {
                        found.push_back(file.path().string());
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // Out of memory while listing: what was found so far is finished.
    }
    return found;
}

bool FinishLeftoverFile(const std::string& path, const AviRepairer& repair,
                        RecordingEvents& events) {
    try {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return false;  // gone meanwhile
        }
        const fs::path file(path);
        const std::string stem = (file.parent_path() / file.stem()).string();
        const platform::AviRepair repaired = repair(path);
        if (repaired == platform::AviRepair::kNoFrame && StartsAsOurAvi(path)) {
            // No whole frame: no footage. Left, it would be found at every start.
            if (::unlink(path.c_str()) == 0) {
                RemoveMotionMarker(stem);
                LogLine(events, IDS_EMPTY_RECORDING_REMOVED, path);
                return false;
            }
        }
        if (repaired != platform::AviRepair::kRepaired) {
            // Unrepaired it would not play to its end.
            LogLine(events, IDS_FILE_NOT_REPAIRED, path);
            return false;
        }
        const std::tm end = platform::Clock::LocalTime(info.st_mtime);
        // A motion clip's marker keeps it a clip.
        const char kind = LeftoverKind(stem);
        const std::optional<std::string> named = GiveFinalName(stem, end, kind);
        if (!named) {
            LogLine(events, IDS_FILE_NOT_REPAIRED, path);
            return false;
        }
        RemoveMotionMarker(stem);
        LogLine(events, IDS_FILE_REPAIRED, *named);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

LeftoverRepair::LeftoverRepair(RecordingEvents& events, AviRepairer repair)
    : events_(events), repair_(std::move(repair)) {}

LeftoverRepair::~LeftoverRepair() {
    Wait();
}

int LeftoverRepair::Start(const std::vector<std::string>& roots,
                          const std::function<bool(const std::string& path)>& closed) {
    Wait();
    std::vector<std::string> files;
    for (const std::string& root : roots) {
        for (std::string& file : FindLeftoverFiles(root)) {
            if (!closed || !closed(file)) {
                files.push_back(std::move(file));
            }
        }
    }
    if (files.empty()) {
        return 0;
    }
    LogLine(events_, IDS_ABNORMAL_END, std::to_string(files.size()));
    stop_ = false;
    worker_ = std::thread([this, files] {
        for (const std::string& file : files) {
            if (stop_) {
                break;
            }
            if (FinishLeftoverFile(file, repair_, events_)) {
                ++finished_;
            }
        }
    });
    return int(files.size());
}

void LeftoverRepair::Wait() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void LeftoverRepair::Stop() {
    stop_ = true;
    Wait();
}

}  // namespace dvr
