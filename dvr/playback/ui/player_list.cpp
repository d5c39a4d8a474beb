// The player's search and list: the search range, the walk on its worker, the rows, opening a
// row and deleting the chosen recordings.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/recording_delete.h"
#include "dvr/playback/ui/playback_view.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/playback/ui/recording_list_model.h"
#include "dvr/video/recording_names.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

namespace {

// Every text the list shows comes from the string table through this lookup.
std::string Get(int id) {
    return platform::Strings::Get(id);
}

}  // namespace

RecordingRow CPlayerDlg::RowAt(int row) const {
    return m_model->Row(row);
}

// selectedRows comes in no promised order; sorting gives top to bottom, which DeleteSelectedFile
// relies on to pair each row with its outcome.
std::vector<int> CPlayerDlg::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Example: 12 rows give "<total text> : 12 <unit text>".
void CPlayerDlg::ShowTotals() {
    SetLabel(IDC_PLAYER_TOTAL,
             Get(IDS_TOTAL) + " : " + std::to_string(m_rowCount) + " " + Get(IDS_TOTAL_UNIT));
}

// Hours are the combo indexes, so the order of the hour combos' items is the hour. A range
// MakeSearchKeys refuses only brings up the message; the list and any running walk are left alone.
void CPlayerDlg::OnSearch() {
    const int fromHour = static_cast<QComboBox*>(Control(IDC_PLAYER_FROM_HOUR))->currentIndex();
    const int toHour = static_cast<QComboBox*>(Control(IDC_PLAYER_TO_HOUR))->currentIndex();
    const std::optional<SearchKeys> keys = MakeSearchKeys(m_fromDate, fromHour, m_toDate, toHour);
    if (!keys) {
        platform::ShowMessageBox(this, Get(IDS_BAD_SEARCH_TIME), Get(IDS_SEARCH_TIME),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
        return;
    }
    SearchRequest request;
    request.root = m_searchRoot;
    request.keys = *keys;
    request.kind = m_kind;
    // Tab 0, and any tab past kChannels, leaves channelFolder unset; tabs 1 to kChannels name the
    // channel folder from m_channelNames at that index.
    if (m_tab >= 1 && m_tab <= kChannels) {
        request.channelFolder = SafeFolderName(m_channelNames[m_tab]);
    }

    // A walk still running belongs to the old question: it ends before the new one starts,
    // and whatever it still hands over is dropped.
    m_search.Cancel();
    // Example: walk 3 is running when the tab changes; the generation becomes 4, so batches,
    // progress and the end that walk 3 posts afterwards compare unequal and are dropped on the UI
    // thread.
    const uint64_t generation = ++m_searchGeneration;
    m_rowCount = 0;
    m_currentRow = -1;
    m_currentItem.reset();
    m_model->Clear();
    // Rows are later opened and deleted under m_listedRoot, so a root picked after this search
    // cannot point a listed row at the wrong tree.
    m_listedRoot = m_searchRoot;
    m_timers->Set(IDT_BUSY_SHOW, kBusyShowDelayMs);

    // The callbacks run on the walk's worker; each only posts to the UI thread, where the QPointer
    // turns a closed dialog into a no-op.
    const QPointer<CPlayerDlg> self(this);
    RecordingSearch::Callbacks callbacks;
    callbacks.rows = [self, generation](RecordingBatch&& rows) {
        platform::PostToUi([self, generation, rows = std::move(rows)]() mutable {
            if (self && self->m_searchGeneration == generation) {
                self->AddRows(std::move(rows));
            }
        });
    };
    callbacks.progress = [self, generation](int done, int total) {
        platform::PostToUi([self, generation, done, total] {
            if (self && self->m_searchGeneration == generation && self->m_busy) {
                self->m_busy->SetProgress(done, total);
            }
        });
    };
    callbacks.finished = [self, generation](int rows, bool) {
        platform::PostToUi([self, generation, rows] {
            if (self && self->m_searchGeneration == generation) {
                self->SearchFinished(rows);
            }
        });
    };
    m_search.Start(std::move(request), std::move(callbacks));
}

void CPlayerDlg::AddRows(RecordingBatch&& rows) {
    m_model->Append(std::move(rows));
    m_rowCount = m_model->rowCount();
}

// The rows count passed in is not used; the total is read back from the model.
void CPlayerDlg::SearchFinished(int) {
    ++m_searchesFinished;
    m_timers->Set(IDT_BUSY_CLOSE, kBusyCloseDelayMs);
    m_rowCount = m_model->rowCount();
    ShowTotals();
    if (m_rowCount == 0) {
        platform::ShowMessageBox(this, Get(IDS_NOT_FOUND), Get(IDS_NOT_FOUND_CAPTION),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
    }
}

void CPlayerDlg::OnPickFromDate() {
    m_fromDate = m_prompts.pickDate(this, Today());
    SetLabel(IDC_PLAYER_FROM_DATE, m_fromDate);
}

void CPlayerDlg::OnPickToDate() {
    m_toDate = m_prompts.pickDate(this, Today());
    SetLabel(IDC_PLAYER_TO_DATE, m_toDate);
}

void CPlayerDlg::OnSelRoot(int index) {
    m_rootChoice = index;
    static_cast<QComboBox*>(Control(IDC_PLAYER_ROOT))->setCurrentIndex(index);
    // Index 1 is the backup root; any other index is the record root. Changing root starts a new
    // search at once.
    m_searchRoot = index == 1 ? m_host.BackupRoot() : m_host.RecordRoot();
    OnSearch();
}

void CPlayerDlg::OnSelKind(int index) {
    // The combo index is cast straight to RecordingKind, so the kind combo's items must stay in
    // the enum's order.
    m_kind = RecordingKind(index);
    static_cast<QComboBox*>(Control(IDC_PLAYER_KIND))->setCurrentIndex(index);
    OnSearch();
}

void CPlayerDlg::OnTabChange(int tab) {
    m_rowCount = 0;
    m_tab = tab;
    m_tabs->setCurrentIndex(tab);
    m_model->Clear();
    m_currentRow = -1;
    m_currentItem.reset();
    OnSearch();
}

// Example: with 5 rows, a click on row 4 whose file has gone removes that row inside
// ShowRecordingInfo; rowCount drops to 4, so 4 >= 4 clears the current row. A file that exists but
// will not open keeps the row as current.
void CPlayerDlg::OpenRowAfterClick(int row) {
    StopPlaybackTimers();
    Control(IDC_PLAYER_PLAY)->setEnabled(false);
    m_currentRow = row;
    m_currentItem.reset();
    if (row >= 0 && row < m_model->rowCount()) {
        m_currentItem = m_model->ItemAt(row);
    }
    if (ShowRecordingInfo(row)) {
        Control(IDC_PLAYER_OLDER)->setEnabled(true);
        Control(IDC_PLAYER_NEWER)->setEnabled(true);
        Control(IDC_PLAYER_PLAY)->setEnabled(true);
        EnableControls();
    } else if (row >= m_model->rowCount()) {
        m_currentRow = -1;
        m_currentItem.reset();
    }
}

void CPlayerDlg::OnClickList(const QModelIndex& index) {
    // Shift and Ctrl clicks only choose rows, for deleting or keeping several at once.
    if (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        return;
    }
    if (index.isValid()) {
        OpenRowAfterClick(index.row());
    }
}

void CPlayerDlg::OnPrevFile() {
    OpenNeighbour(true);
}

void CPlayerDlg::OnNextFile() {
    OpenNeighbour(false);
}

void CPlayerDlg::OpenNeighbour(bool older) {
    // In time order, whatever column the list is sorted by.
    const int row = m_model->NeighbourRow(m_currentRow, older);
    if (row < 0) {
        return;
    }
    // The old selection is cleared so the neighbour is not opened with the previous rows still
    // chosen.
    m_list->clearSelection();
    OpenRowAfterClick(row);
}

void CPlayerDlg::FollowCurrentRow() {
    // A new sort, or rows coming or going, move the rows; the open one is found again.
    if (m_currentItem) {
        // When the item is no longer in the model, m_currentRow keeps its old value.
        if (const int row = m_model->RowOfItem(*m_currentItem); row >= 0) {
            m_currentRow = row;
        }
    }
}

void CPlayerDlg::OnKeyDelete() {
    if (!m_list->selectionModel()->hasSelection()) {
        return;
    }
    // Both the Delete key and the list menu need a selection and the host's confirmation of the
    // playback user before anything is deleted.
    if (m_host.ConfirmPlaybackUser()) {
        DeleteSelectedFile();
    }
}

void CPlayerDlg::OnListMenu(QPoint globalPosition) {
    if (!m_list->selectionModel()->hasSelection()) {
        return;
    }
    QMenu menu(this);
    QAction* deletion = menu.addAction(QString::fromStdString(Get(IDS_DELETION)));
    deletion->setData(int(ID_PLAYER_LIST_DELETE));
    if (menu.exec(globalPosition) == deletion && m_host.ConfirmPlaybackUser()) {
        DeleteSelectedFile();
    }
}

void CPlayerDlg::DeleteSelectedFile() {
    // The file on screen may be one of them: it is let go first.
    StopPlaybackTimers();
    m_graph.Release();
    m_state = PlaybackState::None;
    m_view->Clear();
    if (platform::ShowMessageBox(this, Get(IDS_DELETE_SELECTED), Get(IDS_DELETION_FILES),
                                 platform::MB_YESNO,
                                 platform::MB_ICONEXCLAMATION) != platform::IDYES) {
        return;
    }
    // The chosen rows are taken before any goes, so each deletes the file it names.
    const std::vector<int> chosen = SelectedRows();
    std::vector<RecordingRow> rows;
    for (int row : chosen) {
        rows.push_back(RowAt(row));
    }
    // outcome.gone is read by the same index as chosen, so only rows whose files went leave the
    // model.
    const DeleteOutcome outcome = DeleteRecordings(m_listedRoot, rows);
    std::vector<int> gone;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (outcome.gone[i]) {
            gone.push_back(chosen[i]);
        }
    }
    // The open item is forgotten before removal, as the open file has already been released above.
    m_currentItem.reset();
    m_model->RemoveRows(std::move(gone));
    m_rowCount = m_model->rowCount();
    m_currentRow = -1;
    ShowFileName("");
    ShowTotals();
    if (outcome.deleted > 0) {
        m_host.LogSystemEvent(kEventVideoDeletion, Blank(Get(IDS_RECORDING_VIDEO_DELETION)));
    }
    if (m_rowCount > 0) {
        m_list->clearSelection();
        // After a deletion the first remaining row is opened, so the player is never left on a
        // removed file.
        OpenRowAfterClick(0);
    }
}

}  // namespace dvr
