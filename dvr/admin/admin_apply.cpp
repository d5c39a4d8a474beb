/*
 * Works out, without touching any window, file or registry, what applying the administration sheet
 * must do. Each Plan step compares an edited value with the live one and, on a difference, updates
 * the plan's copy of the live values and appends the settings writes, log lines, label texts and
 * registry writes it needs. A Planner collects these in one AdminPlan; PlanSheetOk runs the steps
 * in a fixed order and PlanFrameRates handles the per-channel rates separately. Later steps see
 * the live values as earlier steps left them.
 */
#include "dvr/admin/admin_apply.h"

#include <cstdio>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// Indexed by channel number, which starts at 1, so slot 0 holds no control.
constexpr int kNameLabels[kSlots] = {0, IDC_NAME_LABEL1, IDC_NAME_LABEL2, IDC_NAME_LABEL3,
                                     IDC_NAME_LABEL4};

std::string Text(int id) {
    return platform::Strings::Get(id);
}

std::string Colon(int id, const std::string& value) {
    return Text(id) + ":" + value;
}

// Hour 7 and minute 5 give "07:05".
std::string ClockText(int hour, int minute) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d", hour, minute);
    return text;
}

// Channel 3 gives section "CH3".
std::string ChannelSection(int ch) {
    return "CH" + std::to_string(ch);
}

// Collects the plan step by step.
class Planner {
public:
    // The plan starts from a copy of the live values, which the steps then update in place.
    explicit Planner(const AdminValues& live) { plan_.live = live; }

    AdminValues& Live() { return plan_.live; }
    void Write(const std::string& section, const std::string& key, const std::string& value) {
        plan_.settings.push_back({section, key, value});
    }
    // Numbers are written as decimal text, so 20 becomes "20".
    void Write(const std::string& section, const std::string& key, int value) {
        Write(section, key, std::to_string(value));
    }
    void Log(int kind, int channel, const std::string& text) {
        plan_.log.push_back({kind, channel, text});
    }
    void Label(int id, const std::string& text) { plan_.labels.push_back({id, text}); }
    AdminPlan& Plan() { return plan_; }

private:
    AdminPlan plan_;
};

void PlanWeb(Planner& p, const AdminValues& edits) {
    AdminValues& live = p.Live();
    if (edits.maxWebClients != live.maxWebClients) {
        live.maxWebClients = edits.maxWebClients;
        p.Write("CONNECT", "CONNECTNUMBER", edits.maxWebClients);
        p.Log(kEventConnect, 0, Colon(IDS_WEB_USERS_CHANGE, std::to_string(edits.maxWebClients)));
    }
    if (edits.webTimeLimit != live.webTimeLimit) {
        live.webTimeLimit = edits.webTimeLimit;
        p.Write("WEBTIME", "TIME", edits.webTimeLimit);
        p.Log(kEventConnect, 0, Colon(IDS_WEB_TIME_CHANGE, WebTimeText(edits.webTimeLimit)));
    }
}

// The exit hour and minute are set together or not at all; the label follows.
void PlanExitTime(Planner& p, AdminValues& edits) {
    // Both blocks run in one call, and the first may change edits.exitMinute, which the second
    // then compares.
    AdminValues& live = p.Live();
    // With live 18:30 and edits 19:30, this writes CloseHour 19, logs the set and labels "19:30";
    // the minute block then sees no change.
    if (edits.exitHour != live.exitHour) {
        live.exitHour = edits.exitHour;
        std::string shown;
        if (edits.exitHour != kNoExitTime && edits.exitMinute != kNoExitTime) {
            p.Write("OPTION", "CloseHour", edits.exitHour);
            p.Log(kEventSystem, 0, Text(IDS_EXIT_TIME_SET));
            shown = ClockText(edits.exitHour, edits.exitMinute);
        } else {
            // Clearing the hour writes CloseMin and also marks the edited minute unset, so the
            // minute block below also sees a change whenever the live minute was set.
            p.Write("OPTION", "CloseMin", kNoExitTime);
            edits.exitMinute = kNoExitTime;
            p.Log(kEventSystem, 0, Text(IDS_EXIT_TIME_RELEASED));
        }
        p.Label(IDC_EXIT_TIME_LABEL, shown);
    }
    if (edits.exitMinute != live.exitMinute) {
        live.exitMinute = edits.exitMinute;
        p.Write("OPTION", "CloseMin", edits.exitMinute);
        std::string shown;
        // With either half unset the label is blanked and the hour is cleared in both file and
        // live values.
        if (edits.exitHour == kNoExitTime || edits.exitMinute == kNoExitTime) {
            p.Write("OPTION", "CloseHour", kNoExitTime);
            live.exitHour = kNoExitTime;
        } else {
            shown = ClockText(edits.exitHour, edits.exitMinute);
        }
        p.Label(IDC_EXIT_TIME_LABEL, shown);
    }
}

void PlanTimes(Planner& p, const AdminValues& edits) {
    AdminValues& live = p.Live();
    if (edits.fileHours != live.fileHours) {
        live.fileHours = edits.fileHours;
        p.Write("OPTION", "FileTime", edits.fileHours);
        p.Log(kEventFileCreation, 0,
              Colon(IDS_FILE_LENGTH_CHANGE, std::to_string(edits.fileHours)));
    }
    if (edits.rotationSeconds != live.rotationSeconds) {
        live.rotationSeconds = edits.rotationSeconds;
        p.Write("OPTION", "RotationTime", edits.rotationSeconds);
        p.Log(kEventSystem, 0,
              Colon(IDS_ROTATION_INTERVALS, std::to_string(edits.rotationSeconds)));
    }
}

void PlanRoots(Planner& p, const AdminValues& edits) {
    AdminValues& live = p.Live();
    if (edits.backupOn != live.backupOn) {
        live.backupOn = edits.backupOn;
        p.Write("OPTION", "BACKUPUSE", edits.backupOn ? "1" : "0");
        p.Log(kEventSystem, 0, Text(edits.backupOn ? IDS_BACKUP_USE : IDS_BACKUP_NOT_USED));
    }
    // Takes a member pointer so the same compare, log and record steps serve both roots; the
    // backup root is planned before the record root.
    const auto root = [&](RootKind kind, std::string AdminValues::*member, int textId) {
        // Texts that differ only in "." parts or trailing separators count as unchanged, so
        // nothing is written.
        if (SameRootText(edits.*member, live.*member)) {
            return;
        }
        live.*member = edits.*member;
        p.Log(kEventSystem, 0, Text(textId));
        p.Plan().registry.push_back({kind, edits.*member});
        // Listed after the registry entry, so the root is checked and created only once its new
        // value is recorded.
        p.Plan().checkRoots.push_back(kind);
    };
    root(RootKind::Backup, &AdminValues::backupRoot, IDS_BACKUP_ROOT_CHANGE);
    root(RootKind::Record, &AdminValues::recordRoot, IDS_RECORD_ROOT_CHANGE);
}

void PlanChannels(Planner& p, const AdminValues& edits) {
    AdminValues& live = p.Live();
    // Channels run from 1 to kChannels, matching the CH<n> sections and kNameLabels.
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (edits.timeStamp[ch] != live.timeStamp[ch]) {
            live.timeStamp[ch] = edits.timeStamp[ch];
            p.Write(ChannelSection(ch), "TIMESHOW", edits.timeStamp[ch]);
            p.Log(kEventSystem, ch,
                  Text(edits.timeStamp[ch] == 1 ? IDS_TIME_STAMP_ON : IDS_TIME_STAMP_OFF));
        }
        // An empty name never gets this far (the page keeps the last valid names); it is
        // written whatever the camera does, so the file always holds what the window shows.
        if (!edits.name[ch].empty() && edits.name[ch] != live.name[ch]) {
            live.name[ch] = edits.name[ch];
            p.Write(ChannelSection(ch), "NAME", edits.name[ch]);
            p.Log(kEventSystem, ch, Colon(IDS_CHANNEL_NAME_CHANGE, edits.name[ch]));
            p.Label(kNameLabels[ch], edits.name[ch]);
        }
    }
}

void PlanDiskLimits(Planner& p, const AdminValues& edits) {
    AdminValues& live = p.Live();
    if (edits.recordLimitGb != live.recordLimitGb) {
        live.recordLimitGb = edits.recordLimitGb;
        p.Write("HDDSET", "HDD", edits.recordLimitGb);
        // Only the record limit moves the disk gauge; the backup limit does not.
        p.Plan().updateDiskGauge = true;
        p.Log(kEventSystem, 0,
              Colon(IDS_FREE_SPACE_CHANGE, std::to_string(edits.recordLimitGb) + "GB"));
    }
    if (edits.backupLimitGb != live.backupLimitGb) {
        live.backupLimitGb = edits.backupLimitGb;
        p.Write("HDDSET", "BACKUPHDD", edits.backupLimitGb);
        p.Log(kEventSystem, 0,
              Colon(IDS_BACKUP_LIMIT_CHANGE, std::to_string(edits.backupLimitGb) + "GB"));
    }
    if (edits.autoDelete != live.autoDelete) {
        live.autoDelete = edits.autoDelete;
        p.Write("OPTION", "AUTO", edits.autoDelete);
        p.Log(kEventSystem, 0,
              Text(edits.autoDelete != 0 ? IDS_AUTO_DELETE_ON : IDS_AUTO_DELETE_OFF));
    }
    if (edits.autoDeleteBackup != live.autoDeleteBackup) {
        live.autoDeleteBackup = edits.autoDeleteBackup;
        p.Write("OPTION", "AUTOBACKUP", edits.autoDeleteBackup);
        p.Log(kEventSystem, 0,
              Text(edits.autoDeleteBackup != 0 ? IDS_AUTO_DELETE_BACKUP_ON
                                               : IDS_AUTO_DELETE_BACKUP_OFF));
    }
}

std::filesystem::path RootPath(const std::string& root) {
    // lexically_normal turns "a/./b/../c/" into "a/c/", whose filename is empty.
    std::filesystem::path path = std::filesystem::path(root).lexically_normal();
    // The root "/" has no relative path and is kept whole instead of being cut to its parent.
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();  // "a/b/" is "a/b"
    }
    return path;
}

}  // namespace

std::string WebTimeText(int minutes) {
    switch (minutes) {
        case 0:
            return Text(IDS_WEB_CONTINUATION);
        case 10:
            return Text(IDS_WEB_10MIN);
        case 20:
        case 30:
        case 40:
        case 50:
        case 60:
            // Relies on the ids for 20 to 60 minutes being consecutive: 20 gives IDS_WEB_20MIN and
            // 60 gives IDS_WEB_20MIN + 4.
            return Text(IDS_WEB_20MIN + minutes / 10 - 2);
        default:
            // Values the list does not offer log an empty text instead of failing.
            return {};
    }
}

bool SameRootText(const std::string& a, const std::string& b) {
    return RootPath(a) == RootPath(b);
}

// Takes edits by value because the exit-time step may change its minute.
AdminPlan PlanSheetOk(const AdminValues& live, AdminValues edits) {
    Planner p(live);
    PlanWeb(p, edits);
    PlanExitTime(p, edits);
    PlanTimes(p, edits);
    PlanRoots(p, edits);
    PlanChannels(p, edits);
    PlanDiskLimits(p, edits);
    // Moves the finished plan out of the local Planner.
    return std::move(p.Plan());
}

AdminPlan PlanFrameRates(const AdminValues& live, const AdminValues& edits) {
    Planner p(live);
    for (int ch = 1; ch <= kChannels; ++ch) {
        const std::string section = ChannelSection(ch);
        // Per channel the display rate is planned before the record rate; its entry is marked
        // display = true.
        if (edits.displayRate[ch] != live.displayRate[ch]) {
            p.Live().displayRate[ch] = edits.displayRate[ch];
            p.Write(section, "PREVIEW_RATE", edits.displayRate[ch]);
            p.Plan().rates.push_back({ch, true, edits.displayRate[ch]});
            p.Log(kEventSpeed, ch,
                  Colon(IDS_DISPLAY_RATE_CHANGE, std::to_string(edits.displayRate[ch])));
        }
        // The record rate's entry is marked display = false and written under FRAME_RATE.
        if (edits.recordRate[ch] != live.recordRate[ch]) {
            p.Live().recordRate[ch] = edits.recordRate[ch];
            p.Write(section, "FRAME_RATE", edits.recordRate[ch]);
            p.Plan().rates.push_back({ch, false, edits.recordRate[ch]});
            p.Log(kEventSpeed, ch,
                  Colon(IDS_RECORD_RATE_CHANGE, std::to_string(edits.recordRate[ch])));
        }
    }
    return std::move(p.Plan());
}

}  // namespace dvr
