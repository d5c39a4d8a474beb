// The reservation dialog: the administrator chooses channels and weekdays, an hour range and
// what runs in it, and applies it or clears the chosen cells; the list below shows the week.
// Every change goes to the settings file at once.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "dvr/admin/reservation_store.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace dvr {

class CDvrMainDlg;

class CReservationDlg : public QDialog {
    Q_OBJECT
public:
    CReservationDlg(ReservationStore& store, QWidget* parent = nullptr);

    // The control with a dialog id (objectName is the id).
    QWidget* Control(int id) const;
    // What the list shows in a weekday's row (1 = Sunday) and a channel's column.
    QString CellText(int weekday, int channel) const;

    void OnChannelClicked(int channel, bool checked);
    void OnAllChannelsClicked(bool checked);
    void OnDayClicked(int weekday, bool checked);
    void OnAllDaysClicked(bool checked);
    void OnApply();
    void OnCancelReservation();

private:
    void BuildControls();
    void RefreshList();
    void ClearChoices();
    void EnableDays(bool on);
    void EnableSettings(bool on);
    std::vector<int> ChosenChannels() const;
    std::vector<int> ChosenDays() const;
    void Tell(int textId);

    ReservationStore& m_store;
    std::array<QCheckBox*, kChannels + 1> m_channels{};
    QCheckBox* m_allChannels = nullptr;
    std::array<QCheckBox*, kWeekdays + 1> m_days{};
    QCheckBox* m_allDays = nullptr;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QComboBox* m_function = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancelReservation = nullptr;
    QTableWidget* m_list = nullptr;
};

// Runs the dialog modally over parent for the main window's reservations: its loaded copy, its
// settings file and its event log. Returns the dialog's result.
int RunReservationDialog(CDvrMainDlg& main, QWidget* parent);

}  // namespace dvr
