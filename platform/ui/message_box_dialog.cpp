/*
 * Maps the Windows-style MessageBoxCall codes (MB_ icons and button sets) onto a modal
 * QMessageBox, and maps its result back onto ID codes. InstallWidgetMessageBoxes puts AskUser into
 * the presenter slot, so message boxes shown through that slot reach this dialog.
 */
#include "platform/ui/message_box_dialog.h"

#include <QMessageBox>
#include <QString>

#include "platform/message_box.h"

namespace platform::ui {

namespace {

QMessageBox::Icon ToQtIcon(int icon) {
    switch (icon) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        // Any other icon value, zero included, shows no icon.
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons ToQtButtons(int buttons) {
    switch (buttons) {
        case MB_OKCANCEL:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_YESNO:
            return QMessageBox::Yes | QMessageBox::No;
        case MB_YESNOCANCEL:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        // Any button code not listed here gives a single OK button.
        default:
            return QMessageBox::Ok;
    }
}

int AskUser(QWidget* parent, const MessageBoxCall& call) {
    QMessageBox box(ToQtIcon(call.icon), QString::fromStdString(call.caption),
                    QString::fromStdString(call.text), ToQtButtons(call.buttons), parent);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // Cancel, and any result that is no listed button, reads as IDCANCEL. A box ended with
        // done(QDialog::Rejected) returns 0 and so counts as cancelled.
        default:
            return IDCANCEL;
    }
}
}  // namespace

void InstallWidgetMessageBoxes() {
    // Exchange replaces whatever presenter was set before.
    MessageBoxPresenterSlot().Exchange(&AskUser);
}

}  // namespace platform::ui
