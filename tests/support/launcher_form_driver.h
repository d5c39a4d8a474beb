// Drives Lumvik's sign-in form in the window tests: fills and submits it, waits for the
// member lookup, and acts on the form once the launcher shows it modally.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "launcher/ui/sign_in_form.h"

namespace launcher_testing {

// Waits (serving events) until the form's lookup has been settled.
inline bool WaitForLookup(const lumvik::TForm1& form, int seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (form.Busy() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return !form.Busy();
}

inline void Fill(lumvik::TForm1& form, const std::string& account, const std::string& password) {
    form.Edit1()->setText(QString::fromStdString(account));
    form.Edit2()->setText(QString::fromStdString(password));
}

// Types the key into whatever control of the form holds the focus.
inline void PressKey(lumvik::TForm1& form, int key) {
    QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

inline void SubmitWithOk(lumvik::TForm1& form, const std::string& account,
                         const std::string& password) {
    Fill(form, account, password);
    form.OkBtn()->click();
    ASSERT_TRUE(WaitForLookup(form));
}

// Runs script on the form once it shows modally; a form the script leaves open is closed so
// that the test goes on, and counts as a failure.
class WhenFormShows {
public:
    explicit WhenFormShows(std::function<void(lumvik::TForm1&)> script) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this, script = std::move(script)] {
            auto* form = qobject_cast<lumvik::TForm1*>(QApplication::activeModalWidget());
            if (form == nullptr) {
                timer_.start(10);  // not shown yet
                return;
            }
            ++shown_;
            modal_ = form->isModal();
            script(*form);
            if (form->isVisible()) {
                ADD_FAILURE() << "the sign-in form stayed open";
                form->done(QDialog::Rejected);
            }
        });
        timer_.start(0);
    }
    int shown() const { return shown_; }
    bool modal() const { return modal_; }

private:
    QTimer timer_;
    int shown_ = 0;
    bool modal_ = false;
};

}  // namespace launcher_testing
