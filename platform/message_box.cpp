#include "platform/message_box.h"

#include <QMessageBox>
#include <QString>
#include <mutex>

namespace platform {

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
        default:
            return QMessageBox::NoIcon;
    }
}

int AskUser(QWidget* parent, const MessageBoxCall& call) {
    QMessageBox box(ToQtIcon(call.icon), QString::fromStdString(call.caption),
                    QString::fromStdString(call.text), QMessageBox::NoButton, parent);
    switch (call.buttons) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return IDCANCEL;
    }
}
}  // namespace

int ShowMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                   int buttons, int icon) {
    const MessageBoxCall call{text, caption, buttons, icon};
    const MessageBoxAnswerer answerer = MessageBoxAnswererSlot().Get();
    return answerer ? answerer(call) : AskUser(parent, call);
}

HookSlot<MessageBoxAnswerer>& MessageBoxAnswererSlot() {
    static HookSlot<MessageBoxAnswerer> slot;
    return slot;
}

}  // namespace platform
