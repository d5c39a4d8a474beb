// Numbers in the settings files, as NORVI and Trendlomark read them. The programs write every
// number with "%d", and each key's value keeps a rule: what the pages and dialogs offer. A value
// that is not a whole number, or that its key's rule does not allow, is never taken for a number
// near it ("7x" is not 7, "" is not 0): the key's default is used instead, and the value is named
// so that the program can log it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_file.h"
#include "platform/whole_number.h"

namespace dvr {

// A whole number as the programs write it ("%d"), in the value the profile layer hands over
// (blanks around it already trimmed, one pair of outer quotes removed).
using platform::WholeNumber;

// The values a key may hold; one function for each kind of key.
using NumberRule = bool (*)(int value);

bool AnyWholeNumber(int value);      // bounded afterwards by what it applies to
bool IsSwitch(int value);            // 0 off, 1 on
bool IsResolution(int value);        // 1 (320x240), 2 (640x480)
bool IsPictureX(int value);          // a motion-area corner, 0-320
bool IsPictureY(int value);          // 0-240
bool IsScheduleFunction(int value);  // 0 motion, 1 recording, 2 both; 100 none
bool IsScheduleHour(int value);      // 0-24; 100 none
bool IsExitHour(int value);          // 0-23; 100 none
bool IsExitMinute(int value);        // 0-59; 100 none
bool IsRotationSeconds(int value);   // 5, 10, ... 60
bool IsWebViewerCount(int value);    // 0-3
bool IsWebTimeLimit(int value);      // 0 (no limit), 10, 20, ... 60 minutes
bool IsAlertInterval(int value);     // 1-30 minutes between message alerts
bool IsAlertHoldOff(int value);      // 0-86400 seconds
bool IsAlarmDelay(int value);        // 0 (none), 10, 20, ... 60 seconds
bool IsSoundIncluding(int value);    // 1 the sound waits out the alarm delay too, 2 it does not

// The one checked reader of a numeric key: its value when the file holds a whole number that
// `rule` allows, else `defaultValue`. A missing key gives the default quietly; a value held but
// not used is noted in `replaced` (when given) as ReplacedSetting names it. The whole value is
// judged, never a buffer's cut of it: every value a rule allows is short, and a long one cut
// short would read as another number.
int ReadNumber(const platform::ProfileSnapshot& file, const std::string& section,
               const std::string& key, int defaultValue, NumberRule rule,
               std::vector<std::string>* replaced);
// The same for one key read straight from the file.
int ReadNumber(const platform::ProfileFile& file, const std::string& section,
               const std::string& key, int defaultValue, NumberRule rule,
               std::vector<std::string>* replaced);

// How a replaced setting is reported: "[SECTION] KEY=value -> used", the value as the file
// holds it (defaultValue when the key is missing); a very long value is cut.
std::string ReplacedSetting(const platform::ProfileSnapshot& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue, int used);

// [ALARMDELAY] GAP in seconds, 0 for none: NORVI's alarm and Trendlomark's delay list read it
// alike. Older programs wrote a word for "none"; it reads as 0 and is not reported.
int ReadAlarmDelay(const platform::ProfileSnapshot& file, std::vector<std::string>* replaced);

}  // namespace dvr
