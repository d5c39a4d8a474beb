/*
 * Builds the names of the recording tree from broken-down local times and gives a closed ".avi"
 * file its final name. GiveFinalName ties the pieces together: it checks that "<stem>.avi" exists,
 * asks FinalName for a free name built from EndStamp, takes it with a rename that never replaces,
 * and then syncs the folder. The motion-marker helpers create, test and remove an empty hidden
 * file beside the stem, so that LeftoverKind can still tell a clip from a recording after a crash.
 */
#include "dvr/video/recording_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/file_flusher.h"
#include "platform/storage.h"

namespace dvr {

namespace {
// Uses the error_code overload, so a path that cannot be checked counts as absent instead of
// throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Stops at one character, so a root of "/" stays "/" while "a//" becomes "a".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}
}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the added 1900 and 1; snprintf truncates
// rather than overflows if a field is out of range.
std::string HourFolder(const std::string& root, const std::tm& local) {
    char hour[32];
    std::snprintf(hour, sizeof(hour), "%04d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour);
    return WithoutTrailingSlash(root) + "/" + hour;
}

std::string ChannelFolder(const std::string& hourFolder, const std::string& channelName) {
    return WithoutTrailingSlash(hourFolder) + "/" + SafeFolderName(channelName) + "/";
}

std::string RecordingStem(const std::tm& local) {
    char stem[64];
    std::snprintf(stem, sizeof(stem), "%04d-%02d-%02d %02dh%02dm%02ds", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stem;
}

std::string EndStamp(const std::tm& local) {
    char stamp[48];
    std::snprintf(stamp, sizeof(stamp), "%02d-%02d %02dh%02dm%02ds", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return stamp;
}

std::string FinalName(const std::string& fileStem, const std::string& endStamp, char kind) {
    const std::string base = fileStem + "-" + endStamp + kind;
    std::string name = base + kFinalExtension;
    // The suffix goes after the kind, so the first 37 characters the player reads stay in place.
    // The loop ends at suffix 9999, and the name returned then is the last one tried.
    for (int suffix = 2; Exists(name) && suffix < 10000; ++suffix) {
        name = base;
        name += "-";
        name += std::to_string(suffix);
        name += kFinalExtension;
    }
    return name;
}

std::string SafeFolderName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass through unchanged, so multibyte names survive; only separators,
        // control bytes and DEL become '_'.
        safe += (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    // "" becomes "_", "." becomes "_." and ".." becomes "_..".
    if (safe.empty() || safe == "." || safe == "..") {
        safe = "_" + safe;
    }
    return safe;
}

void CreateFolderLevels(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(WithoutTrailingSlash(path), ec);
}

std::string MotionMarker(const std::string& fileStem) {
    const std::filesystem::path stem(fileStem);
    // For the stem "/rec/x/ab" this gives "/rec/x/.ab.motion".
    return (stem.parent_path() / ("." + stem.filename().string() + ".motion")).string();
}

bool MarkMotionClip(const std::string& fileStem) {
    // Without O_TRUNC an existing marker is simply reopened; only the file's presence matters,
    // never its contents.
    const int fd = ::open(MotionMarker(fileStem).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

char LeftoverKind(const std::string& fileStem) {
    return Exists(MotionMarker(fileStem)) ? kMotionKind : kContinuousKind;
}

void RemoveMotionMarker(const std::string& fileStem) {
    ::unlink(MotionMarker(fileStem).c_str());
}

std::optional<std::string> GiveFinalName(const std::string& fileStem, const std::tm& end,
                                         char kind) {
    const std::string open = fileStem + kOpenExtension;
    if (!Exists(open)) {
        return std::nullopt;
    }
    // The name is chosen and taken without replacing: a file that appears between the two
    // moves on to the next suffix.
    for (int tries = 0; tries < 100; ++tries) {
        const std::string name = FinalName(fileStem, EndStamp(end), kind);
        // A failed rename means the name was taken meanwhile or the move failed, so the name is
        // chosen again.
        if (platform::RenameNoReplace(open, name)) {
            // The writer synced the data before the close returned; now the new name.
            platform::SyncFolder(std::filesystem::path(name).parent_path().string());
            return name;
        }
        // The open file is gone, so it was renamed or removed elsewhere and there is nothing left
        // to name.
        if (!Exists(open)) {
            return std::nullopt;
        }
    }
    // After 100 failed attempts the file keeps its ".avi" name.
    return std::nullopt;
}

}  // namespace dvr
