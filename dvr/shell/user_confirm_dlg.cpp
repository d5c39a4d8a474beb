/*
 * Builds the password dialog in code: a prompt, a masked edit capped at kPasswordMaxChars, two
 * coloured note labels, and Confirmed and Exit buttons wired to accept and reject.
 * AskPasswordWithDialog runs it modally and returns the edit's text only on accept.
 */
#include "dvr/shell/user_confirm_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "dvr/core/control_ids.h"
#include "dvr/core/password_check.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/ui_colour.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr unsigned kLabelColour = 0x3205B6;  // 0xBBGGRR

QString Text(int id) {
    // Looks a text up by its string table id and reads the std::string as UTF-8.
    return QString::fromStdString(platform::Strings::Get(id));
}
}  // namespace

CUserConfirmDlg::CUserConfirmDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("CUserConfirmDlg");
    setWindowTitle(Text(IDS_DLG_USER_CONFIRMATION));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(IDS_DLG_ENTER_ID) + "\n" + Text(IDS_DLG_ENTER_PASSWORD)));

    m_edit = new QLineEdit;
    // Object names are the control ids in decimal, so code can find the widgets by id.
    m_edit->setObjectName(QString::number(IDC_PASSWORD_EDIT));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(kPasswordMaxChars);
    layout->addWidget(m_edit);

    auto* notes = new QGridLayout;
    m_caseLabel = new QLabel(Text(IDS_DLG_LETTER_CASE));
    m_caseLabel->setObjectName(QString::number(IDC_CASE_LABEL));
    // Shows kDefaultPassword exactly as defined, with no lookup in the string table.
    m_defaultLabel = new QLabel(kDefaultPassword);
    m_defaultLabel->setObjectName(QString::number(IDC_DEFAULT_PASSWORD_LABEL));
    for (QLabel* label : {m_caseLabel, m_defaultLabel}) {
        SetTextColour(label, kLabelColour);
    }
    notes->addWidget(new QLabel(Text(IDS_DLG_ENGLISH)), 0, 0);
    notes->addWidget(m_caseLabel, 0, 1);
    notes->addWidget(new QLabel(Text(IDS_DLG_FIRST_ACCOUNT)), 1, 0);
    notes->addWidget(m_defaultLabel, 1, 1);
    layout->addLayout(notes);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Text(IDS_DLG_CONFIRMED));
    auto* exit = new QPushButton(Text(IDS_DLG_EXIT));
    // As the default button, Confirmed also accepts when Enter is pressed in the edit.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

std::string CUserConfirmDlg::Password() const {
    // Returns the text encoded as UTF-8.
    return m_edit->text().toStdString();
}

std::optional<std::string> AskPasswordWithDialog(QWidget* parent) {
    CUserConfirmDlg dialog(parent);
    // Exit, Escape and closing the window all give nullopt. Accepting with an empty edit gives an
    // empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Password();
}

}  // namespace dvr
