// The disk clean-up on the main window: the clock starts a run every three minutes; the run
// reports on its worker thread, and what the user sees follows on the UI thread.
#include <QMetaObject>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/strings.h"
#include "platform/timer_host.h"

namespace dvr {

// The main view counts as hidden when the window is invisible, docked as a strip, or showing any
// channel enlarged. In each of these cases the event list may go unseen, so a notice is shown
// instead.
bool CDvrMainDlg::MainViewHidden() const {
    if (!isVisible() || m_screen.dockedStrip) {
        return true;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_screen.enlarged[ch]) {
            return true;
        }
    }
    return false;
}

// The first call creates DiskHousekeeping with its three report callbacks; later calls return the
// same object. The callbacks write the log directly but queue anything that touches widgets on the
// UI thread.
DiskHousekeeping& CDvrMainDlg::Housekeeping() {
    if (!m_housekeeping) {
        HousekeepingReports reports;
        reports.passStarted = [this](HousekeepingRoot which) {
            // A Record pass uses the auto-deletion text; a backup pass uses the backup text. The
            // same text goes to the log, the list and the notice.
            const std::string text = Blank(platform::Strings::Get(
                which == HousekeepingRoot::Record ? IDS_AUTO_DELETION : IDS_BACKUP_AUTO_DELETION));
            WriteLog(kEventVideoAutoDeletion, 0, text);
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    AddEventLine(" HDD", text);
                    // The notice is kept in m_pendingNotice and shown when IDT_NOTICE fires, only
                    // while the main view is hidden.
                    if (MainViewHidden()) {
                        m_pendingNotice = text;
                        m_timers->Set(IDT_NOTICE, kNoticePeriodMs);
                    }
                },
                Qt::QueuedConnection);
        };
        // A skipped pass is only logged. The list and the notice are left alone.
        reports.passSkipped = [this](HousekeepingRoot, const std::string& text) {
            WriteLog(kEventVideoAutoDeletion, 0, text);
        };
        // Only the record pass refreshes the gauge, and the refresh is queued because the report
        // arrives off the UI thread.
        reports.recordPassEnded = [this] {
            QMetaObject::invokeMethod(
                this, [this] { UpdateDiskGauge(); }, Qt::QueuedConnection);
        };
        m_housekeeping = std::make_unique<DiskHousekeeping>(m_diskSpace, *m_env.clock, m_sync.disk,
                                                            std::move(reports));
    }
    return *m_housekeeping;
}

HousekeepingSettings CDvrMainDlg::CurrentHousekeepingSettings() const {
    // A run works on a copy: the settings may change while it deletes.
    HousekeepingSettings settings;
    // The options hold integers. Only 1 turns deletion on; any other value leaves it off.
    settings.autoDelete = m_options.autoDelete == 1;
    settings.autoDeleteBackup = m_options.autoDeleteBackup == 1;
    settings.recordLimitGb = m_options.recordLimitGb;
    settings.backupLimitGb = m_options.backupLimitGb;
    settings.recordRoot = m_paths.recordRoot;
    settings.backupRoot = m_paths.backupRoot;
    return settings;
}

void CDvrMainDlg::StartDiskCleanup() {
    Housekeeping().Start(CurrentHousekeepingSettings());
}

void CDvrMainDlg::CleanRecordDiskNow() {
    HousekeepingSettings settings = CurrentHousekeepingSettings();
    // With auto-delete off this does nothing. Backup deletion is cleared in this copy only, so
    // just the record root is cleaned.
    if (!settings.autoDelete) {
        return;
    }
    settings.autoDeleteBackup = false;
    // The second argument is a function that always returns false.
    Housekeeping().Run(settings, [] { return false; });
}

void CDvrMainDlg::StopDiskCleanup() {
    // A cleanup that was never created is not created just to be stopped.
    if (m_housekeeping) {
        m_housekeeping->Stop();
    }
}

bool CDvrMainDlg::DiskCleanupRunning() const {
    // Returns false when no cleanup was ever created.
    return m_housekeeping && m_housekeeping->Running();
}

}  // namespace dvr
