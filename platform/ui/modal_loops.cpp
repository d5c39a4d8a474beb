#include "platform/ui/modal_loops.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

namespace {
// A box may open another when its own closes (a question after a warning): they are looked
// for again this often until the caller's loop has ended.
constexpr int kLookAgainMs = 50;

void CloseModalWindows(const QObject* context) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == context || !widget->isVisible() || !widget->isModal()) {
            continue;
        }
        // done() ends the dialog's exec() even where closing is refused (a message box
        // without an escape button); the asker gets "cancelled".
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->done(QDialog::Rejected);
        } else {
            widget->close();
        }
    }
}
}  // namespace

void EndModalLoops(QObject* context) {
    CloseModalWindows(context);
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [context] { CloseModalWindows(context); });
    timer->start(kLookAgainMs);
}

}  // namespace platform::ui
