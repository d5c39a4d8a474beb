/*
 * Packs recordings into RecordingBatch rows: Add checks the name with RecordingKindOf and the hour
 * folder, turns the fixed-position digits of the name into numeric start, end and twin fields,
 * appends the name to one shared string and maps the channel folder to an index in channels.
 * Unpack and UnpackRecording go back, rebuilding a RecordingRow with the hour folder padded to ten
 * digits and the size regrouped. nameAt and channel index into the batch's own names and channels,
 * so a row unpacks only with the batch that added it.
 */
#include "dvr/playback/recording_batch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

// The digits of the fields [from, from + count) of text joined into one number; the caller
// has checked that they are digits.
uint64_t JoinedDigits(std::string_view text,
                      std::initializer_list<std::pair<size_t, size_t>> fields) {
    uint64_t value = 0;
    for (const auto& [from, count] : fields) {
        for (size_t i = from; i < from + count; ++i) {
            // Each digit shifts the total one decimal place: fields {0,4},{5,2} of "2026-12-..."
            // give 2026, then 202612.
            value = value * 10 + uint64_t(text[i] - '0');
        }
    }
    return value;
}

// "2026-12-09 05h20m00s-12-09 05h59m59s": the start's digits and the end's.
uint64_t StartStamp(std::string_view name) {
    // Skips the separators: "2026-12-09 05h20m00s" gives 20261209052000, fourteen digits.
    return JoinedDigits(name, {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}});
}

uint32_t EndStamp(std::string_view name) {
    // The end starts at 21, after the '-' at 20, and has no year: "12-09 05h59m59s" gives
    // 1209055959, within uint32.
    return uint32_t(JoinedDigits(name, {{21, 2}, {24, 2}, {27, 2}, {30, 2}, {33, 2}}));
}

// 0 without a twin number, else the number plus one (as far as it goes).
uint32_t TwinOf(std::string_view name) {
    // Characters before the extension; exactly 37 means the name ends at the kind letter.
    const size_t tailEnd = name.size() - std::strlen(kFinalExtension);
    if (tailEnd <= kRecordingTitleLength) {
        return 0;
    }
    uint64_t number = 0;
    for (size_t i = kRecordingTitleLength + 1; i < tailEnd; ++i) {
        // Held at one below the uint32 maximum, so the plus one below never wraps to 0, which
        // would read as no twin.
        number = std::min<uint64_t>(number * 10 + uint64_t(name[i] - '0'),
                                    std::numeric_limits<uint32_t>::max() - 1);
    }
    // Plus one keeps "-0" apart from no number: "-0" gives 1, "-2" gives 3.
    return uint32_t(number + 1);
}

// "1,205KB" as 1205; -1 for an empty text.
int64_t KilobytesOf(const std::string& sizeText) {
    int64_t value = 0;
    bool digits = false;
    for (char c : sizeText) {
        if (c >= '0' && c <= '9') {
            // The comma and "KB" are skipped, so "1,205KB" gives 1205; text without digits gives
            // -1, as SizeText writes for -1.
            value = value * 10 + (c - '0');
            digits = true;
        }
    }
    return digits ? value : -1;
}

}  // namespace

uint32_t RecordingBatch::ChannelNumber(std::string_view channel) {
    // A channel folder's recordings come one after another: the last one first.
    if (!channels.empty() && channels.back() == channel) {
        return uint32_t(channels.size() - 1);
    }
    // A channel's number is its position in channels, unchanged once added.
    const auto found = std::find(channels.begin(), channels.end(), channel);
    if (found != channels.end()) {
        return uint32_t(found - channels.begin());
    }
    channels.emplace_back(channel);
    return uint32_t(channels.size() - 1);
}

bool RecordingBatch::Add(const RecordingEntry& entry) {
    const char kind = RecordingKindOf(entry.fileName);
    const bool hourDigits = entry.hourFolder.size() == 10 &&
                            std::all_of(entry.hourFolder.begin(), entry.hourFolder.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
    // nameLength is a uint8_t, so longer names are refused rather than cut; the hour folder must
    // be ten digits because JoinedDigits checks nothing.
    if (kind == 0 || !hourDigits || entry.fileName.size() > std::numeric_limits<uint8_t>::max()) {
        return false;
    }
    PackedRecording row;
    row.start = StartStamp(entry.fileName);
    row.end = EndStamp(entry.fileName);
    row.twin = TwinOf(entry.fileName);
    row.kind = kind;
    row.hourFolder = JoinedDigits(entry.hourFolder, {{0, 10}});
    row.kilobytes = entry.kilobytes;
    // Taken before the append, so NameOf reads the name from this offset.
    row.nameAt = names.size();
    row.nameLength = uint8_t(entry.fileName.size());
    row.channel = ChannelNumber(entry.channel);
    names += entry.fileName;
    rows.push_back(row);
    return true;
}

bool RecordingBatch::Add(const RecordingRow& row) {
    return Add(
        RecordingEntry{row.fileName, row.channel, row.hourFolder, KilobytesOf(row.sizeText)});
}

RecordingRow RecordingBatch::Unpack(const PackedRecording& row) const {
    return UnpackRecording(row, NameOf(row), channels[row.channel]);
}

void RecordingBatch::Clear() {
    rows.clear();
    names.clear();
    channels.clear();
}

RecordingRow UnpackRecording(const PackedRecording& row, std::string_view fileName,
                             std::string_view channel) {
    char folder[24];
    // Restores the leading zeros lost when the folder was stored as a number; 24 characters hold
    // any uint64's 20 digits.
    std::snprintf(folder, sizeof folder, "%010llu",
                  static_cast<unsigned long long>(row.hourFolder));
    RecordingRow unpacked;
    unpacked.fileName = std::string(fileName);
    unpacked.title = unpacked.fileName.substr(0, kRecordingTitleLength);
    unpacked.channel = std::string(channel);
    unpacked.kind = row.kind;
    unpacked.sizeText = SizeText(row.kilobytes);
    unpacked.hourFolder = folder;
    return unpacked;
}

std::string SizeText(int64_t kilobytes) {
    // A negative size, from an unreadable file, gives empty text.
    return kilobytes < 0 ? std::string() : GroupThousands(uint64_t(kilobytes)) + "KB";
}

}  // namespace dvr
