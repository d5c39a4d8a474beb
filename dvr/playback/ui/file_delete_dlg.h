// The choice of the recording roots to empty: the record root, the backup root, or both.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;

namespace dvr {

class CFileDeleteDlg : public QDialog {
    Q_OBJECT
public:
    CFileDeleteDlg(const std::string& recordRoot, const std::string& backupRoot,
                   QWidget* parent = nullptr);

    void OnDefaultFolder();
    void OnBackupFolder();
    bool DeleteRecordRoot() const { return m_recordRoot; }
    bool DeleteBackupRoot() const { return m_backupRoot; }
    QCheckBox* RecordBox() const { return m_recordBox; }
    QCheckBox* BackupBox() const { return m_backupBox; }

private:
    bool m_recordRoot = false;
    bool m_backupRoot = false;
    QCheckBox* m_recordBox = nullptr;
    QCheckBox* m_backupBox = nullptr;
};

}  // namespace dvr
