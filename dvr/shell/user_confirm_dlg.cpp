#include "dvr/shell/user_confirm_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "dvr/shell/control_ids.h"
#include "dvr/shell/password_check.h"
#include "dvr/shell/ui_colour.h"

namespace dvr {

namespace {
constexpr unsigned kLabelColour = 0x3205B6;  // 0xBBGGRR
}

CUserConfirmDlg::CUserConfirmDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CUserConfirmDlg");
    setWindowTitle(tr("User Confirmation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(tr("Please enter your ID and ") + "\n" + tr("Password for authentication.")));

    m_edit = new QLineEdit;
    m_edit->setObjectName(QString::number(IDC_PASSWORD_EDIT));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(kPasswordMaxChars);
    layout->addWidget(m_edit);

    auto* notes = new QGridLayout;
    m_caseLabel = new QLabel(tr("Capital or Small letters"));
    m_caseLabel->setObjectName(QString::number(IDC_CASE_LABEL));
    m_defaultLabel = new QLabel(kDefaultPassword);
    m_defaultLabel->setObjectName(QString::number(IDC_DEFAULT_PASSWORD_LABEL));
    for (QLabel* label : {m_caseLabel, m_defaultLabel}) {
        SetTextColour(label, kLabelColour);
    }
    notes->addWidget(new QLabel(tr("* English:")), 0, 0);
    notes->addWidget(m_caseLabel, 0, 1);
    notes->addWidget(new QLabel(tr("* The First User account :")), 1, 0);
    notes->addWidget(m_defaultLabel, 1, 1);
    layout->addLayout(notes);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("Confirmed"));
    auto* exit = new QPushButton(tr("Exit"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

std::string CUserConfirmDlg::Password() const {
    return m_edit->text().toStdString();
}

std::optional<std::string> AskPasswordWithDialog(QWidget* parent) {
    CUserConfirmDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Password();
}

}  // namespace dvr
