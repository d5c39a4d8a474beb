/*
 * A dialog that copies a list of recordings from the source root to a chosen folder, dropping each
 * from the list once its copy is there. The list, the target path and whether that path is kept
 * are set up while the dialog is built. OnCopyStart hands the recordings not yet copied to a
 * BackupCopy worker, whose callbacks are posted to the UI thread. A posted callback is dropped
 * when the dialog is gone or when a newer start or a close has bumped m_generation. A pause or
 * failure leaves the rest for another start, a clean finish closes after a delay, and every close
 * passes through done().
 */
#include "dvr/playback/ui/backup_dlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/main_dialog_state.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/playback_skin.h"
#include "dvr/playback/ui/recording_list_model.h"
#include "dvr/shell/hover_button.h"
#include "dvr/video/disk_space.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/storage.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

namespace {

// The starting size; OnInitDialog widens the window when the list needs more room.
constexpr int kBackupWidth = 520;
constexpr int kBackupHeight = 384;
constexpr const char* kBackupSection = "Backup";
constexpr const char* kBackupDirKey = "Dir";
// Stored under Backup/Dir when the target is not to be kept; reading it back selects
// kDefaultTarget.
constexpr const char* kNoFolder = "0";
constexpr const char* kDefaultTarget = "C:\\VEXOSTORE";
constexpr int kMinimumFreeUnits = 500;  // about 500 MB in the recorder's units

std::string Get(int id) {
    return platform::Strings::Get(id);
}

QString Text(int id) {
    return QString::fromStdString(Get(id));
}

// The nearest folder of path that exists, for asking its disk's free space.
std::string ExistingPart(std::filesystem::path path) {
    std::error_code error;
    while (!path.empty() && !std::filesystem::exists(path, error)) {
        const auto parent = path.parent_path();
        // The parent of a root is the root itself, so this stops there. A relative path that does
        // not exist shrinks to "" and the loop ends on empty.
        if (parent == path) {
            break;
        }
        path = parent;
    }
    return path.string();
}

}  // namespace

BackupPrompts StandardBackupPrompts() {
    BackupPrompts prompts;
    // QFileDialog returns an empty string when the user cancels, which OnBrowseTarget rejects.
    prompts.chooseFolder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, Text(IDS_DLG_CHOOSE_FOLDER)).toStdString();
    };
    return prompts;
}

CBackupDlg::CBackupDlg(PlaybackHost& host, std::string sourceRoot, std::vector<RecordingRow> rows,
                       QWidget* parent, BackupPrompts prompts, FileCopier copier)
    : QDialog(parent),
      m_host(host),
      m_sourceRoot(std::move(sourceRoot)),
      m_rows(std::move(rows)),
      m_prompts(std::move(prompts)),
      m_copy(std::move(copier)) {
    setObjectName(QString::number(IDD_BACKUP));
    // The timer host is a child of the dialog, so Qt deletes it with the dialog.
    m_timers = new platform::TimerHost([this](int id) { OnTimer(id); }, this);
    // The dialog is fully built and laid out before the constructor returns.
    OnInitDialog();
}

CBackupDlg::~CBackupDlg() {
    // A dialog destroyed without being closed still cancels its copy, as done() does.
    m_copy.Cancel();
}

QWidget* CBackupDlg::Control(int id) const {
    const auto found = m_controls.find(id);
    // Null for ids never registered, which includes the labels added with id 0.
    return found == m_controls.end() ? nullptr : found->second;
}

void CBackupDlg::BuildControls() {
    const auto add = [this](int id, QWidget* control, QRect place) {
        control->setObjectName(QString::number(id));
        control->setGeometry(place);
        // Id 0 marks labels that are never looked up again.
        if (id != 0) {
            m_controls[id] = control;
        }
        return control;
    };
    add(0, new QLabel(Text(IDS_DLG_DIRECTORY_TO_COPY), this), {10, 8, 300, 18});
    auto* target = new QLabel(this);
    target->setFrameShape(QFrame::StyledPanel);
    add(IDC_BACKUP_TARGET, target, {10, 28, 375, 24});
    add(IDC_BACKUP_BROWSE, new QPushButton(Text(IDS_DLG_DIRECTORY_SEARCHING), this),
        {392, 27, 118, 26});
    add(IDC_BACKUP_KEEP_TARGET, new QCheckBox(Text(IDS_DLG_DIRECTORY_SAVE), this),
        {10, 56, 250, 20});
    add(0, new QLabel(Text(IDS_DLG_RAW_FILE_LIST), this), {10, 82, 300, 18});
    m_model = new RecordingListModel(this);
    m_list = new QTableView(this);
    SetUpRecordingList(*m_list, *m_model);
    add(IDC_BACKUP_LIST, m_list, {10, 100, 500, 200});
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 100);
    add(IDC_BACKUP_PROGRESS, bar, {10, 308, 400, 20});
    auto* animation = new QProgressBar(this);
    animation->setRange(0, 1);
    animation->setTextVisible(false);
    add(IDC_BACKUP_ANIMATION, animation, {420, 310, 90, 16});
    add(IDC_BACKUP_START, new QPushButton(Text(IDS_DLG_COPY_START), this), {140, 340, 115, 30});
    add(IDC_BACKUP_PAUSE, new QPushButton(Text(IDS_DLG_COPY_PAUSE), this), {265, 340, 115, 30});
    auto* exit = new CHoverButton(this);
    exit->SetStrip(DrawButtonStrip(QSize(20, 20), ButtonGlyph::Close));
    exit->SetToolTipText(Text(IDS_DLG_BACKUP_EXIT));
    // This sits in the top-right corner; OnInitDialog moves it right when the window grows.
    add(IDC_BACKUP_EXIT, exit, {kBackupWidth - 26, 4, 20, 20});

    // These casts hold only because these ids were registered with buttons and a check box just
    // above.
    connect(static_cast<QAbstractButton*>(Control(IDC_BACKUP_BROWSE)), &QAbstractButton::clicked,
            this, [this] { OnBrowseTarget(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_BACKUP_START)), &QAbstractButton::clicked,
            this, [this] { OnCopyStart(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_BACKUP_PAUSE)), &QAbstractButton::clicked,
            this, [this] { OnCopyPause(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_BACKUP_KEEP_TARGET)),
            &QAbstractButton::clicked, this, [this] { OnDirectorySave(); });
    // Every close goes through done(), so the copy is cancelled and the target saved.
    connect(exit, &QAbstractButton::clicked, this, [this] { accept(); });
}

void CBackupDlg::OnInitDialog() {
    setFixedSize(kBackupWidth, kBackupHeight);
    BuildControls();
    m_model->SetHeadings({Text(IDS_COLUMN_FILE_NAME), Text(IDS_COLUMN_CHANNEL_NAME),
                          Text(IDS_COLUMN_SECTION), Text(IDS_COLUMN_FILE_SIZE),
                          Text(IDS_COLUMN_FOLDER_NAME)});
    m_model->SetKindWords(Text(IDS_SECTION_RECORD), Text(IDS_SECTION_MOTION));
    QStringList channels;
    for (int ch = 1; ch <= kChannels; ++ch) {
        channels << QString::fromStdString(m_host.ChannelName(ch));
    }
    const int listWidth = FitRecordingColumns(*m_list, channels,
                                              {Text(IDS_SECTION_MOTION), Text(IDS_SECTION_RECORD)});
    // The window grows with the list so every column shows without scrolling.
    const int grow = std::max(0, listWidth - m_list->width());
    if (grow > 0) {
        setFixedSize(kBackupWidth + grow, kBackupHeight);
        m_list->resize(listWidth, m_list->height());
        Control(IDC_BACKUP_EXIT)->move(Control(IDC_BACKUP_EXIT)->pos() + QPoint(grow, 0));
    }
    // The browse button as wide as its name, at the list's right edge; the path takes the rest.
    QWidget* browse = Control(IDC_BACKUP_BROWSE);
    const int browseWidth = std::max(browse->width(), browse->sizeHint().width());
    const int right = m_list->geometry().right() + 1;
    browse->setGeometry(right - browseWidth, browse->y(), browseWidth, browse->height());
    QWidget* target = Control(IDC_BACKUP_TARGET);
    // The label ends 7 units left of the button. At the starting layout, the button spans 392 to
    // 510 (the list's right edge) and the label keeps 392 - 7 - 10 = 375.
    target->resize(browse->x() - 7 - target->x(), target->height());
    // Oldest first: they are copied in this order, and listed so.
    std::stable_sort(
        m_rows.begin(), m_rows.end(),
        [](const RecordingRow& a, const RecordingRow& b) { return a.title < b.title; });
    RecordingBatch listed;
    // Rows the batch will not take are dropped from m_rows as well. Each index in m_rows then
    // matches its recording's place in the batch, which CopyEnded passes to RowOfItem.
    std::erase_if(m_rows, [&listed](const RecordingRow& row) { return !listed.Add(row); });
    // m_copied runs parallel to m_rows and marks rows whose copy is there, so a later start skips
    // them.
    m_copied.assign(m_rows.size(), false);
    m_model->sort(kNameColumn, Qt::AscendingOrder);
    m_model->Append(std::move(listed));
    Control(IDC_BACKUP_PAUSE)->setEnabled(false);
    const std::string stored = platform::ProfileFile(m_host.SettingsPath())
                                   .GetString(kBackupSection, kBackupDirKey, kNoFolder, 260);
    // A stored folder means the user chose to keep it, so the check box starts checked.
    m_keepTarget = stored != kNoFolder;
    m_target = platform::MapStoredPath(m_keepTarget ? stored : kDefaultTarget);
    static_cast<QCheckBox*>(Control(IDC_BACKUP_KEEP_TARGET))->setChecked(m_keepTarget);
    static_cast<QLabel*>(Control(IDC_BACKUP_TARGET))->setText(QString::fromStdString(m_target));
}

void CBackupDlg::OnBrowseTarget() {
    const std::string chosen = m_prompts.chooseFolder ? m_prompts.chooseFolder(this) : "";
    const std::filesystem::path path(chosen);
    // The choice is refused when it is empty, relative, a bare root, or on a disk with no more
    // than kMinimumFreeUnits free; the earlier target is kept.
    const bool acceptable =
        !chosen.empty() && path.is_absolute() && path != path.root_path() &&
        CDiskSpace(m_host.HostStorage()).GetFreeSpace(chosen, 100) > kMinimumFreeUnits;
    if (!acceptable) {
        platform::ShowMessageBox(this, Get(IDS_BAD_DATA_DIRECTORY), Get(IDS_RECORD_DIRECTORY),
                                 platform::MB_OK, platform::MB_ICONINFORMATION);
        return;
    }
    m_target = chosen;
    static_cast<QLabel*>(Control(IDC_BACKUP_TARGET))->setText(QString::fromStdString(m_target));
}

void CBackupDlg::SetProgress(int value) {
    m_progress = value;
    // The display is capped at 100, while m_progress may run past it for the timer's check.
    static_cast<QProgressBar*>(Control(IDC_BACKUP_PROGRESS))->setValue(std::min(value, 100));
}

void CBackupDlg::OnCopyStart() {
    // A click while a copy runs does nothing; the button is also disabled then.
    if (m_copy.Running()) {
        return;
    }
    std::vector<RecordingRow> remaining;
    std::vector<int> rowOf;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_copied[i]) {
            remaining.push_back(m_rows[i]);
            // rowOf maps the worker's index in remaining back to m_rows. For example, m_copied
            // {true, false, true, false} gives rowOf {1, 3}, so done(1, ...) updates row 3.
            rowOf.push_back(int(i));
        }
    }
    // The selection must fit where it goes.
    const uint64_t needed = SelectionBytes(m_sourceRoot, remaining);
    const auto free = m_host.HostStorage().QueryFree(ExistingPart(m_target));
    // If the free space cannot be read, the copy starts anyway.
    if (free && free->freeBytes < needed) {
        platform::ShowMessageBox(this, Get(IDS_BACKUP_SPACE_SHORTAGE), Get(IDS_BACKUP_CAPTION),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
        return;
    }
    SetProgress(0);
    m_timers->Set(IDT_BACKUP_PROGRESS, kBackupProgressPeriodMs);
    // Set for every run; a pause or failure clears it, and CopyFinished picks its message from it.
    m_completed = true;
    // Each callback carries this generation and a QPointer. A callback arriving after the dialog
    // is deleted, closed or restarted does nothing.
    const uint64_t generation = ++m_generation;
    const QPointer<CBackupDlg> self(this);
    BackupCopy::Callbacks callbacks;
    callbacks.started = [self, generation](int) {
        platform::PostToUi([self, generation] {
            if (self && self->m_generation == generation) {
                self->SetProgress(0);
            }
        });
    };
    // rowOf is captured by value because the local vector ends with this call.
    callbacks.done = [self, generation, rowOf](int index, CopyOutcome outcome) {
        const int row = rowOf[size_t(index)];
        platform::PostToUi([self, generation, row, outcome] {
            if (self && self->m_generation == generation) {
                self->CopyEnded(row, outcome);
            }
        });
    };
    callbacks.finished = [self, generation](int copied, int failed, bool paused) {
        platform::PostToUi([self, generation, copied, failed, paused] {
            if (self && self->m_generation == generation) {
                self->CopyFinished(copied, failed, paused);
            }
        });
    };
    m_copy.Start(m_sourceRoot, m_target, std::move(remaining), std::move(callbacks));
    // Until CopyFinished, only pause stays usable; exit and browse wait for the worker.
    Control(IDC_BACKUP_START)->setEnabled(false);
    Control(IDC_BACKUP_PAUSE)->setEnabled(true);
    Control(IDC_BACKUP_EXIT)->setEnabled(false);
    Control(IDC_BACKUP_BROWSE)->setEnabled(false);
    m_host.WriteSystemLog(kEventSystem, Get(IDS_BACKUP_STARTING));
    // A range of 0 to 0 makes QProgressBar show a busy indicator until CopyFinished restores 0 to
    // 1.
    static_cast<QProgressBar*>(Control(IDC_BACKUP_ANIMATION))->setRange(0, 0);
}

void CBackupDlg::CopyEnded(int row, CopyOutcome outcome) {
    ++m_copiesEnded;
    // Each recording fills the bar; the next started callback sets it back to 0.
    SetProgress(100);
    // A recording goes from the list once its copy is there; a failed one stays.
    if (CopyIsThere(outcome)) {
        m_copied[size_t(row)] = true;
        // The model's order may differ from m_rows after sorting, so the row is found by item
        // rather than by index.
        m_model->RemoveRows({m_model->RowOfItem(uint32_t(row))});
    }
}

void CBackupDlg::CopyFinished(int copied, int failed, bool paused) {
    SetProgress(100);
    m_timers->Kill(IDT_BACKUP_PROGRESS);
    static_cast<QProgressBar*>(Control(IDC_BACKUP_ANIMATION))->setRange(0, 1);
    Control(IDC_BACKUP_PAUSE)->setEnabled(false);
    Control(IDC_BACKUP_EXIT)->setEnabled(true);
    Control(IDC_BACKUP_BROWSE)->setEnabled(true);
    // A pause before any recording ended re-enables start and logs the backup as held, without
    // closing.
    if (paused && copied == 0 && failed == 0) {
        // Paused before the first recording: nothing was copied; the copy may start again.
        platform::ShowMessageBox(this, Get(IDS_COPY_FINISHED), Get(IDS_BACKUP_CAPTION),
                                 platform::MB_OK, platform::MB_ICONINFORMATION);
        Control(IDC_BACKUP_START)->setEnabled(true);
        m_host.WriteSystemLog(kEventSystem, Get(IDS_BACKUP_IN_ABEYANCE));
        return;
    }
    // Failures leave m_completed false and the dialog open.
    if (failed > 0) {
        // Only what happened: how many are missing. No "finished" follows, as the backup is not.
        char text[256];
        std::snprintf(text, sizeof text, Get(IDS_COPY_FAILURES).c_str(), failed);
        platform::ShowMessageBox(this, text, Get(IDS_BACKUP_CAPTION), platform::MB_OK,
                                 platform::MB_ICONEXCLAMATION);
        m_completed = false;
        m_host.WriteSystemLog(kEventSystem, text);
        // The recordings that were not copied stay listed for another try.
        Control(IDC_BACKUP_START)->setEnabled(true);
        return;
    }
    // A run paused after copying something also ends here, with the copy-finished text instead of
    // the backup-finished one, and closes too.
    platform::ShowMessageBox(this, Get(m_completed ? IDS_BACKUP_FINISHED : IDS_COPY_FINISHED),
                             Get(IDS_BACKUP_CAPTION), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
    m_completed = false;
    m_host.WriteSystemLog(kEventSystem, Get(IDS_BACKUP_COMPLETING));
    // The dialog closes by itself after the delay, through OnTimer.
    m_timers->Set(IDT_BACKUP_CLOSE, kBackupCloseDelayMs);
}

void CBackupDlg::OnCopyPause() {
    // Start stays disabled until the worker's finished callback reaches CopyFinished.
    m_completed = false;
    m_copy.Pause();
    Control(IDC_BACKUP_PAUSE)->setEnabled(false);
    Control(IDC_BACKUP_EXIT)->setEnabled(true);
}

void CBackupDlg::OnDirectorySave() {
    // The check box has already toggled on click; setting it again keeps it and m_keepTarget in
    // step.
    m_keepTarget = !m_keepTarget;
    static_cast<QCheckBox*>(Control(IDC_BACKUP_KEEP_TARGET))->setChecked(m_keepTarget);
}

void CBackupDlg::OnTimer(int id) {
    if (id == IDT_BACKUP_PROGRESS) {
        // Each tick adds 5; from 0 the value stops at 105, while the bar shows 100.
        if (m_progress < 101) {
            SetProgress(m_progress + 5);
        }
    } else if (id == IDT_BACKUP_CLOSE) {
        // The close timer is killed before accept() so it cannot fire again during the close.
        m_timers->Kill(IDT_BACKUP_CLOSE);
        accept();
    }
}

void CBackupDlg::SaveTarget() {
    platform::ProfileFile settings(m_host.SettingsPath());
    // A kept but empty target writes nothing, so the earlier setting stays.
    if (!m_keepTarget) {
        settings.WriteString(kBackupSection, kBackupDirKey, kNoFolder);
    } else if (!m_target.empty()) {
        settings.WriteString(kBackupSection, kBackupDirKey, m_target);
    }
}

void CBackupDlg::done(int result) {
    // The copy in hand finishes before the window goes; the rest is left.
    m_copy.Cancel();
    // Bumping the generation drops any callbacks still queued from this run before the window
    // goes.
    ++m_generation;
    m_timers->KillAll();
    SaveTarget();
    QDialog::done(result);
}

}  // namespace dvr
