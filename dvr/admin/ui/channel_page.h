// The "Channel/ Predefined" page of the administration sheet: the week's reservations of the
// four channels with the way into the reservation dialog, the channel names and the time-stamp
// switches. Names and switches wait in the edit copies for the sheet's OK.
#pragma once

#include <QWidget>
#include <array>

#include "dvr/admin/admin_values.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace dvr {

class CDvrMainDlg;

class CMyPropertyPage4 : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage4(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    QLineEdit* NameEdit(int ch) const { return m_names[ch]; }
    // What the table shows for a weekday (1 = Sunday) and a channel.
    QString CellText(int weekday, int ch) const;

    void OnTimeStamp(int ch);
    void OnNameChanged();
    void OnPresettings();

private:
    void BuildControls();
    void FillTable();

    CDvrMainDlg& m_main;
    AdminEdits& m_edits;
    PerChannel<int> m_timeStamp{};
    std::array<QLineEdit*, kSlots> m_names{};
    std::array<QCheckBox*, kSlots> m_stamps{};
    QTableWidget* m_table = nullptr;
};

}  // namespace dvr
