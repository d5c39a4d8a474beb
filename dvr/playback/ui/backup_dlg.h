// The backup copy: the recordings chosen in the player's list are copied into a folder of the
// user's choice, keeping their hour and channel folders, on a worker (BackupCopy) with a bar
// that fills during each recording, and a pause. The folder can be remembered in the settings
// file ([Backup] Dir).
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dvr/playback/backup_copy.h"
#include "dvr/playback/playback_host.h"

class QTableView;

namespace platform {
class TimerHost;
}

namespace dvr {

struct BackupPrompts {
    // The folder the user picks; empty when cancelled.
    std::function<std::string(QWidget* parent)> chooseFolder;
};
BackupPrompts StandardBackupPrompts();

class RecordingListModel;

class CBackupDlg : public QDialog {
    Q_OBJECT
public:
    // rows: the chosen recordings, listed from sourceRoot.
    CBackupDlg(PlaybackHost& host, std::string sourceRoot, std::vector<RecordingRow> rows,
               QWidget* parent = nullptr, BackupPrompts prompts = StandardBackupPrompts(),
               FileCopier copier = CopyFileBytes);
    ~CBackupDlg() override;

    void OnInitDialog();
    void OnBrowseTarget();
    void OnCopyStart();
    void OnCopyPause();
    void OnDirectorySave();
    void OnTimer(int id);

    QWidget* Control(int id) const;
    QTableView* List() const { return m_list; }
    const std::string& Target() const { return m_target; }
    bool Copying() const { return m_copy.Running(); }
    int Progress() const { return m_progress; }
    // Copies that ended, whatever their outcome.
    int CopiesEnded() const { return m_copiesEnded; }
    platform::TimerHost& Timers() { return *m_timers; }

    // Every way out: the copy is stopped and the folder choice saved.
    void done(int result) override;

private:
    void BuildControls();
    void SetProgress(int value);
    void CopyEnded(int row, CopyOutcome outcome);
    void CopyFinished(int copied, int failed, bool paused);
    void SaveTarget();

    PlaybackHost& m_host;
    std::string m_sourceRoot;
    std::vector<RecordingRow> m_rows;  // oldest first; each the list's item of its index
    std::vector<bool> m_copied;
    BackupPrompts m_prompts;
    BackupCopy m_copy;
    platform::TimerHost* m_timers = nullptr;
    std::string m_target;
    bool m_keepTarget = false;
    bool m_completed = false;
    int m_progress = 0;
    int m_copiesEnded = 0;
    uint64_t m_generation = 0;
    std::map<int, QWidget*> m_controls;
    QTableView* m_list = nullptr;
    RecordingListModel* m_model = nullptr;
};

}  // namespace dvr
