/*
 * Checks and builds recording names, paths and search bounds: RecordingKindOf matches a name
 * character by character against kTimesLayout, then checks the kind letter and the optional "-N"
 * before the extension. RecordingPath joins root, hour folder, channel and name; GroupThousands
 * and FormatFileSize make the size column. DefaultSearchHours, DateText and MakeSearchKeys turn
 * the player's date and hour fields into the YYYYMMDDHH numbers the walk compares hour folders
 * against.
 */
#include "dvr/playback/recording_search.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

bool AllDigits(std::string_view text, size_t from, size_t count) {
    // Bounds first, so a short text is false instead of read past its end.
    if (from + count > text.size()) {
        return false;
    }
    return std::all_of(text.begin() + long(from), text.begin() + long(from + count),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The 36 characters of a name's times: start "YYYY-MM-DD HHhMMmSSs", "-", end "MM-DD HHhMMmSSs"
// ('9' stands for a digit).
constexpr char kTimesLayout[] = "9999-99-99 99h99m99s-99-99 99h99m99s";
// Ties the layout's length to the kind letter's position: 36 characters, kind at index 36.
static_assert(sizeof(kTimesLayout) - 1 == kRecordingKindIndex);

bool EndsWithNoCase(std::string_view text, const char* tail) {
    const size_t n = std::strlen(tail);
    // Compared without regard to case, so the extension matches in either letter case.
    return text.size() >= n && strncasecmp(text.data() + text.size() - n, tail, n) == 0;
}

std::string WithSlash(const std::string& path) {
    // Adds '/' only when missing: "/rec" and "/rec/" both give "/rec/", and an empty root gives
    // "/".
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

}  // namespace

std::string RecordingPath(const std::string& root, const RecordingRow& row) {
    return WithSlash(root) + row.hourFolder + "/" + row.channel + "/" + row.fileName;
}

char RecordingKindOf(std::string_view fileName) {
    // At least 37 characters, so index 36 below can be read.
    if (fileName.size() < kRecordingTitleLength || !EndsWithNoCase(fileName, kFinalExtension)) {
        return 0;
    }
    for (size_t i = 0; i < kRecordingKindIndex; ++i) {
        const char want = kTimesLayout[i];
        const char have = fileName[i];
        // '9' in the layout takes any digit; every other character must match exactly.
        if (want == '9' ? !std::isdigit(static_cast<unsigned char>(have)) : have != want) {
            return 0;
        }
    }
    const char kind = fileName[kRecordingKindIndex];
    if (kind != kContinuousKind && kind != kMotionKind) {
        return 0;
    }
    // What stands between the kind letter and the extension: nothing, or "-" and a number.
    const size_t tailStart = kRecordingTitleLength;
    const size_t tailEnd = fileName.size() - std::strlen(kFinalExtension);
    // No tail: the kind letter stands right before the extension.
    if (tailEnd == tailStart) {
        return kind;
    }
    // "-" and at least one digit: "-12" passes, while "-" alone or "-x" is refused.
    if (tailEnd > tailStart + 1 && fileName[tailStart] == '-' &&
        AllDigits(fileName, tailStart + 1, tailEnd - tailStart - 1)) {
        return kind;
    }
    return 0;
}

std::string GroupThousands(uint64_t number) {
    std::string digits = std::to_string(number);
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma wherever a multiple of three digits remains: 1234567 has 7 digits, so commas go
        // before indices 1 and 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string FormatFileSize(const std::string& path) {
    struct stat info {};
    // A file that exists but cannot be read gets empty text, as a missing one does.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(path.c_str(), R_OK) != 0) {
        return {};
    }
    // Division rounds down, so 1023 bytes shows "0KB".
    return GroupThousands(uint64_t(info.st_size) / 1024) + "KB";
}

HourRange DefaultSearchHours(int currentHour) {
    // Hour 0 gives 0..0, 1 gives 1..1, 2 gives 1..2 and 15 gives 13..15.
    if (currentHour == 0) {
        return {0, 0};
    }
    if (currentHour <= 2) {
        return {1, currentHour};
    }
    return {currentHour - 2, currentHour};
}

std::string DateText(int year, int month, int day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::optional<SearchKeys> MakeSearchKeys(const std::string& fromDate, int fromHour,
                                         const std::string& toDate, int toHour) {
    // A later start hour on the same date is refused before the dates are parsed.
    if (fromHour > toHour && fromDate == toDate) {
        return std::nullopt;
    }
    const auto dateKey = [](const std::string& date) -> int64_t {
        if (date.size() != 10 || date[4] != '-' || date[7] != '-' || !AllDigits(date, 0, 4) ||
            !AllDigits(date, 5, 2) || !AllDigits(date, 8, 2)) {
            return -1;
        }
        // The digits joined: "2026-12-09" gives 20261209.
        return std::stoll(date.substr(0, 4) + date.substr(5, 2) + date.substr(8, 2));
    };
    const int64_t from = dateKey(fromDate);
    const int64_t to = dateKey(toDate);
    if (from < 0 || to < 0 || fromHour < 0 || fromHour > 23 || toHour < 0 || toHour > 23) {
        return std::nullopt;
    }
    // Times 100 plus the hour numbers like the hour folders: 20261209 and hour 5 give 2026120905.
    SearchKeys keys{from * 100 + fromHour, to * 100 + toHour};
    // Catches a start on a later date than the end.
    if (keys.from > keys.to) {
        return std::nullopt;
    }
    return keys;
}

}  // namespace dvr
