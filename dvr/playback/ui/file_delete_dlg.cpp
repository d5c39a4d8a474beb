/*
 * A fixed-size dialog with a check box and its path for each of the two recording roots, and a
 * deletion button that accepts the dialog. The caller reads DeleteRecordRoot and DeleteBackupRoot
 * once it closes. Both start false, so accepting without ticking either asks for nothing.
 */
#include "dvr/playback/ui/file_delete_dlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/caption_label.h"
#include "platform/strings.h"

namespace dvr {

namespace {
QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}
}  // namespace

CFileDeleteDlg::CFileDeleteDlg(const std::string& recordRoot, const std::string& backupRoot,
                               QWidget* parent)
    : QDialog(parent) {
    // Each widget's object name is its control ID as a number.
    setObjectName(QString::number(IDD_FILE_DELETE));
    setWindowTitle(Text(IDS_FILE_DELETION));
    setFixedSize(420, 150);
    m_recordBox = new QCheckBox(Text(IDS_DLG_DEFAULT_FOLDER), this);
    m_recordBox->setObjectName(QString::number(IDC_DELETE_RECORD_ROOT));
    m_backupBox = new QCheckBox(Text(IDS_DLG_BACKUP_FOLDER), this);
    m_backupBox->setObjectName(QString::number(IDC_DELETE_BACKUP_ROOT));
    // The boxes as wide as their longest name; the paths take the rest of the line.
    const int boxWidth =
        std::max({130, m_recordBox->sizeHint().width(), m_backupBox->sizeHint().width()});
    // For example, if the longer name needs 150 px, the paths begin at 12 + 150 + 4 = 166 and are
    // 408 - 166 = 242 px wide.
    const int pathLeft = 12 + boxWidth + 4;
    m_recordBox->setGeometry(12, 12, boxWidth, 22);
    m_backupBox->setGeometry(12, 44, boxWidth, 22);
    // Long paths are cut in the middle, so the last folder stays readable.
    auto* recordLabel = new CCaptionLabel(Qt::AlignLeft | Qt::AlignVCenter, 1, this);
    recordLabel->setObjectName(QString::number(IDC_DELETE_RECORD_LABEL));
    recordLabel->setGeometry(pathLeft, 12, 408 - pathLeft, 22);
    recordLabel->SetText(QString::fromStdString(recordRoot));
    auto* backupLabel = new CCaptionLabel(Qt::AlignLeft | Qt::AlignVCenter, 1, this);
    backupLabel->setObjectName(QString::number(IDC_DELETE_BACKUP_LABEL));
    backupLabel->setGeometry(pathLeft, 44, 408 - pathLeft, 22);
    backupLabel->SetText(QString::fromStdString(backupRoot));
    auto* ok = new QPushButton(Text(IDS_DELETION), this);
    ok->setObjectName(QString::number(IDC_DELETE_OK));
    ok->setGeometry(160, 100, 100, 30);
    // The handlers flip the flags and set the boxes to match, so a flag and its box's check stay
    // in step.
    connect(m_recordBox, &QCheckBox::clicked, this, [this] { OnDefaultFolder(); });
    connect(m_backupBox, &QCheckBox::clicked, this, [this] { OnBackupFolder(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
}

void CFileDeleteDlg::OnDefaultFolder() {
    m_recordRoot = !m_recordRoot;
    m_recordBox->setChecked(m_recordRoot);
}

void CFileDeleteDlg::OnBackupFolder() {
    m_backupRoot = !m_backupRoot;
    m_backupBox->setChecked(m_backupRoot);
}

}  // namespace dvr
