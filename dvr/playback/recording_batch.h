// Recordings found by a search, packed for lists of years of them: per recording a fixed
// record of its times, kind, size and hour folder, its file name kept once among the names
// of its batch and its channel folder as a number among the batch's channels. A search of
// five years lists some 175,000 recordings in a few MiB this way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/playback/recording_search.h"

namespace dvr {

// A recording as the walk meets it; the fields point into the walk's own buffers.
struct RecordingEntry {
    std::string_view fileName;    // a name RecordingKindOf takes
    std::string_view channel;     // the channel folder
    std::string_view hourFolder;  // YYYYMMDDHH
    int64_t kilobytes = -1;       // -1: the file could not be read
};

struct PackedRecording {
    uint64_t start = 0;       // the name's start time, YYYYMMDDhhmmss
    uint64_t hourFolder = 0;  // YYYYMMDDHH
    uint64_t nameAt = 0;      // where the file name starts among the names
    int64_t kilobytes = -1;
    uint32_t end = 0;      // the name's end time, MMDDhhmmss
    uint32_t twin = 0;     // the number after the kind letter ("-2"), 0 without one
    uint32_t channel = 0;  // the channel folder's number among the channels
    uint8_t nameLength = 0;
    char kind = 0;
};

// Whether a stands before b in time: start, end, kind letter, twin number. Recordings equal in
// all of them are told apart by their names and channels.
inline bool EarlierRecording(const PackedRecording& a, const PackedRecording& b) {
    if (a.start != b.start) {
        return a.start < b.start;
    }
    if (a.end != b.end) {
        return a.end < b.end;
    }
    if (a.kind != b.kind) {
        return a.kind < b.kind;
    }
    return a.twin < b.twin;
}

struct RecordingBatch {
    std::vector<PackedRecording> rows;
    std::string names;                  // the rows' file names, one after another
    std::vector<std::string> channels;  // the channel folders the rows name, by number

    // Adds a recording; false when its name is not one of a recording.
    bool Add(const RecordingEntry& entry);
    // A recording as listed before (its size text read back into kilobytes).
    bool Add(const RecordingRow& row);
    std::string_view NameOf(const PackedRecording& row) const {
        return {names.data() + row.nameAt, row.nameLength};
    }
    RecordingRow Unpack(const PackedRecording& row) const;
    bool Empty() const { return rows.empty(); }
    void Clear();

private:
    uint32_t ChannelNumber(std::string_view channel);
};

// A recording as the list shows and the archive works on it.
RecordingRow UnpackRecording(const PackedRecording& row, std::string_view fileName,
                             std::string_view channel);
// The size column's text: "1,205KB", empty for a file that could not be read.
std::string SizeText(int64_t kilobytes);

}  // namespace dvr
