// The player's backup copy of chosen recordings and its deletion of whole recording roots.
#include <cstdio>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/playback_view.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/playback/ui/recording_list_model.h"
#include "platform/message_box.h"
#include "platform/storage.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

namespace {
std::string Get(int id) {
    return platform::Strings::Get(id);
}
}  // namespace

void CPlayerDlg::OnKeep() {
    std::vector<RecordingRow> rows;
    for (int row : SelectedRows()) {
        rows.push_back(RowAt(row));
    }
    if (rows.empty()) {
        platform::ShowMessageBox(this, Get(IDS_SELECT_TO_BACKUP), Get(IDS_BACKUP), platform::MB_OK,
                                 platform::MB_ICONINFORMATION);
        return;
    }
    // Copied from where they were listed, the backup root as well as the record root.
    CBackupDlg backup(m_host, m_listedRoot, std::move(rows), this);
    m_prompts.runBackup(backup);
    EnableControls();
    update();
}

void CPlayerDlg::OnDeleteAll() {
    if (m_host.AnyChannelBusy()) {
        std::string text = Get(IDS_STORAGE_IN_USE);
        if (text.empty()) {
            text = Get(IDS_STORAGE_IN_USE_TEXT);  // the message has no text in every language
        }
        platform::ShowMessageBox(this, text, Get(IDS_FILE_DELETION), platform::MB_OK,
                                 platform::MB_ICONINFORMATION);
        return;
    }
    if (!m_host.ConfirmPlaybackUser()) {
        return;
    }
    const std::string recordRoot = m_host.RecordRoot();
    const std::string backupRoot = m_host.BackupRoot();
    const auto chosen = m_prompts.chooseRoots(this, recordRoot, backupRoot);
    if (!chosen) {
        return;
    }
    if (platform::ShowMessageBox(this, Get(IDS_DELETE_ALL_QUESTION), Get(IDS_FILE_DELETION),
                                 platform::MB_YESNO,
                                 platform::MB_ICONQUESTION) != platform::IDYES) {
        return;
    }
    std::vector<std::string> roots;
    if (chosen->second) {
        roots.push_back(backupRoot);  // the backup root first
    }
    if (chosen->first) {
        roots.push_back(recordRoot);
    }
    if (roots.empty() || m_deleteRunning) {
        return;  // nothing is deleted: the file on show stays as it was
    }
    // The file on show may be among those deleted: the player lets it go first.
    UnloadFile();
    ShowBusyDialog(m_busy, this, true, Get(IDS_RECORDINGS_DELETING), Get(IDS_SEARCH_CAPTION),
                   kBusyDelete);
    m_deleteRunning = true;
    m_deleteWorker.Stop();  // joins the thread of an earlier deletion
    const QPointer<CPlayerDlg> self(this);
    const std::string home = platform::HomeFolder();
    m_deleteWorker.Start([this, self, roots, home](platform::Worker&) {
        std::vector<std::pair<std::string, RootDeleteOutcome>> outcomes;
        for (const std::string& root : roots) {
            outcomes.emplace_back(
                root, DeleteRootContents(root, home, [this] { return m_deleteRunning.load(); }));
        }
        m_deleteRunning = false;
        platform::PostToUi([self, outcomes] {
            if (self && !self->m_closed) {
                self->FinishDelete(outcomes);
            }
        });
    });
}

void CPlayerDlg::FinishDelete(
    const std::vector<std::pair<std::string, RootDeleteOutcome>>& outcomes) {
    ++m_deletionsFinished;
    m_timers->Set(IDT_BUSY_CLOSE, 1);
    int removed = 0;
    int failed = 0;
    bool emptied = false;  // some root was gone through, not refused
    for (const auto& [root, outcome] : outcomes) {
        removed += outcome.removed;
        failed += outcome.failed;
        if (outcome.refusal == RootRefusal::None) {
            emptied = true;
            continue;
        }
        char text[1024];
        std::snprintf(text, sizeof text, Get(IDS_FOLDER_NOT_EMPTIED).c_str(), root.c_str());
        platform::ShowMessageBox(this, text, Get(IDS_FILE_DELETED_CAPTION), platform::MB_OK,
                                 platform::MB_ICONERROR);
    }
    m_currentItem.reset();
    m_model->Clear();
    m_rowCount = 0;
    m_currentRow = -1;
    ShowTotals();
    // Logged once the files are really gone.
    if (removed > 0) {
        m_host.LogSystemEvent(kEventVideoDeletion, Blank(Get(IDS_RECORDING_VIDEO_DELETION)));
    }
    if (failed > 0) {
        platform::ShowMessageBox(this, Get(IDS_DELETE_FAILURES), Get(IDS_FILE_DELETED_CAPTION),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
    } else if (emptied) {
        platform::ShowMessageBox(this, Get(IDS_FILE_DELETED), Get(IDS_FILE_DELETED_CAPTION),
                                 platform::MB_OK, platform::MB_ICONINFORMATION);
    }
    update();
}

}  // namespace dvr
