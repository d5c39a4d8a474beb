/*
 * Builds the channel page. It shows each channel's week of reservations, an edit field for each
 * channel name and a time-stamp switch for each channel. The table reads the reservations in force
 * from main.m_options and is filled again only after the reservation dialog is accepted. Names and
 * switches are written into the shared AdminEdits copy, which the sheet's OK applies. In the
 * constructor, a channel whose camera is off gets disabled controls. Its name is also locked while
 * the channel records or detects motion, or while any web viewer is signed in.
 */
#include "dvr/admin/ui/channel_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

#include "dvr/admin/admin_page_rules.h"
#include "dvr/admin/reservation_store.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/admin/ui/reservation_dlg.h"
#include "dvr/admin/ui/web_viewers.h"
#include "dvr/admin/ui/week_table.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr unsigned kNoteColour = 0x3205B6;  // RGB(182, 5, 50)
// Channels count from 1, so slot 0 holds no id and is never read.
constexpr int kNameIds[kSlots] = {0, IDC_CHN_NAME1, IDC_CHN_NAME2, IDC_CHN_NAME3, IDC_CHN_NAME4};
constexpr int kDayColumnWidth = 43;
constexpr int kChannelColumnWidth = 97;
constexpr int kRowHeight = 22;

// Letters and digits only, however they come in: typed, pasted or from an input method.
class ChannelNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        // The whole text is judged on every change. An Invalid result makes the field refuse the
        // change, so it keeps its previous text.
        return ChannelNameAcceptable(input.toStdString()) ? Acceptable : Invalid;
    }
};

}  // namespace

CMyPropertyPage4::CMyPropertyPage4(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent)
    : QWidget(parent), m_main(main), m_edits(edits) {
    setObjectName(QString::number(IDD_CHANNEL_PAGE));
    BuildControls();
    const ChannelState& channels = main.m_channels;
    const bool viewerOnLine = AnyWebViewerSignedIn(main);
    for (int ch = 1; ch <= kChannels; ++ch) {
        // The page keeps its own copy of each switch; the box is checked only when the value is 1.
        m_timeStamp[ch] = edits.timeStamp[ch];
        m_stamps[ch]->setChecked(m_timeStamp[ch] == 1);
        const bool cameraOn = channels.cameraOn[ch] != 0;
        m_stamps[ch]->setEnabled(cameraOn);
        Control(IDC_CHN_STAMP_LABEL1 + ch - 1)->setEnabled(cameraOn);
        m_names[ch]->setText(QString::fromStdString(edits.name[ch]));
        // A name can be edited only when the camera is on, the channel neither records nor detects
        // motion, and no web viewer is signed in.
        m_names[ch]->setEnabled(cameraOn && !ChannelBusy(main, ch) && !viewerOnLine);
    }
    FillTable();
    // This is called after BuildControls because the filter reaches only controls that already
    // exist.
    SwallowSpaceKey(this);
}

QWidget* CMyPropertyPage4::Control(int id) const {
    return FindControl(this, id);
}

void CMyPropertyPage4::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* reservations = new QGroupBox(Text(IDS_DLG_CHN_TABLE_GROUP));
    auto* tableBox = new QVBoxLayout(reservations);
    m_table = NewWeekTable(IDC_CHN_TABLE);
    // The day column keeps its width; the four channels share the rest alike.
    m_table->setColumnWidth(0, kDayColumnWidth);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_table->setColumnWidth(ch, kChannelColumnWidth);
        m_table->horizontalHeader()->setSectionResizeMode(ch, QHeaderView::Stretch);
    }
    // The whole week at once, without scrolling.
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits the header, every weekday row and both frames; for seven rows that is 7 × 22
    // = 154 pixels plus the header and two frame widths.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() +
                            kWeekdays * kRowHeight + 2 * m_table->frameWidth());
    tableBox->addWidget(m_table);
    auto* presettings = Named(new QPushButton(Text(IDS_DLG_CHN_PRESETTINGS)), IDC_CHN_PRESETTINGS);
    tableBox->addWidget(presettings, 0, Qt::AlignRight);
    layout->addWidget(reservations);

    auto* names = new QGroupBox(Text(IDS_DLG_CHN_NAME_GROUP));
    auto* nameGrid = new QGridLayout(names);
    auto* stamps = new QGroupBox(Text(IDS_DLG_CHN_STAMP_GROUP));
    auto* stampRow = new QHBoxLayout(stamps);
    for (int ch = 1; ch <= kChannels; ++ch) {
        nameGrid->addWidget(new QLabel("Ch" + QString::number(ch)), 0, ch - 1);
        m_names[ch] = Named(new QLineEdit, kNameIds[ch]);
        // The length limit and the validator together stop a name from growing past the limit or
        // taking a character the rules refuse.
        m_names[ch]->setMaxLength(kChannelNameMaxChars);
        m_names[ch]->setValidator(new ChannelNameValidator(m_names[ch]));
        nameGrid->addWidget(m_names[ch], 1, ch - 1);
        // textEdited fires only on the user's edits and not on setText, so putting a name back in
        // OnNameChanged does not call it again.
        connect(m_names[ch], &QLineEdit::textEdited, this, &CMyPropertyPage4::OnNameChanged);

        m_stamps[ch] = Named(new QCheckBox, IDC_CHN_STAMP1 + ch - 1);
        stampRow->addWidget(m_stamps[ch]);
        auto* label =
            Named(new CColorLabel("Ch" + QString::number(ch)), IDC_CHN_STAMP_LABEL1 + ch - 1);
        label->SetTextColor(kNoteColour);
        stampRow->addWidget(label);
        stampRow->addSpacing(16);
        // clicked is handled rather than toggled; the handler flips its own copy and then sets the
        // box to match.
        connect(m_stamps[ch], &QCheckBox::clicked, this, [this, ch] { OnTimeStamp(ch); });
    }
    stampRow->addStretch();
    nameGrid->addWidget(NoteLabel(IDS_DLG_CHN_NAME_NOTE, kNoteColour, IDC_CHN_NAME_NOTE), 2, 0, 1,
                        kChannels);
    layout->addWidget(names);
    layout->addWidget(stamps);

    connect(presettings, &QPushButton::clicked, this, &CMyPropertyPage4::OnPresettings);
}

void CMyPropertyPage4::FillTable() {
    const OperatingOptions& options = m_main.m_options;
    // The table reads the reservations in force, not the edit copy, since the reservation dialog
    // works outside the sheet's OK.
    FillWeekTable(m_table, [&options](int ch, int d) -> const ReservationEntry& {
        return options.channel[ch].reservations[d];
    });
}

QString CMyPropertyPage4::CellText(int weekday, int ch) const {
    return WeekTableCell(m_table, weekday, ch);
}

void CMyPropertyPage4::OnTimeStamp(int ch) {
    // Any value other than 1 becomes 1, so a stored value outside 0 and 1 turns the stamp on at
    // the first click.
    m_timeStamp[ch] = m_timeStamp[ch] == 1 ? 0 : 1;
    m_edits.timeStamp[ch] = m_timeStamp[ch];
    m_stamps[ch]->setChecked(m_timeStamp[ch] == 1);
}

void CMyPropertyPage4::OnNameChanged() {
    PerChannel<std::string> names{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        names[ch] = m_names[ch]->text().toStdString();
    }
    // The four names are judged together as a set; only a valid set goes into the copy, and then
    // all four at once.
    if (ChannelNamesValid(names)) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            m_edits.name[ch] = names[ch];
        }
        return;
    }
    // The copies keep the last valid set, and the fields show it: OK writes only what the
    // user sees. The name put back is selected, so typing goes on over it.
    platform::ShowMessageBox(this, platform::Strings::Get(IDS_WRONG_CHANNEL_NAME),
                             platform::Strings::Get(IDS_ERROR), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
    for (int ch = 1; ch <= kChannels; ++ch) {
        const QString kept = QString::fromStdString(m_edits.name[ch]);
        // Only the fields that differ are reset, so the other fields keep their text and cursor.
        if (m_names[ch]->text() != kept) {
            m_names[ch]->setText(kept);
            m_names[ch]->selectAll();
        }
    }
}

void CMyPropertyPage4::OnPresettings() {
    // The table is filled again only when the dialog is accepted; after Cancel it keeps what it
    // showed.
    if (RunReservationDialog(m_main, this) == QDialog::Accepted) {
        FillTable();
    }
}

}  // namespace dvr
