/*
 * Validates numeric settings values: each value must pass a whole-number parse and a per-key rule,
 * or the key's default is used instead. Both ReadNumber overloads pass the value they find to
 * Checked. Checked returns the default silently for a missing key and records a "[section]
 * key=value -> used" line in replaced for a value that is present but unusable. The Is rules are
 * plain range or step tests that callers pass in as NumberRule pointers. ReadAlarmDelay adds one
 * special case ahead of the normal check.
 */
#include "dvr/core/setting_number.h"

#include <algorithm>
#include <climits>

namespace dvr {

namespace {
// The schedule keys and exit-time keys share this sentinel, so each of their rules accepts it
// alongside its own range.
constexpr int kNone = 100;  // "not set" in the schedule and exit-time keys
// A replaced value is quoted in the log up to this length.
constexpr std::size_t kMaxQuotedBytes = 64;
// What the delay list of older settings programs wrote for "no delay".
constexpr std::string_view kOldNoDelayWord = "\xEC\x82\xAC\xEC\x9A\xA9\xEC\x95\x88\xED\x95\xA8";

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}
// The range is tested before the step. With step 5 over 5 to 60, 25 passes, 27 fails the modulus
// and 65 fails the range.
bool StepOf(int value, int step, int low, int high) {
    return InRange(value, low, high) && value % step == 0;
}

std::string Replaced(const std::string& section, const std::string& key, std::string held,
                     int used) {
    if (held.size() > kMaxQuotedBytes) {
        // A value of at most 64 bytes is quoted unchanged. A longer one is cut to that length and
        // marked with "...".
        held = platform::TruncateUtf8(held, kMaxQuotedBytes) + "...";
    }
    return "[" + section + "] " + key + "=" + held + " -> " + std::to_string(used);
}

int Checked(const std::optional<std::string>& held, const std::string& section,
            const std::string& key, int defaultValue, NumberRule rule,
            std::vector<std::string>* replaced) {
    if (!held) {
        return defaultValue;
    }
    // A value that is not a whole number and one that breaks the rule take the same path. With
    // rule IsSwitch and default 0, both "2" and "x" return 0 and are both reported.
    const std::optional<int> value = WholeNumber(*held);
    if (value && rule(*value)) {
        return *value;
    }
    if (replaced != nullptr) {
        replaced->push_back(Replaced(section, key, *held, defaultValue));
    }
    return defaultValue;
}
}  // namespace

bool AnyWholeNumber(int) {
    return true;
}
bool IsSwitch(int value) {
    return value == 0 || value == 1;
}
bool IsResolution(int value) {
    return value == 1 || value == 2;
}
bool IsPictureX(int value) {
    return InRange(value, 0, 320);
}
bool IsPictureY(int value) {
    return InRange(value, 0, 240);
}
bool IsScheduleFunction(int value) {
    return value == kNone || InRange(value, 0, 2);
}
bool IsScheduleHour(int value) {
    return value == kNone || InRange(value, 0, 24);
}
bool IsExitHour(int value) {
    return value == kNone || InRange(value, 0, 23);
}
bool IsExitMinute(int value) {
    return value == kNone || InRange(value, 0, 59);
}
bool IsRotationSeconds(int value) {
    return StepOf(value, 5, 5, 60);
}
bool IsWebViewerCount(int value) {
    return InRange(value, 0, 3);
}
bool IsWebTimeLimit(int value) {
    return StepOf(value, 10, 0, 60);
}
bool IsAlertInterval(int value) {
    return InRange(value, 1, 30);
}
bool IsAlertHoldOff(int value) {
    return InRange(value, 0, 24 * 60 * 60);
}
bool IsAlarmDelay(int value) {
    return StepOf(value, 10, 0, 60);
}
bool IsSoundIncluding(int value) {
    return value == 1 || value == 2;
}

int ReadNumber(const platform::ProfileFile& file, const std::string& section,
               const std::string& key, int defaultValue, NumberRule rule,
               std::vector<std::string>* replaced) {
    return Checked(file.Find(section, key), section, key, defaultValue, rule, replaced);
}

int ReadNumber(const platform::ProfileSnapshot& file, const std::string& section,
               const std::string& key, int defaultValue, NumberRule rule,
               std::vector<std::string>* replaced) {
    return Checked(file.Find(section, key), section, key, defaultValue, rule, replaced);
}

std::string ReplacedSetting(const platform::ProfileSnapshot& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue, int used) {
    // The report quotes the file's raw text, or defaultValue when the key is missing. This lets a
    // caller such as ReadBounded report a value that parsed fine but was clamped.
    return Replaced(section, key, file.Find(section, key).value_or(defaultValue), used);
}

int ReadAlarmDelay(const platform::ProfileSnapshot& file, std::vector<std::string>* replaced) {
    // The old word is matched exactly before any numeric check, so it returns 0 without reaching
    // Checked and leaves no report. A missing key compares unequal and goes on to ReadNumber.
    if (file.Find("ALARMDELAY", "GAP") == kOldNoDelayWord) {
        return 0;
    }
    return ReadNumber(file, "ALARMDELAY", "GAP", 0, IsAlarmDelay, replaced);
}

}  // namespace dvr
