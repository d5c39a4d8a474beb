// What the administration sheet's OK puts in force, worked out without a window: from the live
// values and the edit copies, the new live values and, for every value that changed, the
// settings-file writes, the registry writes, the day-log lines and the main window's label
// texts. The frame rates follow when the sheet has gone (PlanFrameRates).
//
// The order of the steps is fixed: web viewers, web time, exit hour, exit minute, file length,
// rotation, backup switch, backup root, record root, per channel the time stamp and the name,
// the free-space limits and the automatic deletion.
#pragma once

#include <string>
#include <vector>

#include "dvr/admin/admin_values.h"

namespace dvr {

struct SettingWrite {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const SettingWrite&) const = default;
};

enum class RootKind { Record, Backup };

// DATA of "Software\KeldoReriZov\Path" (record) or "...\BackupPath" (backup).
struct RootWrite {
    RootKind root;
    std::string value;
    bool operator==(const RootWrite&) const = default;
};

struct AdminLogLine {
    int kind;
    int channel;
    std::string text;
    bool operator==(const AdminLogLine&) const = default;
};

// A label of the main window that is hidden, given the text and shown again.
struct LabelText {
    int controlId;
    std::string text;
    bool operator==(const LabelText&) const = default;
};

struct RateChange {
    int channel;
    bool display;  // the display rate (the capture restarts), else the record rate
    int rate;
    bool operator==(const RateChange&) const = default;
};

struct AdminPlan {
    AdminValues live;  // the live values afterwards
    std::vector<SettingWrite> settings;
    std::vector<RootWrite> registry;
    std::vector<AdminLogLine> log;
    std::vector<LabelText> labels;  // the exit-time label is white
    bool updateDiskGauge = false;
    std::vector<RootKind> checkRoots;  // checked and created after their registry write
    std::vector<RateChange> rates;     // PlanFrameRates only
};

// The sheet's OK. The frame rates are left to PlanFrameRates.
AdminPlan PlanSheetOk(const AdminValues& live, AdminValues edits);

// The frame rates, applied once the sheet has closed after OK.
AdminPlan PlanFrameRates(const AdminValues& live, const AdminValues& edits);

// The log text of a web time limit: "continuation" for 0, "10min" ... "1hour"; empty for a
// value no list offers.
std::string WebTimeText(int minutes);

// Two roots name the same place once "." and ".." and repeated or trailing separators are
// taken out (no file system is asked).
bool SameRootText(const std::string& a, const std::string& b);

}  // namespace dvr
