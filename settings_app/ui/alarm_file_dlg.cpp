/*
 * Dialog for choosing the alarm sound. OnInitDialog must run first to load the stored path, or the
 * default, into m_path. The label shows that path; Search replaces it and writes it through the
 * editor at once, and Listen plays it in a loop. m_playing tracks the loop, so the listen button
 * toggles between play and stop, and closing the dialog by any route stops the sound first.
 */
#include "settings_app/ui/alarm_file_dlg.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QPushButton>

#include "dvr/shell/caption_label.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "settings_app/control_ids.h"
#include "settings_app/string_ids.h"

namespace trendlomark {

namespace {
constexpr const char* kDefaultAlarmFile = "Ring.wav";

QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}
}  // namespace

CAlarmFileDlg::CAlarmFileDlg(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                             QWidget* parent)
    : QDialog(parent), m_env(environment), m_editor(editor) {
    setObjectName("CAlarmFileDlg");
    setWindowTitle(Text(IDS_ALARM_FILE_CAPTION));
    setFixedSize(400, 112);
    // A sunken panel framing the path label, which sits 4 pixels in from the panel's left edge and
    // 2 from its top.
    auto* well = new QFrame(this);
    well->setFrameShape(QFrame::StyledPanel);
    well->setFrameShadow(QFrame::Sunken);
    well->setGeometry(12, 14, 376, 30);
    m_pathLabel = new dvr::CCaptionLabel(Qt::AlignLeft | Qt::AlignVCenter, 0, this);
    m_pathLabel->setObjectName(QString::number(IDC_ALARM_FILE_PATH));
    m_pathLabel->setGeometry(16, 16, 368, 26);

    auto* search = new QPushButton(Text(IDS_ALARM_FILE_SEARCH), this);
    search->setObjectName(QString::number(IDC_ALARM_FILE_SEARCH));
    search->setGeometry(12, 64, 110, 30);
    m_listen = new QPushButton(Text(IDS_ALARM_FILE_LISTEN), this);
    m_listen->setObjectName(QString::number(IDC_ALARM_FILE_LISTEN));
    m_listen->setGeometry(128, 64, 110, 30);
    auto* setting = new QPushButton(Text(IDS_ALARM_FILE_SETTING), this);
    setting->setObjectName(QString::number(IDC_ALARM_FILE_SETTING));
    setting->setGeometry(278, 64, 110, 30);
    // As the default button it is pressed by Enter; accepting writes nothing, because the path was
    // already stored when it was chosen.
    setting->setDefault(true);

    connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(m_listen, &QPushButton::clicked, this, [this] { OnListen(); });
    connect(setting, &QPushButton::clicked, this, &QDialog::accept);
}

// Controls are named with their id numbers, so they are found through QString::number.
QWidget* CAlarmFileDlg::Control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void CAlarmFileDlg::ShowPath() {
    m_pathLabel->SetText(QString::fromStdString(m_path));
}

void CAlarmFileDlg::OnInitDialog() {
    // "0" as the fallback marks "nothing stored"; the default path shown in that case is not
    // written unless the user picks a file.
    const std::string stored = m_editor.Writer().File().GetString("SIRENDIR", "DIR", "0", 200);
    m_path = stored != "0" ? stored : m_env.programFolder + kDefaultAlarmFile;
    m_playing = false;
    ShowPath();
}

void CAlarmFileDlg::OnSearch() {
    const std::string chosen = m_env.chooseAlarmFile(this, m_path);
    // An empty choice means the picker was cancelled; the path and the settings file stay
    // unchanged.
    if (chosen.empty()) {
        return;
    }
    m_path = chosen;
    ShowPath();
    m_editor.SetAlarmSoundPath(m_path);
}

void CAlarmFileDlg::OnListen() {
    if (m_playing) {
        m_env.sound->Stop();
        m_playing = false;
        m_listen->setText(Text(IDS_PRE_LISTEN));
        return;
    }
    if (m_path.empty()) {
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_SELECT_ALARM_FILE),
                                 platform::Strings::Get(IDS_ALARM_FILE), platform::MB_OK,
                                 platform::MB_ICONNONE);
        return;
    }
    m_env.sound->Play(m_path, true);
    m_playing = true;
    m_listen->setText(Text(IDS_STOP));
}

void CAlarmFileDlg::reject() {
    // Escape and the close box end the dialog the same way.
    close();
}

void CAlarmFileDlg::closeEvent(QCloseEvent* event) {
    if (m_playing) {
        m_env.sound->Stop();
        m_playing = false;
        m_listen->setText(Text(IDS_LISTEN));
    }
    event->accept();
    // Calls the base class reject directly, because this class's reject calls close and would lead
    // back here.
    QDialog::reject();
}

}  // namespace trendlomark
