/*
 * Builds the paths page, where the record and backup root folders, the backup switch and the
 * password are changed. The page keeps its own copies of both roots and the switch, taken from
 * main.m_paths. A user's choice goes into those copies and into the AdminEdits copy, which the
 * sheet's OK applies. Root choices and the switch are refused while any channel is busy. A folder
 * picked for a root is checked by dvr::ChooseRoot against the other root and the storage, and
 * ShowPaths redraws the labels and the switch after each choice. The password change does not wait
 * for OK: ChangePassword is given the registry directly, and a change that succeeds is logged at
 * once.
 */
#include "dvr/admin/ui/paths_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dvr/admin/admin_page_rules.h"
#include "dvr/admin/password_change.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/password_check.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/ui/folder_browser.h"

namespace dvr {

namespace {

constexpr unsigned kNoteColour = 0x3205B6;  // RGB(182, 5, 50)
constexpr unsigned kOffColour = 0x464646;   // RGB(70, 70, 70)
// The folder browser's title is the same in every language.
constexpr const char* kBrowseTitle = "폴더를 선택해 주십시오.";

QLineEdit* PasswordEdit(int id) {
    auto* edit = Named(new QLineEdit, id);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kPasswordMaxChars);
    // No blank, typed or pasted.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("\\S*"), edit));
    return edit;
}

}  // namespace

CMyPropertyPage3::CMyPropertyPage3(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent)
    : QWidget(parent), m_main(main), m_edits(edits) {
    setObjectName(QString::number(IDD_PATHS_PAGE));
    BuildControls();
    // The edit copy changes only when the user picks a root, so the OK plan holds only what the
    // user changed on this page.
    m_recordRoot = main.m_paths.recordRoot;
    m_backupRoot = main.m_paths.backupRoot;
    m_backupCheck = main.m_paths.backupOn != 0;
    ShowPaths();
    SwallowSpaceKey(this);
}

QWidget* CMyPropertyPage3::Control(int id) const {
    return FindControl(this, id);
}

void CMyPropertyPage3::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* folders = new QGroupBox(Text(IDS_DLG_PATH_FOLDER_GROUP));
    auto* grid = new QGridLayout(folders);
    m_recordLabel = Named(new CColorLabel, IDC_PATH_RECORD_ROOT);
    m_backupLabel = Named(new CColorLabel, IDC_PATH_BACKUP_ROOT);
    for (CColorLabel* label : {m_recordLabel, m_backupLabel}) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(260);
    }
    auto* recordButton =
        Named(new QPushButton(Text(IDS_DLG_PATH_DIRECTORY)), IDC_PATH_RECORD_BUTTON);
    auto* backupButton =
        Named(new QPushButton(Text(IDS_DLG_PATH_DIRECTORY)), IDC_PATH_BACKUP_BUTTON);
    grid->addWidget(new QLabel(Text(IDS_DLG_PATH_RECORD_ROOT)), 0, 0, 1, 2);
    grid->addWidget(m_recordLabel, 1, 0);
    grid->addWidget(recordButton, 1, 1);
    grid->addWidget(new QLabel(Text(IDS_DLG_PATH_BACKUP_ROOT)), 2, 0, 1, 2);
    grid->addWidget(m_backupLabel, 3, 0);
    grid->addWidget(backupButton, 3, 1);
    m_backupSwitch = Named(new QCheckBox(Text(IDS_DLG_PATH_BACKUP_SWITCH)), IDC_PATH_BACKUP_SWITCH);
    m_backupState = Named(new CColorLabel, IDC_PATH_BACKUP_STATE);
    grid->addWidget(m_backupSwitch, 4, 0, 1, 2);
    grid->addWidget(m_backupState, 5, 0, 1, 2);
    grid->addWidget(NoteLabel(IDS_DLG_PATH_NOTE1, kNoteColour, IDC_PATH_NOTE1), 6, 0, 1, 2);
    layout->addWidget(folders);

    auto* password = new QGroupBox(Text(IDS_DLG_PATH_PASSWORD_GROUP));
    auto* form = new QGridLayout(password);
    m_current = PasswordEdit(IDC_PATH_CURRENT_PASSWORD);
    m_new = PasswordEdit(IDC_PATH_NEW_PASSWORD);
    m_confirm = PasswordEdit(IDC_PATH_CONFIRM_PASSWORD);
    form->addWidget(new QLabel(Text(IDS_DLG_PATH_CURRENT)), 0, 0);
    form->addWidget(m_current, 0, 1);
    form->addWidget(new QLabel(Text(IDS_DLG_PATH_NEW)), 1, 0);
    form->addWidget(m_new, 1, 1);
    form->addWidget(new QLabel(Text(IDS_DLG_PATH_CONFIRM)), 2, 0);
    form->addWidget(m_confirm, 2, 1);
    auto* change = Named(new QPushButton(Text(IDS_DLG_PATH_ADAPTION)), IDC_PATH_CHANGE_PASSWORD);
    form->addWidget(change, 2, 2);
    form->addWidget(NoteLabel(IDS_DLG_PATH_NOTE2, kNoteColour, IDC_PATH_NOTE2), 3, 0, 1, 3);
    layout->addWidget(password);
    layout->addStretch();

    connect(recordButton, &QPushButton::clicked, this, &CMyPropertyPage3::OnRecordRoot);
    connect(backupButton, &QPushButton::clicked, this, &CMyPropertyPage3::OnBackupRoot);
    connect(m_backupSwitch, &QCheckBox::clicked, this, &CMyPropertyPage3::OnBackupSwitch);
    connect(change, &QPushButton::clicked, this, &CMyPropertyPage3::OnChangePassword);
}

void CMyPropertyPage3::ShowPaths() {
    SetLabel(m_recordLabel, QString::fromStdString(m_recordRoot));
    SetLabel(m_backupLabel, QString::fromStdString(m_backupRoot));
    // Without a backup root, the switch is forced off and disabled and the page's own flag is
    // cleared.
    if (m_backupRoot.empty()) {
        m_backupCheck = false;
        m_backupSwitch->setChecked(false);
        m_backupSwitch->setEnabled(false);
        SetColourLabel(m_backupState, Text(IDS_BACKUP_RECORDING_OFF), kNoteColour);
        return;
    }
    // A backup root chosen on this page makes the switch usable at once.
    m_backupSwitch->setEnabled(true);
    // The box shows the page's flag, which can differ from what a click just left on it.
    m_backupSwitch->setChecked(m_backupCheck);
    ShowBackupState();
}

void CMyPropertyPage3::ShowBackupState() {
    if (m_backupCheck) {
        SetColourLabel(m_backupState, Text(IDS_BACKUP_RECORDING_ON), kNoteColour);
    } else {
        SetColourLabel(m_backupState, Text(IDS_BACKUP_RECORDING_OFF), kOffColour);
    }
}

void CMyPropertyPage3::OnRecordRoot() {
    ChooseRoot(true);
}

void CMyPropertyPage3::OnBackupRoot() {
    ChooseRoot(false);
}

void CMyPropertyPage3::ChooseRoot(bool recordRoot) {
    // While any channel records or detects motion, the refusal box is shown and nothing changes.
    if (AnyChannelBusy(m_main)) {
        ShowChannelsBusy(this);
        return;
    }
    // The English table has nothing to say here.
    if (!platform::Strings::Get(IDS_MEDIA_DATA_NOTE).empty()) {
        Inform(this, IDS_MEDIA_DATA_NOTE, IDS_SAVE_PATH);
    }
    const std::optional<std::string> folder = platform::ui::BrowseForFolder(this, kBrowseTitle);
    // A cancelled browse or an empty folder leaves both roots as they were.
    if (!folder || folder->empty()) {
        return;
    }
    // The root not being chosen is passed along: the backup root when the record root is chosen,
    // and the other way round.
    const RootChoice choice = dvr::ChooseRoot(*folder, recordRoot ? m_backupRoot : m_recordRoot,
                                              recordRoot, *m_main.Environment().storage);
    // A non-zero refusal text means the folder was refused; the box shows the text and caption the
    // choice gives.
    if (choice.refusalText != 0) {
        Inform(this, choice.refusalText, choice.refusalCaption);
        return;
    }
    if (recordRoot) {
        // The root stored is the one the choice gives, which may differ from the folder as
        // browsed.
        m_edits.recordRoot = m_recordRoot = choice.root;
    } else {
        m_edits.backupRoot = m_backupRoot = choice.root;
    }
    ShowPaths();
}

void CMyPropertyPage3::OnBackupSwitch() {
    if (AnyChannelBusy(m_main)) {
        ShowChannelsBusy(this);
        // A click has already flipped the box, so a refusal puts back the state the page holds.
        m_backupSwitch->setChecked(m_backupCheck);
        return;
    }
    // The page's flag is flipped, and the edit copy and the box follow it.
    m_backupCheck = !m_backupCheck;
    m_edits.backupOn = m_backupCheck;
    m_backupSwitch->setChecked(m_backupCheck);
    ShowBackupState();
}

void CMyPropertyPage3::OnChangePassword() {
    // ChangePassword is given the registry directly, so a change holds whether the sheet ends with
    // OK or Cancel.
    const PasswordChangeResult result =
        ChangePassword(m_main.Environment().registry, m_current->text().toStdString(),
                       m_new->text().toStdString(), m_confirm->text().toStdString());
    // The box is shown on success and on failure alike, with the text, caption and icon the result
    // gives.
    platform::ShowMessageBox(this, result.text, result.caption, platform::MB_OK, result.icon);
    if (!result.changed) {
        return;
    }
    // The fields are cleared only after a change, so after a failure the user can correct what was
    // typed.
    m_current->clear();
    m_new->clear();
    m_confirm->clear();
    const std::string text = platform::Strings::Get(IDS_PASSWORD_CHANGE);
    m_main.AddEventLine(SystemEventHeader(m_main.Environment().clock->LocalNow()), Blank(text));
    // The password change is logged as a system event under channel 0.
    m_main.WriteLog(kEventSystem, 0, text);
}

}  // namespace dvr
