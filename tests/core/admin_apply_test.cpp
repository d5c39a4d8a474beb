// The administration sheet's OK as a table: live values and edits in, settings writes,
// registry writes, log lines and label texts out.
#include "dvr/admin/admin_apply.h"

#include <gtest/gtest.h>

#include <functional>

#include "dvr/core/control_ids.h"
#include "tests/support/test_support.h"

namespace {

using dvr::AdminLogLine;
using dvr::AdminPlan;
using dvr::AdminValues;
using dvr::LabelText;
using dvr::RootKind;
using dvr::RootWrite;
using dvr::SettingWrite;

// This is the baseline each case starts from. Channels 1 to kChannels are named CH1 to CH4, have
// their time stamp on, a display rate of 10 and a record rate of 5.
AdminValues Live() {
    AdminValues v;
    v.recordRoot = "/data/Media_Data";
    v.backupRoot = "/backup/Media_Data";
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        v.name[ch] = "CH" + std::to_string(ch);
        v.timeStamp[ch] = 1;
        v.displayRate[ch] = 10;
        v.recordRate[ch] = 5;
    }
    return v;
}

// Each case is one row of the table. live is applied to Live(), then edit to a copy of the result.
// The expected vectors are compared in order, so the order of writes, log lines and labels is part
// of the rule.
struct OkCase {
    const char* what;
    std::function<void(AdminValues&)> live;  // from Live()
    std::function<void(AdminValues&)> edit;  // from the live values
    std::vector<SettingWrite> settings;
    std::vector<RootWrite> registry;
    std::vector<AdminLogLine> log;
    std::vector<LabelText> labels;
    // This says whether the plan asks for the disk gauge to be updated; only the free-space row
    // sets it.
    bool gauge = false;
};

void Nothing(AdminValues&) {}

// Two rows expect nothing at all. "/data/./Media_Data/" is treated as the same root as
// "/data/Media_Data", and a display rate change waits for PlanFrameRates.
const std::vector<OkCase>& OkCases() {
    static const std::vector<OkCase> cases = {
        {"nothing changed", Nothing, Nothing, {}, {}, {}, {}},
        {"web viewers",
         Nothing,
         [](AdminValues& e) { e.maxWebClients = 3; },
         {{"CONNECT", "CONNECTNUMBER", "3"}},
         {},
         {{4, 0, "Changing the number of user:3"}},
         {}},
        {"web time of an hour",
         Nothing,
         [](AdminValues& e) { e.webTimeLimit = 60; },
         {{"WEBTIME", "TIME", "60"}},
         {},
         {{4, 0, "Available time change:1hour"}},
         {}},
        {"web time back to no limit",
         [](AdminValues& l) { l.webTimeLimit = 30; },
         [](AdminValues& e) { e.webTimeLimit = 0; },
         {{"WEBTIME", "TIME", "0"}},
         {},
         {{4, 0, "Available time change:continuation"}},
         {}},
        {"exit time set from none",
         Nothing,
         [](AdminValues& e) {
             // Starting from the baseline's exit fields, setting 5:30 writes the hour and then the
             // minute, logs one line with code 12, and sets the label to "05:30" twice.
             e.exitHour = 5;
             e.exitMinute = 30;
         },
         {{"OPTION", "CloseHour", "5"}, {"OPTION", "CloseMin", "30"}},
         {},
         {{12, 0, "End reservation time Settings"}},
         {{dvr::IDC_EXIT_TIME_LABEL, "05:30"}, {dvr::IDC_EXIT_TIME_LABEL, "05:30"}}},
        {"exit time released",
         [](AdminValues& l) {
             l.exitHour = 5;
             l.exitMinute = 30;
         },
         [](AdminValues& e) {
             // Setting both fields to 100 counts as a release. The table expects CloseMin twice,
             // then CloseHour, one release log line and the label emptied twice.
             e.exitHour = 100;
             e.exitMinute = 100;
         },
         {{"OPTION", "CloseMin", "100"},
          {"OPTION", "CloseMin", "100"},
          {"OPTION", "CloseHour", "100"}},
         {},
         {{12, 0, "Unlocking End reservation time"}},
         {{dvr::IDC_EXIT_TIME_LABEL, ""}, {dvr::IDC_EXIT_TIME_LABEL, ""}}},
        {"only the exit minute",
         [](AdminValues& l) {
             // When only the minute changes, there is one write and no log line, and the label
             // keeps the old hour, giving "23:55".
             l.exitHour = 23;
             l.exitMinute = 30;
         },
         [](AdminValues& e) { e.exitMinute = 55; },
         {{"OPTION", "CloseMin", "55"}},
         {},
         {},
         {{dvr::IDC_EXIT_TIME_LABEL, "23:55"}}},
        {"file length and rotation",
         Nothing,
         [](AdminValues& e) {
             // The file length is logged with code 10 and the rotation with code 12.
             e.fileHours = 12;
             e.rotationSeconds = 60;
         },
         {{"OPTION", "FileTime", "12"}, {"OPTION", "RotationTime", "60"}},
         {},
         {{10, 0, "Changing file creation intervals :12"},
          {12, 0, "Changing channel rotation intervals:60"}},
         {}},
        {"backup on, both roots moved: backup root first",
         Nothing,
         [](AdminValues& e) {
             // With backup on and both roots moved, the registry gets the backup root before the
             // record root. The log follows in that order after the backup-use line.
             e.backupOn = true;
             e.recordRoot = "/d2/Media_Data";
             e.backupRoot = "/b2/Media_Data";
         },
         {{"OPTION", "BACKUPUSE", "1"}},
         {{RootKind::Backup, "/b2/Media_Data"}, {RootKind::Record, "/d2/Media_Data"}},
         {{12, 0, "Backup directory use"},
          {12, 0, "Backup directory change"},
          {12, 0, "Default directory change"}},
         {}},
        {"backup off",
         [](AdminValues& l) { l.backupOn = true; },
         [](AdminValues& e) { e.backupOn = false; },
         {{"OPTION", "BACKUPUSE", "0"}},
         {},
         {{12, 0, "Unlocking backup directory"}},
         {}},
        {"a root written another way is the same root",
         Nothing,
         [](AdminValues& e) { e.recordRoot = "/data/./Media_Data/"; },
         {},
         {},
         {},
         {}},
        {"time stamp and names; a name is written whatever the camera does",
         Nothing,
         [](AdminValues& e) {
             // The channel number goes into the log line, for example 2 for the time stamp.
             // Channel 4's empty name gives no write, no log and no label, and the live name stays
             // CH4.
             e.timeStamp[2] = 0;
             e.name[3] = "Gate";
             e.name[4] = "";  // never applied
         },
         {{"CH2", "TIMESHOW", "0"}, {"CH3", "NAME", "Gate"}},
         {},
         {{12, 2, "Release Time stamping"}, {12, 3, "Channel name change:Gate"}},
         {{dvr::IDC_NAME_LABEL3, "Gate"}}},
        {"free space and auto-deletion",
         Nothing,
         [](AdminValues& e) {
             // The HDDSET writes come before the OPTION writes. This is the only row that expects
             // the disk gauge to be updated.
             e.recordLimitGb = 20;
             e.backupLimitGb = 7;
             e.autoDelete = 0;
             e.autoDeleteBackup = 1;
         },
         {{"HDDSET", "HDD", "20"},
          {"HDDSET", "BACKUPHDD", "7"},
          {"OPTION", "AUTO", "0"},
          {"OPTION", "AUTOBACKUP", "1"}},
         {},
         {{12, 0, "Free space setting change:20GB"},
          {12, 0, "Changing backup space setting:7GB"},
          {12, 0, "Release auto-deletion[Default]"},
          {12, 0, "Setting Auto-deletion[Backup]"}},
         {},
         true},
        {"rates wait for the sheet to close",
         Nothing,
         [](AdminValues& e) { e.displayRate[1] = 30; },
         {},
         {},
         {},
         {}},
    };
    return cases;
}

// Besides the table, every plan from sheet OK has no rate changes. A second plan built from its
// own result must find nothing left to do.
TEST(AdminApplyTest, SheetOkWritesLogsAndShowsOnlyWhatChanged) {
    testing_support::ScopedEnglishTexts texts;
    for (const OkCase& c : OkCases()) {
        SCOPED_TRACE(c.what);
        AdminValues live = Live();
        c.live(live);
        AdminValues edits = live;
        c.edit(edits);
        const AdminPlan plan = dvr::PlanSheetOk(live, edits);
        EXPECT_EQ(plan.settings, c.settings);
        EXPECT_EQ(plan.registry, c.registry);
        EXPECT_EQ(plan.log, c.log);
        EXPECT_EQ(plan.labels, c.labels);
        EXPECT_EQ(plan.updateDiskGauge, c.gauge);
        EXPECT_TRUE(plan.rates.empty());
        // Afterwards the live values are the edits, but for what is never applied.
        AdminValues expected = edits;
        // These are the values sheet OK never applies: the display rates, and channel 4's empty
        // name.
        expected.displayRate = live.displayRate;
        expected.name[4] = live.name[4];
        // An equivalent root keeps the live text instead of taking the edited spelling.
        if (dvr::SameRootText(edits.recordRoot, live.recordRoot)) {
            expected.recordRoot = live.recordRoot;
        }
        EXPECT_EQ(plan.live.name, expected.name);
        EXPECT_EQ(plan.live.recordRoot, expected.recordRoot);
        EXPECT_EQ(plan.live.exitHour, expected.exitHour);
        EXPECT_EQ(plan.live.exitMinute, expected.exitMinute);
        EXPECT_EQ(plan.live.displayRate, expected.displayRate);
        EXPECT_EQ(plan.live.autoDeleteBackup, expected.autoDeleteBackup);
        // The same edits against the values they produced change nothing more.
        const AdminPlan again = dvr::PlanSheetOk(plan.live, plan.live);
        EXPECT_TRUE(again.settings.empty() && again.log.empty() && again.labels.empty());
    }
}

// Rate changes come from their own plan. Unchanged values give no rates, and each change yields a
// settings write, a RateChange and a log line with code 6 and its channel.
TEST(AdminApplyTest, FrameRatesAreWrittenAndLoggedPerChannel) {
    testing_support::ScopedEnglishTexts texts;
    const AdminValues live = Live();
    EXPECT_TRUE(dvr::PlanFrameRates(live, live).rates.empty());

    AdminValues edits = live;
    edits.displayRate[1] = 15;
    edits.recordRate[4] = 3;
    const AdminPlan plan = dvr::PlanFrameRates(live, edits);
    EXPECT_EQ(plan.settings, (std::vector<SettingWrite>{{"CH1", "PREVIEW_RATE", "15"},
                                                        {"CH4", "FRAME_RATE", "3"}}));
    // In RateChange the flag is true for the display rate of channel 1 and false for the record
    // rate of channel 4.
    EXPECT_EQ(plan.rates, (std::vector<dvr::RateChange>{{1, true, 15}, {4, false, 3}}));
    EXPECT_EQ(plan.log, (std::vector<AdminLogLine>{{6, 1, "The change of screen speed:15"},
                                                   {6, 4, "The change of recroding speed:3"}}));
    EXPECT_EQ(plan.live.displayRate[1], 15);
    EXPECT_EQ(plan.live.recordRate[4], 3);
}

}  // namespace
