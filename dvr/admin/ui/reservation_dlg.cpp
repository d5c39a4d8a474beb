/*
 * Runs a modal editor over a ReservationStore. Check boxes choose channels and weekdays, and
 * combos choose an hour range and a function. Apply hands the choice to the store, and Cancel
 * clears the chosen channel and day cells. The controls unlock in stages: checking a channel
 * enables the weekdays, and checking a weekday enables the hours, the function and the buttons.
 * After a successful write or a cancel, the week table is redrawn from the store and every choice
 * is cleared. RunReservationDialog builds the store over the settings file and sends its log lines
 * to the main window.
 */
#include "dvr/admin/ui/reservation_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dvr/admin/ui/page_support.h"
#include "dvr/admin/ui/week_table.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// Slot 0 is a placeholder so that channel numbers index the array directly.
constexpr int kChannelIds[kChannels + 1] = {0, IDC_RES_CHANNEL1, IDC_RES_CHANNEL2, IDC_RES_CHANNEL3,
                                            IDC_RES_CHANNEL4};
// The function texts are read from three consecutive string ids starting at IDS_DLG_RES_MOTION.
// The index chosen is passed to the store as is.
constexpr int kFunctions = 3;

}  // namespace

// The list is filled from the store before ClearChoices runs, so the dialog opens showing the week
// with only the channel boxes enabled.
CReservationDlg::CReservationDlg(ReservationStore& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setObjectName("CReservationDlg");
    setWindowTitle(Text(IDS_DLG_RESERVATION));
    BuildControls();
    RefreshList();
    ClearChoices();
}

void CReservationDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* channels = new QHBoxLayout;
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels[ch] = Named(new QCheckBox("Ch" + QString::number(ch)), kChannelIds[ch]);
        channels->addWidget(m_channels[ch]);
        connect(m_channels[ch], &QCheckBox::clicked, this,
                [this, ch](bool checked) { OnChannelClicked(ch, checked); });
    }
    m_allChannels = Named(new QCheckBox(Text(IDS_DLG_RES_ALL)), IDC_RES_ALL_CHANNELS);
    channels->addWidget(m_allChannels);
    channels->addStretch();
    connect(m_allChannels, &QCheckBox::clicked, this, &CReservationDlg::OnAllChannelsClicked);
    layout->addLayout(channels);

    auto* days = new QHBoxLayout;
    for (int d = 1; d <= kWeekdays; ++d) {
        // Day texts and ids run consecutively from Sunday, so d = 1 is Sunday.
        m_days[d] = Named(new QCheckBox(Text(IDS_DLG_RES_SUNDAY + d - 1)), IDC_RES_SUNDAY + d - 1);
        days->addWidget(m_days[d]);
        connect(m_days[d], &QCheckBox::clicked, this,
                [this, d](bool checked) { OnDayClicked(d, checked); });
    }
    m_allDays = Named(new QCheckBox(Text(IDS_DLG_RES_ALL)), IDC_RES_ALL_DAYS);
    days->addWidget(m_allDays);
    days->addStretch();
    connect(m_allDays, &QCheckBox::clicked, this, &CReservationDlg::OnAllDaysClicked);
    layout->addLayout(days);

    auto* hours = new QHBoxLayout;
    m_start = Named(new QComboBox, IDC_RES_START_HOUR);
    m_end = Named(new QComboBox, IDC_RES_END_HOUR);
    // Hours start at 0 and step by one, so a combo's index equals its hour; OnApply relies on this
    // when it passes currentIndex as the hour.
    for (int hour = 0; hour <= kLastHour; ++hour) {
        m_start->addItem(QString::number(hour));
        m_end->addItem(QString::number(hour));
    }
    m_function = Named(new QComboBox, IDC_RES_FUNCTION);
    for (int f = 0; f < kFunctions; ++f) {
        m_function->addItem(Text(IDS_DLG_RES_MOTION + f));
    }
    hours->addWidget(new QLabel(Text(IDS_DLG_RES_DAILY)));
    hours->addWidget(m_start);
    hours->addWidget(new QLabel(Text(IDS_DLG_RES_HOUR_TO)));
    hours->addWidget(m_end);
    hours->addWidget(new QLabel(Text(IDS_DLG_RES_HOUR)));
    hours->addWidget(m_function);
    hours->addWidget(new QLabel(Text(IDS_DLG_RES_WORK)));
    hours->addStretch();
    layout->addLayout(hours);

    auto* buttons = new QHBoxLayout;
    m_apply = Named(new QPushButton(Text(IDS_DLG_RES_APPLY)), IDC_RES_APPLY);
    m_cancelReservation =
        Named(new QPushButton(Text(IDS_DLG_RES_CANCEL)), IDC_RES_CANCEL_RESERVATION);
    auto* exit = Named(new QPushButton(Text(IDS_DLG_RES_EXIT)), IDC_RES_EXIT);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancelReservation);
    buttons->addStretch();
    buttons->addWidget(exit);
    connect(m_apply, &QPushButton::clicked, this, &CReservationDlg::OnApply);
    connect(m_cancelReservation, &QPushButton::clicked, this,
            &CReservationDlg::OnCancelReservation);
    // Exit only accepts the dialog; every change has already been written by the store.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(Text(IDS_DLG_RES_VIEW)));
    m_list = NewWeekTable(IDC_RES_LIST);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(m_list);
}

QWidget* CReservationDlg::Control(int id) const {
    return FindControl(this, id);
}

QString CReservationDlg::CellText(int weekday, int channel) const {
    return WeekTableCell(m_list, weekday, channel);
}

void CReservationDlg::RefreshList() {
    FillWeekTable(
        m_list, [this](int ch, int d) -> const ReservationEntry& { return m_store.Entry(ch, d); });
    FitWeekTable(m_list);
}

void CReservationDlg::EnableDays(bool on) {
    for (int d = 1; d <= kWeekdays; ++d) {
        m_days[d]->setEnabled(on);
    }
    m_allDays->setEnabled(on);
}

// Cancel is enabled only when the store holds at least one reservation.
void CReservationDlg::EnableSettings(bool on) {
    m_start->setEnabled(on);
    m_end->setEnabled(on);
    m_function->setEnabled(on);
    m_apply->setEnabled(on);
    m_cancelReservation->setEnabled(on && m_store.AnyReserved());
}

void CReservationDlg::ClearChoices() {
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels[ch]->setChecked(false);
    }
    m_allChannels->setChecked(false);
    for (int d = 1; d <= kWeekdays; ++d) {
        m_days[d]->setChecked(false);
    }
    m_allDays->setChecked(false);
    // Index -1 leaves the combos blank; if Apply were pressed then, the store would receive -1 for
    // start, end and function.
    for (QComboBox* combo : {m_start, m_end, m_function}) {
        combo->setCurrentIndex(-1);
    }
    EnableDays(false);
    EnableSettings(false);
}

std::vector<int> CReservationDlg::ChosenChannels() const {
    std::vector<int> chosen;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels[ch]->isChecked()) {
            chosen.push_back(ch);
        }
    }
    return chosen;
}

std::vector<int> CReservationDlg::ChosenDays() const {
    std::vector<int> chosen;
    for (int d = 1; d <= kWeekdays; ++d) {
        if (m_days[d]->isChecked()) {
            chosen.push_back(d);
        }
    }
    return chosen;
}

// Sets the box explicitly because OnAllChannelsClicked also calls this method. Checking any
// channel clears the day choice and disables the settings, so the days must be chosen again.
// Unchecking a channel clears "All"; when no channel is left, the days are cleared and disabled.
void CReservationDlg::OnChannelClicked(int channel, bool checked) {
    m_channels[channel]->setChecked(checked);
    if (checked) {
        // A new channel choice starts the day choice over.
        for (int d = 1; d <= kWeekdays; ++d) {
            m_days[d]->setChecked(false);
        }
        m_allDays->setChecked(false);
        EnableDays(true);
        EnableSettings(false);
        return;
    }
    m_allChannels->setChecked(false);
    if (ChosenChannels().empty()) {
        for (int d = 1; d <= kWeekdays; ++d) {
            m_days[d]->setChecked(false);
        }
        m_allDays->setChecked(false);
        EnableDays(false);
        EnableSettings(false);
    }
}

void CReservationDlg::OnAllChannelsClicked(bool checked) {
    m_allChannels->setChecked(checked);
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels[ch]->setChecked(checked);
    }
    // Checking all channels starts the day choice over as one channel does; unchecking them
    // leaves no channel.
    OnChannelClicked(1, checked);
    // Set again because the unchecked path in OnChannelClicked clears this box.
    m_allChannels->setChecked(checked);
}

// Checking one day is enough to enable the settings. Unchecking a day clears "All", and the
// settings are disabled only when no day remains.
void CReservationDlg::OnDayClicked(int weekday, bool checked) {
    m_days[weekday]->setChecked(checked);
    if (checked) {
        EnableSettings(true);
        return;
    }
    m_allDays->setChecked(false);
    if (ChosenDays().empty()) {
        EnableSettings(false);
    }
}

void CReservationDlg::OnAllDaysClicked(bool checked) {
    for (int d = 1; d <= kWeekdays; ++d) {
        m_days[d]->setChecked(checked);
    }
    m_allDays->setChecked(checked);
    EnableSettings(checked);
}

// Shows an information box with the given text under the predefining-function caption.
void CReservationDlg::Tell(int textId) {
    platform::ShowMessageBox(this, platform::Strings::Get(textId),
                             platform::Strings::Get(IDS_PREDEFINING_FUNCTION), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
}

// The store judges the choice. NoHours returns with no message, and the other refusals name the
// problem; in every refused case the choices stay in place so the user can correct them. Only
// Written redraws the week and clears the choices.
void CReservationDlg::OnApply() {
    ReservationChoice choice;
    choice.channels = ChosenChannels();
    choice.weekdays = ChosenDays();
    choice.start = m_start->currentIndex();
    choice.end = m_end->currentIndex();
    choice.function = m_function->currentIndex();
    switch (m_store.Apply(choice)) {
        case ReservationVerdict::NoHours:
            return;
        case ReservationVerdict::SameHours:
            Tell(IDS_PREDEFINE_RIGHT_TIME);
            return;
        case ReservationVerdict::NoFunction:
            Tell(IDS_CORRECT_FUNCTION);
            return;
        case ReservationVerdict::Overlap:
            Tell(IDS_PRESET_REPEATED);
            return;
        case ReservationVerdict::Written:
            break;
    }
    RefreshList();
    ClearChoices();
}

void CReservationDlg::OnCancelReservation() {
    // Clears the cells of every chosen channel on every chosen day, then redraws and clears as
    // Apply does.
    m_store.Cancel(ChosenChannels(), ChosenDays());
    RefreshList();
    ClearChoices();
}

// The profile file and the store live only for the dialog's exec. The log callback holds main by
// reference, which is valid because main outlives this call. Exit returns Accepted; closing the
// window returns Rejected.
int RunReservationDialog(CDvrMainDlg& main, QWidget* parent) {
    platform::ProfileFile file(main.m_paths.settingsPath);
    ReservationStore store(file, main.m_options, [&main](int channel, const std::string& text) {
        main.WriteLog(kEventPredefine, channel, text);
    });
    CReservationDlg dialog(store, parent);
    return dialog.exec();
}

}  // namespace dvr
