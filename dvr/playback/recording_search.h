// Finding recordings on disk by walking the recording tree: under the root the hour folders
// (YYYYMMDDHH), in them the channel folders, in them the recordings, named
//     "YYYY-MM-DD HHhMMmSSs-MM-DD HHhMMmSSs" + kind letter [+ "-N"] + ".VEXO"
// (36 characters of start and end times, S for a continuous recording or M for a motion clip,
// a number when the name was taken). Nothing but names of that pattern is listed. The walk
// itself, in batches and on a worker, is in recording_walk.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dvr {

// The kinds a search lists (the player's kind combo).
enum class RecordingKind { All = 0, Save = 1, Motion = 2 };

// Characters of a recording's name the list shows: the times and the kind letter.
constexpr size_t kRecordingTitleLength = 37;
constexpr size_t kRecordingKindIndex = 36;

struct RecordingRow {
    std::string title;       // the first 37 characters of the name
    std::string fileName;    // the whole name, extension included
    std::string channel;     // the channel folder
    char kind = 0;           // 'S' or 'M'
    std::string sizeText;    // "1,205KB"
    std::string hourFolder;  // YYYYMMDDHH
};

// root/hour folder/channel/file name.
std::string RecordingPath(const std::string& root, const RecordingRow& row);

// The kind letter of a recording's file name, or 0 when the name is not one of a recording.
char RecordingKindOf(std::string_view fileName);

// A file's length in whole kilobytes with a comma before every third digit from the right and
// "KB" behind ("1,205KB"); empty when the file cannot be read.
std::string FormatFileSize(const std::string& path);
std::string GroupThousands(uint64_t number);

// The search window the player opens with: up to two hours back from the current hour, never
// before hour 0 of the day (00:xx gives 0..0, 01:xx and 02:xx give 1..hour).
struct HourRange {
    int from = 0;
    int to = 0;
    friend bool operator==(const HourRange&, const HourRange&) = default;
};
HourRange DefaultSearchHours(int currentHour);

// "YYYY-MM-DD" of a date.
std::string DateText(int year, int month, int day);

// The hour-folder numbers a range covers, both ends included; nullopt when the range is not
// valid: a date missing or malformed, a later start hour on the same date, or a start after
// the end.
struct SearchKeys {
    int64_t from = 0;
    int64_t to = 0;
};
std::optional<SearchKeys> MakeSearchKeys(const std::string& fromDate, int fromHour,
                                         const std::string& toDate, int toHour);

struct SearchRequest {
    std::string root;
    SearchKeys keys;
    // Empty: every channel folder; else only this one (a channel's name as its folder).
    std::string channelFolder;
    RecordingKind kind = RecordingKind::All;
};

// The walk, one row at a time, on the calling thread. keepGoing is asked before every entry;
// the walk ends as soon as it says no, keeping what was found. onProgress gets (hour folders
// walked, hour folders in the range). Returns the number of rows found.
int ListRecordings(const SearchRequest& request, const std::function<bool()>& keepGoing,
                   const std::function<void(RecordingRow&&)>& onRow,
                   const std::function<void(int, int)>& onProgress = {});

}  // namespace dvr
