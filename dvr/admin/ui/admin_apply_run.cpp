/*
 * Carries out the plans that PlanSheetOk and PlanFrameRates compute from the values in force and
 * the sheet's edits. ApplySheetOk stores the root folders in the registry first and makes the plan
 * again without each root that cannot be stored. It then writes the settings file, puts the values
 * in force and logs the changes. After that it updates the labels and the disk gauge, publishes
 * the settings, and searches the drive of each root the plan names. ApplyFrameRates works the same
 * way for rate changes, then hands each new rate to the capture graph or the record writer.
 */
#include "dvr/admin/ui/admin_apply_run.h"

#include <optional>

#include "dvr/admin/admin_apply.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/storage_roots.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/ui_colour.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr unsigned kExitLabelColour = 0xFFFFFF;

AdminValues LiveValues(const CDvrMainDlg& main) {
    return TakeAdminValues(main.m_channels.name, main.m_options, main.m_paths, main.m_remote);
}

void PutLiveValues(CDvrMainDlg& main, const AdminValues& values) {
    PutAdminValues(values, main.m_channels.name, main.m_options, main.m_paths, main.m_remote);
}

void ReportError(CDvrMainDlg& main, const std::string& text) {
    platform::ShowMessageBox(&main, text, platform::Strings::Get(IDS_ERROR_APPEARANCE),
                             platform::MB_OK, platform::MB_ICONERROR);
}

// The settings file's writes; a failure is reported once.
void WriteSettings(CDvrMainDlg& main, const std::vector<SettingWrite>& writes) {
    platform::ProfileFile file(main.m_paths.settingsPath);
    bool failed = false;
    for (const SettingWrite& write : writes) {
        // The write comes before the `||`, so every write is still tried after a failure; the
        // error box is shown once, after the loop.
        failed = !file.WriteString(write.section, write.key, write.value) || failed;
    }
    if (failed) {
        ReportError(main, platform::Strings::Get(IDS_SETTINGS_NOT_WRITTEN) + "\n" + file.path());
    }
}

bool WriteRoot(const platform::RegistryStore& registry, const RootWrite& write) {
    const auto key =
        registry.OpenOrCreateKey(write.root == RootKind::Record ? kRecordRootKey : kBackupRootKey);
    // This is false when the key can be neither opened nor created, or when the value cannot be
    // set.
    return key && key->SetValue(kRootValue, write.value);
}

// Stores the roots in order; the first that cannot be stored, if any.
std::optional<RootKind> FirstUnwrittenRoot(const CDvrMainDlg& main,
                                           const std::vector<RootWrite>& writes) {
    for (const RootWrite& write : writes) {
        // The loop stops at the first failure; the roots before it are already stored.
        if (!WriteRoot(main.Environment().registry, write)) {
            return write.root;
        }
    }
    return std::nullopt;
}

void WriteLog(CDvrMainDlg& main, const std::vector<AdminLogLine>& lines) {
    for (const AdminLogLine& line : lines) {
        main.WriteLog(line.kind, line.channel, line.text);
    }
}

}  // namespace

void ApplySheetOk(CDvrMainDlg& main, AdminEdits edits) {
    // The live values are taken once, before any write, so a root that fails falls back to the
    // value it had before this OK.
    const AdminValues live = LiveValues(main);
    AdminPlan plan = PlanSheetOk(live, edits);
    // The roots go to the registry first: one that cannot be stored keeps its old value, and
    // the plan is made again without it.
    while (const std::optional<RootKind> failed = FirstUnwrittenRoot(main, plan.registry)) {
        ReportError(main, platform::Strings::Get(IDS_REGISTRY_ERROR) + "\n" +
                              main.Environment().registry.filePath());
        if (*failed == RootKind::Record) {
            // The failed root's edit goes back to the old value, so the next plan is made from the
            // old value for that root.
            edits.recordRoot = live.recordRoot;
        } else {
            edits.backupRoot = live.backupRoot;
        }
        plan = PlanSheetOk(live, edits);
    }
    WriteSettings(main, plan.settings);
    // The values go into force after the settings file, whether or not the file could be written.
    PutLiveValues(main, plan.live);
    WriteLog(main, plan.log);
    for (const LabelText& label : plan.labels) {
        QWidget* control = main.Control(label.controlId);
        if (control == nullptr) {
            continue;
        }
        SetLabel(control, QString::fromStdString(label.text));
        // The exit label's text and colour are also kept on the main window, besides being shown
        // on the control.
        if (label.controlId == IDC_EXIT_TIME_LABEL) {
            main.m_exitLabelText = label.text;
            main.m_exitLabelColour = kExitLabelColour;
            SetTextColour(control, kExitLabelColour);
        }
    }
    if (plan.updateDiskGauge) {
        main.UpdateDiskGauge();
    }
    main.PublishSettings();
    // Runs after PublishSettings, so the search sees the roots now in force; the flag tells
    // FindStorageDrive which root it is given.
    for (RootKind root : plan.checkRoots) {
        const bool record = root == RootKind::Record;
        main.FindStorageDrive(record ? main.m_paths.recordRoot : main.m_paths.backupRoot, record);
    }
}

void ApplyFrameRates(CDvrMainDlg& main, const AdminEdits& edits) {
    const AdminPlan plan = PlanFrameRates(LiveValues(main), edits);
    // When no rate changed, nothing is written, published or logged.
    if (plan.rates.empty()) {
        return;
    }
    WriteSettings(main, plan.settings);
    PutLiveValues(main, plan.live);
    main.PublishSettings();
    for (const RateChange& change : plan.rates) {
        // The restart is no camera trouble.
        main.m_channels.frameSeen[change.channel] = 1;
        main.m_channels.frameSinceWatch[change.channel] = 1;
        if (change.display) {
            // A display rate goes to the capture graph only when the channel has a graph; a record
            // rate goes to m_avi.
            if (main.m_captureGraph.HasGraph(change.channel)) {
                main.m_captureGraph.SetFrameRate(change.channel, change.rate);
            }
        } else {
            main.m_avi.SetFrameRate(change.channel, change.rate);
        }
    }
    // The log lines are written only after every rate has been handed on.
    WriteLog(main, plan.log);
}

}  // namespace dvr
