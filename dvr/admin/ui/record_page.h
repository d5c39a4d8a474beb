// The "Record" page of the administration sheet: the free space to keep on each root, the
// automatic deletion switches, each channel's display and record rates (put in force after the
// sheet's OK) and each channel's capture size (changed at once).
#pragma once

#include <QWidget>
#include <array>
#include <functional>

#include "dvr/admin/admin_values.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace dvr {

class CColorLabel;
class CDvrMainDlg;

class CMyPropertyPage5 : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage5(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    QComboBox* DisplayList(int ch) const { return m_display[ch]; }
    QComboBox* RecordList(int ch) const { return m_record[ch]; }
    QComboBox* ResolutionList(int ch) const { return m_resolution[ch]; }

    void OnRecordLimit();
    void OnBackupLimit();
    void OnAutoDelete(bool backup);
    void OnDisplayRate(int ch);
    void OnRecordRate(int ch);
    void OnAllDisplayRates();
    void OnAllRecordRates();
    void OnResolution(int ch);

private:
    void BuildControls();
    void OnInitDialog();
    void ShowDiskSpace();
    void FillRateLists(bool atStart);
    void SelectRates(int ch);
    void ApplyDisplayRate(int ch, int rate);
    void StoreRecordRate(int ch, int rate);
    void OnLimit(bool backup);
    // An all-channels list: refused while any channel is busy, else the chosen rate for every
    // channel whose camera is on.
    void ForEachChannelOn(QComboBox* allList, const std::function<void(int ch, int rate)>& apply);

    CDvrMainDlg& m_main;
    AdminEdits& m_edits;
    int m_autoDelete = 0;
    int m_autoDeleteBackup = 0;
    CColorLabel* m_recordFree = nullptr;
    CColorLabel* m_backupFree = nullptr;
    QLineEdit* m_recordLimit = nullptr;
    QLineEdit* m_backupLimit = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_autoBackup = nullptr;
    std::array<QComboBox*, kSlots> m_display{};
    std::array<QComboBox*, kSlots> m_record{};
    std::array<QComboBox*, kSlots> m_resolution{};
    QComboBox* m_displayAll = nullptr;
    QComboBox* m_recordAll = nullptr;
};

}  // namespace dvr
