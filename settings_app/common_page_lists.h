// The lists of the form's common page and how the stored values choose their entries: the
// alarm repetition, the message-alert interval and the alert delay. Entries are chosen by their
// place in the list, never by their text, so every language's list writes the same values.
#pragma once

#include <string>
#include <vector>

#include "platform/profile_file.h"

namespace trendlomark {

// Repetition: 16 lengths, then the continuous entry, written as "99999".
constexpr int kRepeatEntries = 17;
constexpr int kRepeatContinuous = 16;
constexpr const char* kRepeatContinuousValue = "99999";
// The text of entry index (0-15 as stored, "05s" .. "60m"; 16 the translated "Continues").
std::string RepeatEntryText(int index);
// What the entry writes as SOUNDREPEAT REPEAT.
std::string RepeatEntryValue(int index);
// The entry a stored value chooses: its own entry for "05s" .. "60m", else the continuous one.
int RepeatEntryFor(const std::string& stored);

// Message-alert interval: "1" .. "30" minutes.
constexpr int kIntervalEntries = 30;

// Alert delay: none, then 10 .. 60 seconds.
constexpr int kAlertDelayEntries = 7;
int AlertDelaySeconds(int index);  // 0 for none
std::string AlertDelayEntryText(int index);

// What the common page shows when it opens, read from the settings file. A value the lists never
// write chooses the key's default entry (an interval of 1 minute, no delay, the sound not held
// back) and is noted in `replaced` when given; a repetition of another form chooses the
// continuous entry.
struct CommonPageValues {
    std::string alarmPath;  // empty when none was chosen
    int repeatEntry = kRepeatContinuous;
    int intervalEntry = 0;
    int alertDelayEntry = 0;
    bool alertIncluded = false;
};
CommonPageValues ReadCommonPage(const platform::ProfileFile& file,
                                std::vector<std::string>* replaced = nullptr);

// The confirmations shown after a choice.
std::string RepeatConfirmation(int index);
std::string IntervalConfirmation(int index);
std::string AlertDelayWarning(int index);

// The part of a path after its last separator ('/' or '\').
std::string FileNameOf(const std::string& path);

// Names (no folder) of the ".wav" files in folder, sorted; directories are left out.
std::vector<std::string> ListAlarmSounds(const std::string& folder);

}  // namespace trendlomark
