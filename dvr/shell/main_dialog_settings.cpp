// Settings file and storage roots of the main window.
#include <QLabel>

#include "dvr/core/event_log.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/storage_roots.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/ui_colour.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

// Joins the two strings as they are, without adding a separator.
std::string CDvrMainDlg::GetModulePath(const std::string& fileName) const {
    return m_env.programFolder + fileName;
}

// Fields that are not copied here keep their previous values. Per-channel options reach the motion
// detector as each channel is copied; publishing and the control refresh come last, once every
// field is set.
void CDvrMainDlg::LoadSettings() {
    platform::ProfileFile file(m_paths.settingsPath);
    SettingsStore store(file, m_env.programFolder);
    LoadedSettings loaded;
    store.Load(loaded);
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels.name[ch] = loaded.names[ch];
        m_options.channel[ch] = loaded.options.channel[ch];
        ApplyMotionSettings(ch);
    }
    m_options.exitHour = loaded.options.exitHour;
    m_options.exitMinute = loaded.options.exitMinute;
    m_options.fileHours = loaded.options.fileHours;
    m_options.rotationSeconds = loaded.options.rotationSeconds;
    m_options.recordLimitGb = loaded.options.recordLimitGb;
    m_options.backupLimitGb = loaded.options.backupLimitGb;
    m_options.autoDelete = loaded.options.autoDelete;
    m_options.autoDeleteBackup = loaded.options.autoDeleteBackup;
    m_options.alarmSoundSeconds = loaded.options.alarmSoundSeconds;
    m_options.alarmSoundFile = loaded.options.alarmSoundFile;
    m_options.alertHoldOffSeconds = loaded.options.alertHoldOffSeconds;
    m_options.alertMessage = loaded.options.alertMessage;
    m_remote.maxWebClients = loaded.maxWebClients;
    m_remote.webTimeLimit = loaded.webTimeLimit;
    m_paths.backupOn = loaded.backupOn ? 1 : 0;
    m_exitLabelText = loaded.exitLabel.text;
    m_exitLabelColour = loaded.exitLabel.colour;
    // Each setting the store replaced while loading gets one log line.
    LogReplacedSettings(loaded.replaced);
    PublishSettings();
    RefreshControls();
}

void CDvrMainDlg::LogReplacedSettings(const std::vector<std::string>& replaced) {
    for (const std::string& setting : replaced) {
        WriteLog(kEventSystem, 0,
                 Blank(platform::Strings::Get(IDS_SETTING_REPLACED) + ": " + setting));
    }
}

// Must run after LoadRecordPath and LoadBackupPath, since it reads the roots they set. An empty
// root, or a drive that QueryFree cannot measure, is skipped.
void CDvrMainDlg::BoundSpaceLimits() {
    // The limits are bounded by the drives they apply to, so only once the roots are known;
    // a root that cannot be measured keeps its limit.
    std::vector<std::string> replaced;
    // One snapshot of the file serves both calls to ReplacedSetting.
    const platform::ProfileSnapshot file{platform::ProfileFile(m_paths.settingsPath)};
    const auto bound = [&](const std::string& root, const char* key, int& limit) {
        const auto drive = root.empty() ? std::nullopt : m_env.storage->QueryFree(root);
        if (!drive) {
            return;
        }
        const std::optional<int> used = BoundedSpaceLimit(limit, drive->totalBytes);
        // When BoundedSpaceLimit returns nullopt, the limit is left untouched and nothing is
        // logged. A changed value is recorded under HDDSET with the key HDD or BACKUPHDD.
        if (used && *used != limit) {
            replaced.push_back(ReplacedSetting(file, "HDDSET", key, "1", *used));
        }
        if (used) {
            limit = *used;
        }
    };
    bound(m_paths.recordRoot, "HDD", m_options.recordLimitGb);
    bound(m_paths.backupRoot, "BACKUPHDD", m_options.backupLimitGb);
    LogReplacedSettings(replaced);
}

// Builds a fresh bundle from names, options and paths. It is called after any of these change so
// that the worker side sees them.
void CDvrMainDlg::PublishSettings() {
    m_published.Publish(CollectRecorderSettings(m_channels.name, m_options, m_paths));
}

void CDvrMainDlg::RefreshControls() {
    InitControlColors();
    // Without the label, only the colours are set.
    if (m_exitLabel == nullptr) {
        return;
    }
    // Hidden and shown again around the change, so the label is drawn with its new text and
    // colour.
    m_exitLabel->hide();
    m_exitLabel->setText(QString::fromStdString(m_exitLabelText));
    SetTextColour(m_exitLabel, m_exitLabelColour);
    m_exitLabel->show();
}

void CDvrMainDlg::LoadRecordPath() {
    const std::string defaultRoot = DefaultRecordRoot(m_env.programFolder);
    const auto root = ReadStoredRoot(m_env.registry, kRecordRootKey, defaultRoot);
    // A failed registry read ends the program before any path is set.
    if (!root) {
        ShowConfigNotWritable();
        EndProgram(0);
        return;
    }
    m_paths.recordRoot = *root;
    FindStorageDrive(m_paths.recordRoot, true);
    // The LOG folder is made under the default root, even when another root is stored.
    platform::CreateFolder(defaultRoot + "/LOG");
}

void CDvrMainDlg::LoadBackupPath() {
    const std::string defaultRoot = platform::MapStoredPath(kDefaultBackupRoot);
    const auto root = ReadStoredRoot(m_env.registry, kBackupRootKey, defaultRoot);
    if (!root) {
        ShowConfigNotWritable();
        EndProgram(0);
        return;
    }
    m_paths.backupRoot = *root;
    FindStorageDrive(m_paths.backupRoot, false);
}

// A root that AcceptStorageRoot rejects is cleared. For the record root the user is told first;
// for the backup root backup is switched off without a message. In both cases the new paths are
// published.
void CDvrMainDlg::FindStorageDrive(const std::string& root, bool isRecordRoot) {
    if (AcceptStorageRoot(*m_env.storage, root)) {
        return;
    }
    if (isRecordRoot) {
        // Shown before the root is cleared, so the message names the rejected folder.
        ShowRecordDirMessage();
        m_paths.recordRoot.clear();
    } else {
        m_paths.backupRoot.clear();
        m_paths.backupOn = 0;
        RefreshControls();
    }
    PublishSettings();
}

void CDvrMainDlg::ShowConfigNotWritable() {
    // Without its registry the recorder knows no place to record: it ends, and says why.
    const std::string text =
        platform::Strings::Get(IDS_CONFIG_NOT_WRITABLE) + "\n" + m_env.registry.filePath();
    // The registry's file path is added so that the user can find the file that failed.
    platform::ShowMessageBox(this, text, kMainCaption, platform::MB_OK,
                             platform::MB_ICONEXCLAMATION);
}

void CDvrMainDlg::ShowRecordDirMessage() {
    const std::string text =
        platform::Strings::Get(IDS_SET_RECORD_DIR) + ":'" + m_paths.recordRoot + "'";
    platform::ShowMessageBox(this, text, platform::Strings::Get(IDS_RECORD_DIR_CAPTION),
                             platform::MB_OK, platform::MB_ICONINFORMATION);
}

}  // namespace dvr
