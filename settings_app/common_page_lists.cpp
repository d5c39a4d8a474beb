/*
 * Maps the common page's list positions to the values stored in the settings file and back, builds
 * the translated confirmation texts, and lists the alarm sound files. The repetition list is
 * backed by a table of sixteen length codes, and any position outside it stands for the continuous
 * entry. The delay list is the position times ten seconds. ReadCommonPage turns stored values into
 * positions, and SettingsEditor writes positions back through RepeatEntryValue and
 * AlertDelaySeconds.
 */
#include "settings_app/common_page_lists.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "dvr/core/setting_number.h"
#include "platform/strings.h"
#include "settings_app/string_ids.h"

namespace trendlomark {

namespace {
// Each code is two digits and a unit letter. RepeatConfirmation reads the third character as the
// unit and the leading digits as the number.
constexpr const char* kRepeatLengths[kRepeatContinuous] = {"05s", "10s", "15s", "20s", "30s", "40s",
                                                           "50s", "55s", "01m", "05m", "10m", "20m",
                                                           "30m", "40m", "50m", "60m"};
constexpr int kAlertDelayStep = 10;   // seconds from one delay entry to the next
constexpr int kSoundNotIncluded = 2;  // SOUND_INCLUDING: the sound does not wait for the delay

// The text is cut at 511 characters; the format must take a string, an int and a string in that
// order.
std::string Formatted(const char* format, const std::string& a, int number, const std::string& b) {
    char text[512];
    std::snprintf(text, sizeof(text), format, a.c_str(), number, b.c_str());
    return text;
}

// Case-insensitive, so "ALARM.WAV" counts, and so does a name that is just ".wav".
bool EndsWithWav(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string ending = name.substr(name.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".wav";
}
}  // namespace

// Any index outside 0-15, negative ones included, gives the continuous text.
std::string RepeatEntryText(int index) {
    if (index >= 0 && index < kRepeatContinuous) {
        return kRepeatLengths[index];
    }
    return platform::Strings::Get(IDS_CONTINUES);
}

std::string RepeatEntryValue(int index) {
    if (index >= 0 && index < kRepeatContinuous) {
        return kRepeatLengths[index];
    }
    return kRepeatContinuousValue;
}

// Exact, case-sensitive match: "5s", "99999" and the default "0" all choose entry 16.
int RepeatEntryFor(const std::string& stored) {
    for (int i = 0; i < kRepeatContinuous; ++i) {
        if (stored == kRepeatLengths[i]) {
            return i;
        }
    }
    return kRepeatContinuous;
}

// Index 3 gives 30 seconds; index 0 and any out-of-range index give 0.
int AlertDelaySeconds(int index) {
    return index >= 1 && index < kAlertDelayEntries ? index * kAlertDelayStep : 0;
}

std::string AlertDelayEntryText(int index) {
    if (index >= 1 && index < kAlertDelayEntries) {
        return std::to_string(AlertDelaySeconds(index));
    }
    return platform::Strings::Get(IDS_FORM_NO_DELAY);
}

CommonPageValues ReadCommonPage(const platform::ProfileFile& settings,
                                std::vector<std::string>* replaced) {
    const platform::ProfileSnapshot file(settings);
    CommonPageValues values;
    const std::string dir = file.GetString("SIRENDIR", "DIR", "0", 200);
    // The read's default and a stored "0" both mean no alarm path, leaving alarmPath empty.
    if (dir != "0") {
        values.alarmPath = dir;
    }
    values.repeatEntry = RepeatEntryFor(file.GetString("SOUNDREPEAT", "REPEAT", "0", 6));
    // The stored GAP counts minutes from 1 and the list counts from 0, so the default 1 chooses
    // entry 0.
    values.intervalEntry =
        dvr::ReadNumber(file, "SMSGAP", "GAP", 1, dvr::IsAlertInterval, replaced) - 1;
    // Seconds divided by ten: a stored 40 chooses entry 4.
    values.alertDelayEntry = dvr::ReadAlarmDelay(file, replaced) / kAlertDelayStep;
    const int soundIncluding = dvr::ReadNumber(file, "ALARMDELAY", "SOUND_INCLUDING",
                                               kSoundNotIncluded, dvr::IsSoundIncluding, replaced);
    // Shown ticked only when a delay is set and SOUND_INCLUDING is anything but 2; with no delay
    // it is cleared whatever is stored.
    values.alertIncluded = values.alertDelayEntry != 0 && soundIncluding != kSoundNotIncluded;
    return values;
}

std::string RepeatConfirmation(int index) {
    const std::string title = platform::Strings::Get(IDS_ALARM_TIME);
    if (index < 0 || index >= kRepeatContinuous) {
        return title + " : " + RepeatEntryText(kRepeatContinuous);
    }
    const std::string text = kRepeatLengths[index];
    // For "05s", std::stoi reads 5 and the unit is seconds; "01m" gives 1 with the minute text.
    const int unit = text[2] == 's' ? IDS_SECOND : IDS_MINUTE;
    return Formatted("%s : %d %s", title, std::stoi(text), platform::Strings::Get(unit));
}

std::string IntervalConfirmation(int index) {
    // Index 0 shows 1 minute, matching the GAP of index + 1 that SetIntervalEntry writes.
    return Formatted("%s : %d %s", platform::Strings::Get(IDS_SMS_INTERVAL), index + 1,
                     platform::Strings::Get(IDS_MINUTE));
}

std::string AlertDelayWarning(int index) {
    return Formatted("%s %d %s", platform::Strings::Get(IDS_ALERT_DELAY_WARNING),
                     AlertDelaySeconds(index), platform::Strings::Get(IDS_SECONDS_CLOSE));
}

std::string FileNameOf(const std::string& path) {
    // A path with no separator is returned whole; a trailing separator gives an empty name.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<std::string> ListAlarmSounds(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code typeError;
        // An entry whose type cannot be read counts as not a directory.
        if (!entry.is_directory(typeError) && EndsWithWav(name)) {
            names.push_back(name);
        }
    }
    // Byte-wise order, so upper-case names sort before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace trendlomark
