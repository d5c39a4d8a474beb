// The "Directory/password" page of the administration sheet: the record root and the backup
// root (put in force by the sheet's OK), backup recording on or off, and the user password,
// which is changed at once.
#pragma once

#include <QWidget>
#include <string>

#include "dvr/admin/admin_values.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace dvr {

class CColorLabel;
class CDvrMainDlg;

class CMyPropertyPage3 : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage3(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent = nullptr);

    QWidget* Control(int id) const;

    void OnRecordRoot();
    void OnBackupRoot();
    void OnBackupSwitch();
    void OnChangePassword();

private:
    void BuildControls();
    void ShowPaths();
    void ChooseRoot(bool recordRoot);
    void ShowBackupState();

    CDvrMainDlg& m_main;
    AdminEdits& m_edits;
    // What the page shows: the roots and the backup check.
    std::string m_recordRoot;
    std::string m_backupRoot;
    bool m_backupCheck = false;
    CColorLabel* m_recordLabel = nullptr;
    CColorLabel* m_backupLabel = nullptr;
    QCheckBox* m_backupSwitch = nullptr;
    CColorLabel* m_backupState = nullptr;
    QLineEdit* m_current = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};

}  // namespace dvr
