// The dialog that asks for the password: a password edit that takes at most ten characters,
// "Confirmed" and "Exit".
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;
class QLabel;

namespace dvr {

class CUserConfirmDlg : public QDialog {
    Q_OBJECT
public:
    explicit CUserConfirmDlg(QWidget* parent = nullptr);

    std::string Password() const;
    QLineEdit* PasswordEdit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    QLabel* m_caseLabel;
    QLabel* m_defaultLabel;
};

// Runs the dialog modally; nullopt for Exit/Cancel.
std::optional<std::string> AskPasswordWithDialog(QWidget* parent);

}  // namespace dvr
