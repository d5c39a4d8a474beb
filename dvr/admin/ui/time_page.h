// The "Time" page of the administration sheet: the automatic exit time, the length of a record
// file and the channel rotation interval, kept in the edit copies until the sheet's OK.
#pragma once

#include <QWidget>

#include "dvr/admin/admin_values.h"

class QComboBox;

namespace dvr {

class CDvrMainDlg;

class CMyPropertyPage2 : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage2(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent = nullptr);

    QWidget* Control(int id) const;

    void OnExitHour(int index);
    void OnExitMinute(int index);
    void OnFileLength(int index);
    void OnRotation(int index);

private:
    void BuildControls();
    void OnInitDialog();
    void ShowFileLength();
    void ShowRotation();

    CDvrMainDlg& m_main;
    AdminEdits& m_edits;
    QComboBox* m_hour = nullptr;
    QComboBox* m_minute = nullptr;
    QComboBox* m_fileLength = nullptr;
    QComboBox* m_rotation = nullptr;
};

}  // namespace dvr
