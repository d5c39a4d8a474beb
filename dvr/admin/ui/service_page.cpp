/*
 * Builds the administration sheet's Service page and keeps it in step with the shared edit copies,
 * the registry and the main dialog. The constructor builds the controls, then selects the combos
 * from the edit copies, reads the added-service value from the registry and fills the viewer
 * table. The viewer-count and time-limit combos write into the edit copies, but they refuse any
 * change while a web viewer is signed in. Disconnect ends the selected viewer's connection and
 * refills the table. Switching the added service asks first and then stores the value. When the
 * value is stored, it rejects the sheet and closes the main program; when it is not, the page goes
 * back to the previous value.
 */
#include "dvr/admin/ui/service_page.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "dvr/admin/added_service.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/admin/ui/web_viewers.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/remote/service_sign_in.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr unsigned kChosenColour = 0x00009F;  // RGB(159, 0, 0)
constexpr unsigned kOtherColour = 0x646464;   // RGB(100, 100, 100)
constexpr int kViewerChoices = 4;             // none .. three
constexpr int kTimeChoices = 7;               // no limit, 10 .. 60 minutes
constexpr int kMinutesPerChoice = 10;
// Caption kind passed to UpdateChannelCaptions for every channel after a disconnect.
constexpr int kCaptionWeb = 6;
constexpr int kSlotColumnWidth = 90;  // wide enough for its heading
constexpr int kAddressColumnWidth = 160;

}  // namespace

CMyPropertyPage1::CMyPropertyPage1(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent)
    : QWidget(parent), m_main(main), m_edits(edits) {
    setObjectName(QString::number(IDD_SERVICE_PAGE));
    BuildControls();
    // The combo index is the viewer count itself; a stored count outside 0..3, such as 5, shows
    // index 0.
    m_maxViewers->setCurrentIndex(
        edits.maxWebClients >= 0 && edits.maxWebClients < kViewerChoices ? edits.maxWebClients : 0);
    // The time limit is kept in minutes and the combo index is minutes / 10: 30 selects index 3,
    // while 25 (not a multiple of ten) or 90 (index 9, past the last choice) fall back to index 0.
    const int timeIndex = edits.webTimeLimit / kMinutesPerChoice;
    m_timeLimit->setCurrentIndex(edits.webTimeLimit % kMinutesPerChoice == 0 && timeIndex >= 0 &&
                                         timeIndex < kTimeChoices
                                     ? timeIndex
                                     : 0);
    LoadService();
    FillViewers();
}

QWidget* CMyPropertyPage1::Control(int id) const {
    return FindControl(this, id);
}

void CMyPropertyPage1::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* service = new QGroupBox(Text(IDS_DLG_SVC_SERVICE_GROUP));
    auto* serviceGrid = new QGridLayout(service);
    m_on = Named(new QRadioButton, IDC_SVC_ACCEPT);
    m_off = Named(new QRadioButton, IDC_SVC_REFUSE);
    // The two radios stand apart: the page sets them itself.
    auto* group = new QButtonGroup(this);
    // With an exclusive group, the checked radio could not be cleared, so ShowService could not
    // show neither. The cost is that clicking the checked radio unchecks it, which Switch repairs.
    group->setExclusive(false);
    group->addButton(m_on);
    group->addButton(m_off);
    m_onLabel = Named(new CColorLabel(Text(IDS_DLG_SVC_ACCEPT)), IDC_SVC_ACCEPT_LABEL);
    m_offLabel = Named(new CColorLabel(Text(IDS_DLG_SVC_REFUSE)), IDC_SVC_REFUSE_LABEL);
    serviceGrid->addWidget(m_on, 0, 0);
    serviceGrid->addWidget(m_onLabel, 0, 1);
    serviceGrid->addWidget(m_off, 1, 0);
    serviceGrid->addWidget(m_offLabel, 1, 1);
    serviceGrid->setColumnStretch(1, 1);
    layout->addWidget(service);

    auto* limits = new QGridLayout;
    m_maxViewers = Named(new QComboBox, IDC_SVC_MAX_VIEWERS);
    for (int i = 0; i < kViewerChoices; ++i) {
        // Relies on the viewer-count strings having consecutive ids, so that item i reads the text
        // for i viewers.
        m_maxViewers->addItem(Text(IDS_DLG_SVC_VIEWERS0 + i));
    }
    m_timeLimit = Named(new QComboBox, IDC_SVC_TIME_LIMIT);
    for (int i = 0; i < kTimeChoices; ++i) {
        m_timeLimit->addItem(Text(IDS_DLG_SVC_TIME0 + i));
    }
    limits->addWidget(new QLabel(Text(IDS_DLG_SVC_MAX_VIEWERS)), 0, 0);
    limits->addWidget(m_maxViewers, 0, 1);
    limits->addWidget(new QLabel(Text(IDS_DLG_SVC_USE_TIME)), 1, 0);
    limits->addWidget(m_timeLimit, 1, 1);
    layout->addLayout(limits);

    auto* viewers = new QGroupBox(Text(IDS_DLG_SVC_VIEWER_GROUP));
    auto* viewerBox = new QVBoxLayout(viewers);
    // Column 0 holds the slot and column 1 the address; OnDisconnect reads both.
    m_viewers = Named(new QTableWidget(0, 2), IDC_SVC_VIEWERS);
    m_viewers->setHorizontalHeaderLabels({Text(IDS_CONNECTOR), Text(IDS_ACCESSER_IP)});
    m_viewers->verticalHeader()->hide();
    m_viewers->setShowGrid(true);
    m_viewers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_viewers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_viewers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_viewers->setColumnWidth(0, kSlotColumnWidth);
    m_viewers->setColumnWidth(1, kAddressColumnWidth);
    m_viewers->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_viewers->horizontalHeader()->setStretchLastSection(true);
    viewerBox->addWidget(m_viewers);
    auto* disconnect = Named(new QPushButton(Text(IDS_DLG_SVC_DISCONNECT)), IDC_SVC_DISCONNECT);
    viewerBox->addWidget(disconnect, 0, Qt::AlignRight);
    layout->addWidget(viewers);

    // activated fires only on a user's choice, so the handlers' own setCurrentIndex calls do not
    // call them again.
    connect(m_maxViewers, &QComboBox::activated, this, &CMyPropertyPage1::OnMaxViewers);
    connect(m_timeLimit, &QComboBox::activated, this, &CMyPropertyPage1::OnTimeLimit);
    connect(m_on, &QRadioButton::clicked, this, &CMyPropertyPage1::OnServiceOn);
    connect(m_off, &QRadioButton::clicked, this, &CMyPropertyPage1::OnServiceOff);
    connect(disconnect, &QPushButton::clicked, this, &CMyPropertyPage1::OnDisconnect);
}

void CMyPropertyPage1::LoadService() {
    // An empty optional means the registry value could not be read.
    const std::optional<std::string> value = LoadAddedService(m_main.Environment().registry);
    if (!value) {
        // The switch cannot be read: it stays as it is and cannot be used.
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_REGISTRY_ERROR),
                                 platform::Strings::Get(IDS_ERROR_APPEARANCE), platform::MB_OK,
                                 platform::MB_ICONERROR);
        // m_service stays empty here, and Switch treats an empty value as unreadable and never
        // stores anything.
        m_on->setEnabled(false);
        m_off->setEnabled(false);
        return;
    }
    m_service = *value;
    ShowService();
}

void CMyPropertyPage1::ShowService() {
    // The chosen state's label gets kChosenColour and the other kOtherColour; the label text
    // itself is kept.
    if (m_service == kAddedServiceOn) {
        m_on->setChecked(true);
        m_off->setChecked(false);
        SetColourLabel(m_onLabel, m_onLabel->text(), kChosenColour);
        SetColourLabel(m_offLabel, m_offLabel->text(), kOtherColour);
    } else if (m_service == kAddedServiceOff) {
        m_on->setChecked(false);
        m_off->setChecked(true);
        SetColourLabel(m_onLabel, m_onLabel->text(), kOtherColour);
        SetColourLabel(m_offLabel, m_offLabel->text(), kChosenColour);
    } else {
        // A value of another kind: the radios show neither.
        m_on->setChecked(false);
        m_off->setChecked(false);
    }
}

void CMyPropertyPage1::FillViewers() {
    // Rows are cleared first because OnDisconnect calls this again to show the remaining viewers.
    m_viewers->setRowCount(0);
    const QString mark = Text(IDS_ROW_MARK);
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const WebViewerRow& viewer : SignedInWebViewers(m_main)) {
        const int row = m_viewers->rowCount();
        m_viewers->insertRow(row);
        // The shown text is the slot number followed by the row mark. The number is also kept in
        // UserRole, so OnDisconnect does not have to parse the text.
        auto* slot = new QTableWidgetItem(icon, QString::number(viewer.slot) + mark);
        slot->setData(Qt::UserRole, viewer.slot);
        slot->setTextAlignment(Qt::AlignCenter);
        m_viewers->setItem(row, 0, slot);
        auto* address = new QTableWidgetItem(QString::fromStdString(viewer.address));
        address->setTextAlignment(Qt::AlignCenter);
        m_viewers->setItem(row, 1, address);
    }
}

// Returns true after telling the user that a web viewer is on line; callers then put their combo
// back.
bool CMyPropertyPage1::RefusedWhileViewerOnLine() {
    if (!AnyWebViewerSignedIn(m_main)) {
        return false;
    }
    Inform(this, IDS_WEB_USER_ON_LINE, IDS_STATUS);
    return true;
}

void CMyPropertyPage1::OnMaxViewers(int index) {
    if (RefusedWhileViewerOnLine()) {
        // The edit copy is untouched, so the combo returns to the value it held before the click.
        m_maxViewers->setCurrentIndex(m_edits.maxWebClients);
        return;
    }
    m_edits.maxWebClients = index;
}

void CMyPropertyPage1::OnTimeLimit(int index) {
    if (RefusedWhileViewerOnLine()) {
        // Restores the shown choice from minutes: 30 minutes gives index 3.
        m_timeLimit->setCurrentIndex(m_edits.webTimeLimit / kMinutesPerChoice);
        return;
    }
    // Index 3 stores 30 minutes, and index 0 stores 0, the no-limit choice.
    m_edits.webTimeLimit = index * kMinutesPerChoice;
}

void CMyPropertyPage1::OnDisconnect() {
    const int row = m_viewers->currentRow();
    const QTableWidgetItem* address = row >= 0 ? m_viewers->item(row, 1) : nullptr;
    // The viewer minutes are reset before the selection check, so they are reset even when no row
    // is chosen.
    m_main.ResetWebViewerMinutes();
    // There is no current row, or the row has no address: the user is asked to choose a viewer.
    if (address == nullptr || address->text().isEmpty()) {
        Inform(this, IDS_SELECT_EXIT_USER, IDS_STATUS);
        return;
    }
    // The viewer of the chosen row, whatever its place in the list.
    ForceWebViewerExit(m_main, m_viewers->item(row, 0)->data(Qt::UserRole).toInt());
    FillViewers();
    // Each channel's caption is refreshed once the viewer is gone.
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_main.UpdateChannelCaptions(ch, kCaptionWeb, false);
    }
}

void CMyPropertyPage1::OnServiceOn() {
    Switch(kAddedServiceOn);
}

void CMyPropertyPage1::OnServiceOff() {
    Switch(kAddedServiceOff);
}

void CMyPropertyPage1::Switch(const std::string& value) {
    // An unreadable value, or a click on the state already in force, stores nothing. ShowService
    // re-checks the radio that the non-exclusive group just unchecked.
    if (m_service.empty() || value == m_service) {
        ShowService();  // the radio that is set stays set
        return;
    }
    // The click has already toggled a radio, so the radios are put back to the stored state while
    // the question is open.
    ShowService();  // the radios show what is in force while the question stands
    const bool on = value == kAddedServiceOn;
    const int answer = platform::ShowMessageBox(
        this, platform::Strings::Get(on ? IDS_ADDED_SERVICE_ON_ASK : IDS_ADDED_SERVICE_OFF_ASK),
        platform::Strings::Get(IDS_WEB_SERVICE), platform::MB_YESNO, platform::MB_ICONINFORMATION);
    // Any answer but Yes, including closing the box, leaves the stored value and the radios as
    // they were.
    if (answer != platform::IDYES) {
        ShowService();
        return;
    }
    // Kept so that a failed store can put m_service back.
    const std::string before = m_service;
    m_service = value;
    ShowService();
    if (!ApplyAddedService()) {
        m_service = before;
        ShowService();
    }
}

bool CMyPropertyPage1::ApplyAddedService() {
    // The value is stored in the registry together with the module path of the sign-in file.
    if (!StoreAddedService(m_main.Environment().registry, m_service,
                           m_main.GetModulePath(kServiceSignInFile))) {
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_REGISTRY_ERROR),
                                 platform::Strings::Get(IDS_ERROR_APPEARANCE), platform::MB_OK,
                                 platform::MB_ICONERROR);
        return false;
    }
    if (m_service == kAddedServiceOn) {
        m_main.WriteLog(kEventSystem, 0, platform::Strings::Get(IDS_ADDED_SERVICE_USE));
    } else {
        // Turning the service off also clears the remote service's active flag before the event is
        // logged.
        m_main.m_remote.serviceActive = 0;
        m_main.WriteLog(kEventSystem, 0, platform::Strings::Get(IDS_ADDED_SERVICE_NO_USE));
    }
    // The new choice takes effect at the next start: the sheet goes without applying, and the
    // program closes in order.
    if (auto* sheet = qobject_cast<QDialog*>(window())) {
        sheet->reject();
    }
    // Called after the sheet is rejected, so the program closes with the sheet's edits left
    // unapplied.
    m_main.CloseInOrder();
    return true;
}

}  // namespace dvr
