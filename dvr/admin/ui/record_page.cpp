/*
 * Edits the recording settings kept in the shared AdminEdits, except capture size, which is
 * changed at once through the main dialog. The constructor builds the widgets and fills them from
 * the edits and the main dialog's live state. Each handler then writes the user's change back into
 * the edits. A channel's display rate caps its record rate: FillRateLists rebuilds each record
 * list from the rates up to the display rate, and SelectRates keeps both lists' selections
 * matching the edits. While channels are busy, changes are refused with a message and the shown
 * value is put back from the edits.
 */
#include "dvr/admin/ui/record_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "dvr/admin/admin_page_rules.h"
#include "dvr/admin/resolution_changer.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr unsigned kLabelColour = 0x6405B7;  // RGB(183, 5, 100)
// The limit edits take at most three digits, so a typed limit can be up to 999.
constexpr int kLimitDigits = 3;
// Indexed by channel number; slot 0 is a placeholder so that channels 1 to kChannels index the
// array directly.
constexpr int kDisplayIds[kSlots] = {0, IDC_REC_DISPLAY_RATE1, IDC_REC_DISPLAY_RATE2,
                                     IDC_REC_DISPLAY_RATE3, IDC_REC_DISPLAY_RATE4};

// The validator is parented to the edit, so it goes away with it. The pattern also matches an
// empty text, so an empty limit still reaches OnLimit and is judged by CheckFreeSpaceLimit.
QLineEdit* LimitEdit(int id) {
    auto* edit = Named(new QLineEdit, id);
    edit->setMaxLength(kLimitDigits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    edit->setMaximumWidth(60);
    return edit;
}

// The rate is read from the item's text, not from its index, because each record list holds a
// different set of rates.
int ChosenRate(const QComboBox* list) {
    return TypedNumber(list->currentText().toStdString());
}

}  // namespace

// BuildControls must run before OnInitDialog, which writes into the widgets it creates.
CMyPropertyPage5::CMyPropertyPage5(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent)
    : QWidget(parent), m_main(main), m_edits(edits) {
    setObjectName(QString::number(IDD_RECORD_PAGE));
    BuildControls();
    OnInitDialog();
    SwallowSpaceKey(this);
}

QWidget* CMyPropertyPage5::Control(int id) const {
    return FindControl(this, id);
}

void CMyPropertyPage5::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* limits = new QGroupBox(Text(IDS_DLG_REC_LIMIT_GROUP));
    auto* limitGrid = new QGridLayout(limits);
    m_recordFree = Named(new CColorLabel, IDC_REC_RECORD_FREE);
    m_backupFree = Named(new CColorLabel, IDC_REC_BACKUP_FREE);
    m_recordFree->SetTextColor(kLabelColour);
    m_backupFree->SetTextColor(kLabelColour);
    m_recordLimit = LimitEdit(IDC_REC_RECORD_LIMIT);
    m_backupLimit = LimitEdit(IDC_REC_BACKUP_LIMIT);
    m_auto = Named(new QCheckBox(Text(IDS_DLG_REC_DEFAULT_FOLDER)), IDC_REC_AUTO_DELETE);
    m_autoBackup =
        Named(new QCheckBox(Text(IDS_DLG_REC_BACKUP_FOLDER)), IDC_REC_AUTO_DELETE_BACKUP);
    limitGrid->addWidget(new QLabel(Text(IDS_DLG_REC_DEFAULT_FOLDER)), 0, 0);
    limitGrid->addWidget(m_recordFree, 0, 1);
    limitGrid->addWidget(m_recordLimit, 0, 2);
    limitGrid->addWidget(new QLabel(Text(IDS_DLG_REC_BACKUP_FOLDER)), 1, 0);
    limitGrid->addWidget(m_backupFree, 1, 1);
    limitGrid->addWidget(m_backupLimit, 1, 2);
    limitGrid->setColumnStretch(1, 1);
    layout->addWidget(limits);

    auto* deletion = new QGroupBox(Text(IDS_DLG_REC_AUTO_GROUP));
    auto* deletionRow = new QHBoxLayout(deletion);
    deletionRow->addWidget(m_auto);
    deletionRow->addWidget(m_autoBackup);
    deletionRow->addStretch();
    layout->addWidget(deletion);

    auto* rates = new QGroupBox(Text(IDS_DLG_REC_RATE_GROUP));
    auto* rateGrid = new QGridLayout(rates);
    rateGrid->addWidget(new QLabel(Text(IDS_DLG_REC_DISPLAY_RATE)), 1, 0);
    rateGrid->addWidget(new QLabel(Text(IDS_DLG_REC_RECORD_RATE)), 2, 0);
    m_displayAll = Named(new QComboBox, IDC_REC_DISPLAY_RATE_ALL);
    m_recordAll = Named(new QComboBox, IDC_REC_RECORD_RATE_ALL);
    m_displayAll->addItem(Text(IDS_DLG_REC_ALL));
    m_recordAll->addItem(Text(IDS_DLG_REC_ALL));
    // The display "All" list gets every display rate after its "All" entry at index 0. The record
    // "All" list is filled later by FillRateLists, because its rates depend on the lowest display
    // rate.
    for (int rate : kDisplayRates) {
        m_displayAll->addItem(QString::number(rate));
    }
    auto* resolutions = new QGroupBox(Text(IDS_DLG_REC_RESOLUTION_GROUP));
    auto* resolutionGrid = new QGridLayout(resolutions);
    // Channel ch takes column ch of the rate grid. The resolution grid holds two channels per row:
    // ch 1 uses row 0, columns 0 and 1; ch 2 uses row 0, columns 2 and 3; ch 3 uses row 1, columns
    // 0 and 1.
    for (int ch = 1; ch <= kChannels; ++ch) {
        rateGrid->addWidget(new QLabel("Ch" + QString::number(ch)), 0, ch, Qt::AlignCenter);
        m_display[ch] = Named(new QComboBox, kDisplayIds[ch]);
        for (int rate : kDisplayRates) {
            m_display[ch]->addItem(QString::number(rate));
        }
        // Left empty here; FillRateLists fills the record lists once the display rates are known.
        m_record[ch] = Named(new QComboBox, IDC_REC_RECORD_RATE1 + ch - 1);
        rateGrid->addWidget(m_display[ch], 1, ch);
        rateGrid->addWidget(m_record[ch], 2, ch);
        // activated is emitted only for a user's choice, not for setCurrentIndex, so the
        // selections the page sets itself never re-enter these handlers.
        connect(m_display[ch], &QComboBox::activated, this, [this, ch] { OnDisplayRate(ch); });
        connect(m_record[ch], &QComboBox::activated, this, [this, ch] { OnRecordRate(ch); });

        m_resolution[ch] = Named(new QComboBox, IDC_REC_RESOLUTION1 + ch - 1);
        m_resolution[ch]->addItem(Text(IDS_DLG_REC_REGULAR));
        m_resolution[ch]->addItem(Text(IDS_DLG_REC_HIGH));
        resolutionGrid->addWidget(new QLabel("Ch" + QString::number(ch)), (ch - 1) / 2,
                                  (ch - 1) % 2 * 2);
        resolutionGrid->addWidget(m_resolution[ch], (ch - 1) / 2, (ch - 1) % 2 * 2 + 1);
        connect(m_resolution[ch], &QComboBox::activated, this, [this, ch] { OnResolution(ch); });
    }
    rateGrid->addWidget(new QLabel(Text(IDS_DLG_REC_ALL)), 0, kChannels + 1, Qt::AlignCenter);
    rateGrid->addWidget(m_displayAll, 1, kChannels + 1);
    rateGrid->addWidget(m_recordAll, 2, kChannels + 1);
    layout->addWidget(rates);
    resolutionGrid->addWidget(new QLabel(Text(IDS_DLG_REC_NOTE1) + Text(IDS_DLG_REC_NOTE2)), 2, 0,
                              1, 4);
    layout->addWidget(resolutions);
    layout->addStretch();

    // editingFinished fires on Return or loss of focus, and only while the validator accepts the
    // text.
    connect(m_recordLimit, &QLineEdit::editingFinished, this, &CMyPropertyPage5::OnRecordLimit);
    connect(m_backupLimit, &QLineEdit::editingFinished, this, &CMyPropertyPage5::OnBackupLimit);
    // clicked arrives after the box has already toggled; OnAutoDelete sets the box again from its
    // own flag, so the flag decides what is shown.
    connect(m_auto, &QCheckBox::clicked, this, [this] { OnAutoDelete(false); });
    connect(m_autoBackup, &QCheckBox::clicked, this, [this] { OnAutoDelete(true); });
    connect(m_displayAll, &QComboBox::activated, this, &CMyPropertyPage5::OnAllDisplayRates);
    connect(m_recordAll, &QComboBox::activated, this, &CMyPropertyPage5::OnAllRecordRates);
}

// Each resolution list shows index 1 when the live resolution is 2 and index 0 for any other
// value. A channel's resolution and display lists are disabled while its camera is off. The
// display "All" list is enabled only if at least one camera is on.
void CMyPropertyPage5::OnInitDialog() {
    ShowDiskSpace();
    FillRateLists(true);
    // Any nonzero stored value counts as on and is narrowed to 1, so OnAutoDelete can toggle
    // simply between 0 and 1.
    m_autoDelete = m_edits.autoDelete != 0 ? 1 : 0;
    m_autoDeleteBackup = m_edits.autoDeleteBackup != 0 ? 1 : 0;
    m_auto->setChecked(m_autoDelete == 1);
    m_autoBackup->setChecked(m_autoDeleteBackup == 1);
    const ChannelState& channels = m_main.m_channels;
    bool anyOn = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const bool on = channels.cameraOn[ch] != 0;
        anyOn = anyOn || on;
        m_resolution[ch]->setCurrentIndex(m_main.m_options.channel[ch].resolution == 2 ? 1 : 0);
        m_resolution[ch]->setEnabled(on);
        m_display[ch]->setCurrentIndex(DisplayRateIndex(m_edits.displayRate[ch]));
        m_display[ch]->setEnabled(on);
    }
    m_displayAll->setCurrentIndex(0);
    m_displayAll->setEnabled(anyOn);
}

// Shows each root's free space as reported by the main dialog's disk-space object. The limit edits
// show the limits currently held in the edits.
void CMyPropertyPage5::ShowDiskSpace() {
    const CDiskSpace& disk = m_main.m_diskSpace;
    const std::string& record = m_main.m_paths.recordRoot;
    const std::string& backup = m_main.m_paths.backupRoot;
    SetColourLabel(m_recordFree,
                   QString::fromStdString(FreeSpaceText(record, disk.GetFreeSpace(record, 1))),
                   kLabelColour);
    SetColourLabel(m_backupFree,
                   QString::fromStdString(FreeSpaceText(backup, disk.GetFreeSpace(backup, 1))),
                   kLabelColour);
    m_recordLimit->setText(QString::number(m_edits.recordLimitGb));
    m_backupLimit->setText(QString::number(m_edits.backupLimitGb));
}

// Rebuilds every channel's record list with the rates up to that channel's display rate, then
// reselects it. It also finds the lowest display rate among the channels whose camera is on, and
// offers only the rates up to that value in the record "All" list, so any rate chosen there is
// valid for every such channel. For example, display rates of 30 and 10 on live cameras give an
// "All" list reaching only 10. Enabled states are set only when atStart is true; later calls leave
// them as they are.
void CMyPropertyPage5::FillRateLists(bool atStart) {
    const ChannelState& channels = m_main.m_channels;
    int lowest = 0;  // the lowest display rate of the channels whose camera is on
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_record[ch]->clear();
        for (int rate : RecordRatesUpTo(m_edits.displayRate[ch])) {
            m_record[ch]->addItem(QString::number(rate));
        }
        SelectRates(ch);
        // lowest == 0 means no live channel has been seen yet.
        if (channels.cameraOn[ch] && (lowest == 0 || m_edits.displayRate[ch] < lowest)) {
            lowest = m_edits.displayRate[ch];
        }
        if (atStart) {
            m_record[ch]->setEnabled(channels.cameraOn[ch] != 0);
        }
    }
    // Keeps the "All" entry at index 0 and removes the rest.
    while (m_recordAll->count() > 1) {
        m_recordAll->removeItem(1);
    }
    if (lowest != 0) {
        for (int rate : RecordRatesUpTo(lowest)) {
            m_recordAll->addItem(QString::number(rate));
        }
    }
    // With no camera on, only "All" remains and the list is disabled at start.
    m_recordAll->setCurrentIndex(0);
    if (atStart) {
        m_recordAll->setEnabled(lowest != 0);
    }
}

// The record index is clamped to the last item, so a stored rate above the list's range shows the
// highest listed rate; the edits keep their value. An empty list gives index -1, which shows no
// selection.
void CMyPropertyPage5::SelectRates(int ch) {
    m_display[ch]->setCurrentIndex(DisplayRateIndex(m_edits.displayRate[ch]));
    m_record[ch]->setCurrentIndex(
        std::min(RecordRateIndex(m_edits.recordRate[ch]), m_record[ch]->count() - 1));
}

// Checks the typed limit against the root's current free space. On Accept, the typed number is
// written straight into the edits through the reference. On Refuse, a message is shown and the
// edit is restored. On Restore, the edit is restored silently.
void CMyPropertyPage5::OnLimit(bool backup) {
    QLineEdit* edit = backup ? m_backupLimit : m_recordLimit;
    int& limit = backup ? m_edits.backupLimitGb : m_edits.recordLimitGb;
    const std::string& root = backup ? m_main.m_paths.backupRoot : m_main.m_paths.recordRoot;
    const int free = m_main.m_diskSpace.GetFreeSpace(root, 1);
    switch (CheckFreeSpaceLimit(edit->text().toStdString(), free)) {
        case LimitVerdict::Accept:
            limit = TypedNumber(edit->text().toStdString());
            return;
        case LimitVerdict::Refuse:
            Inform(this, IDS_LIMIT_NOT_BELOW_FREE, IDS_SYSTEM);
            break;
        case LimitVerdict::Restore:
            break;
    }
    // Reached only on Refuse or Restore; it puts back the last accepted limit.
    edit->setText(QString::number(limit));
}

void CMyPropertyPage5::OnRecordLimit() {
    OnLimit(false);
}

void CMyPropertyPage5::OnBackupLimit() {
    OnLimit(true);
}

// Refused while any channel is busy, with the box set back to the stored flag. Otherwise the
// stored flag is flipped rather than read from the box, and the new value goes into the edits for
// the sheet's OK.
void CMyPropertyPage5::OnAutoDelete(bool backup) {
    QCheckBox* box = backup ? m_autoBackup : m_auto;
    int& member = backup ? m_autoDeleteBackup : m_autoDelete;
    if (AnyChannelBusy(m_main)) {
        ShowChannelsBusy(this);
        box->setChecked(member == 1);
        return;
    }
    member = member == 1 ? 0 : 1;
    (backup ? m_edits.autoDeleteBackup : m_edits.autoDelete) = member;
    box->setChecked(member == 1);
}

void CMyPropertyPage5::StoreRecordRate(int ch, int rate) {
    m_edits.recordRate[ch] = rate;
    SelectRates(ch);
}

// Steps in order: cap the rate for a high-resolution capture, store it, rebuild the record lists
// under the new cap, then lower the record rate if it now exceeds the display rate. For example,
// choosing 30 at resolution 2 stores 15, and a record rate of 20 is lowered to 15.
void CMyPropertyPage5::ApplyDisplayRate(int ch, int rate) {
    // A 640x480 capture runs at 15 frames a second at most.
    if (m_main.m_options.channel[ch].resolution == 2) {
        rate = std::min(rate, kHighResolutionMaxRate);
    }
    m_edits.displayRate[ch] = rate;
    FillRateLists(false);
    if (rate < m_edits.recordRate[ch]) {
        StoreRecordRate(ch, rate);  // never recorded faster than shown
    }
    // Needed because the display list still shows the rate that was chosen, not the capped one
    // that was stored.
    SelectRates(ch);
}

// An unchanged choice does nothing. Any real choice resets the record "All" list to its "All"
// entry, since the channels may no longer share one rate. A busy channel gets its selection
// restored from the edits.
void CMyPropertyPage5::OnRecordRate(int ch) {
    const int rate = ChosenRate(m_record[ch]);
    if (rate == m_edits.recordRate[ch]) {
        return;
    }
    m_recordAll->setCurrentIndex(0);
    if (ChannelBusy(m_main, ch)) {
        ShowChannelsBusy(this);
        SelectRates(ch);
        return;
    }
    StoreRecordRate(ch, rate);
}

void CMyPropertyPage5::OnDisplayRate(int ch) {
    const int rate = ChosenRate(m_display[ch]);
    if (rate == m_edits.displayRate[ch]) {
        return;
    }
    // The display "All" list is reset to its "All" entry even when the change is then refused.
    m_displayAll->setCurrentIndex(0);
    if (ChannelBusy(m_main, ch)) {
        ShowChannelsBusy(this);
        SelectRates(ch);
        return;
    }
    ApplyDisplayRate(ch, rate);
}

// The busy check comes first, so even picking the "All" entry itself while busy shows the message.
// Channels whose camera is off are skipped and keep their rates.
void CMyPropertyPage5::ForEachChannelOn(QComboBox* allList,
                                        const std::function<void(int ch, int rate)>& apply) {
    if (AnyChannelBusy(m_main)) {
        ShowChannelsBusy(this);
        allList->setCurrentIndex(0);
        return;
    }
    if (allList->currentIndex() == 0) {
        return;  // "All" itself
    }
    const int rate = ChosenRate(allList);
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_main.m_channels.cameraOn[ch]) {
            apply(ch, rate);
        }
    }
}

void CMyPropertyPage5::OnAllDisplayRates() {
    ForEachChannelOn(m_displayAll, [this](int ch, int rate) { ApplyDisplayRate(ch, rate); });
}

void CMyPropertyPage5::OnAllRecordRates() {
    ForEachChannelOn(m_recordAll, [this](int ch, int rate) { StoreRecordRate(ch, rate); });
}

// The list index plus one is the resolution value: index 0 gives 1 and index 1 gives 2. The change
// goes through the main dialog at once, not through the edits. If refused or failed, the list is
// set back to the live resolution.
void CMyPropertyPage5::OnResolution(int ch) {
    const int wanted = m_resolution[ch]->currentIndex() + 1;
    const int live = m_main.m_options.channel[ch].resolution;
    if (wanted == live) {
        return;
    }
    switch (m_main.ChangeResolution(ch, wanted, false)) {
        case ResolutionOutcome::Changed: {
            // 640x480 runs at 15 frames a second at most: the copies follow the capture.
            if (wanted == 2) {
                // The display rate is capped first, so that the record rate stays at or below it.
                // For example, display 30 and record 20 become 15 and 15.
                m_edits.displayRate[ch] = std::min(m_edits.displayRate[ch], kHighResolutionMaxRate);
                m_edits.recordRate[ch] = std::min(m_edits.recordRate[ch], m_edits.displayRate[ch]);
            }
            // Called with atStart false, so the controls' enabled states stay unchanged.
            FillRateLists(false);
            return;
        }
        case ResolutionOutcome::Refused:
            ShowChannelsBusy(this);
            break;
        case ResolutionOutcome::Failed:
            Inform(this, IDS_CAMERA_ON_FAILED, IDS_STATUS);
            break;
    }
    // Reached only when the change was refused or failed.
    m_resolution[ch]->setCurrentIndex(m_main.m_options.channel[ch].resolution == 2 ? 1 : 0);
}

}  // namespace dvr
