/*
 * Builds the fixed-size sign-in dialog and hands each OK to a worker thread that asks
 * MemberDirectory, while a UI timer polls an atomic flag for the answer. CheckLookup joins the
 * worker, re-enables the controls and lets MemberSignIn decide whether the form closes, stays for
 * a retry or reports a failure. FormKeyDown handles keys both from the controls' event filter and
 * from the dialog's own key events.
 */
#include "launcher/ui/sign_in_form.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "launcher/launcher_messages.h"
#include "launcher/member_password.h"
#include "launcher/string_ids.h"
#include "platform/strings.h"

namespace lumvik {

namespace {

// Uses the string table's current language, which main sets from the locale.
QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

// A caption cell: white text on grey in a sunken frame, centred.
QLabel* CaptionCell(int id, QWidget* parent) {
    auto* label = new QLabel(Text(id), parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// How often the UI thread looks for the lookup's answer.
constexpr int kLookupWatchMs = 20;

// Uses the same blank rule as the digest's trim, so a field holding only spaces never lets Enter
// start a lookup.
bool HoldsMoreThanBlanks(const QLineEdit* edit) {
    return !TrimBlanks(edit->text().toStdString()).empty();
}

}  // namespace

TForm1::TForm1(const MemberDirectory& directory, SignInRecord& record, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      directory_(directory),
      signIn_(record) {
    setWindowTitle(Text(IDS_SIGN_IN_CAPTION));
    setFont(QFont("Verdana", 9));
    setFixedSize(kClientWidth, kClientHeight);

    staticText1_ = CaptionCell(IDS_ID_LABEL, this);
    staticText1_->setGeometry(8, 8, 80, 22);
    staticText2_ = CaptionCell(IDS_PASSWORD_LABEL, this);
    staticText2_->setGeometry(8, 36, 80, 22);

    edit1_ = new QLineEdit(this);
    edit1_->setGeometry(94, 8, 135, 22);
    edit2_ = new QLineEdit(this);
    edit2_->setGeometry(94, 36, 135, 22);
    edit2_->setEchoMode(QLineEdit::Password);

    okBtn_ = new QPushButton(Text(IDS_OK), this);
    okBtn_->setGeometry(40, 70, 75, 28);
    QFont bold = okBtn_->font();
    bold.setBold(true);
    okBtn_->setFont(bold);
    cancelBtn_ = new QPushButton(Text(IDS_CANCEL), this);
    cancelBtn_->setGeometry(122, 70, 75, 28);

    // Enter is the form's own key, never a default button's.
    for (QPushButton* button : {okBtn_, cancelBtn_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(edit1_, edit2_);
    setTabOrder(edit2_, okBtn_);
    setTabOrder(okBtn_, cancelBtn_);
    // The filter lets Enter and the arrow keys reach FormKeyDown before a line edit or a button
    // handles them.
    for (QWidget* control : {static_cast<QWidget*>(edit1_), static_cast<QWidget*>(edit2_),
                             static_cast<QWidget*>(okBtn_), static_cast<QWidget*>(cancelBtn_)}) {
        control->installEventFilter(this);
    }
    connect(okBtn_, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(cancelBtn_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // The timer runs only while a lookup is pending: OkBtnClick starts it and CheckLookup stops
    // it.
    lookupWatch_ = new QTimer(this);
    lookupWatch_->setInterval(kLookupWatchMs);
    connect(lookupWatch_, &QTimer::timeout, this, [this] { CheckLookup(); });
    edit1_->setFocus();
}

TForm1::~TForm1() {
    // Joins a lookup that is still running before the members its lambda writes are destroyed.
    lookup_.Stop();
}

void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A form with a parent keeps the placement Qt gives it; a top-level form is centred on the
    // primary screen's free area, using the frame so that the title bar is included.
    if (parentWidget() == nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void TForm1::OkBtnClick() {
    // Ignores a second press while a lookup runs, for example Enter reaching the form itself.
    if (busy_) {
        return;
    }
    // The worker reads these copies and never the line edits, so no widget is touched off the UI
    // thread; the flag is lowered before the worker starts.
    lookupAccount_ = edit1_->text().toStdString();
    lookupDigest_ = MemberPasswordDigest(edit2_->text().toStdString());
    lookupAnswered_.store(false);
    SetBusy(true);
    lookup_.Start([this](platform::Worker&) {
        // Both are written before the release store, so the acquire load in CheckLookup sees them
        // complete.
        lookupFound_ = directory_.IsMember(lookupAccount_, lookupDigest_, &lookupError_);
        lookupAnswered_.store(true, std::memory_order_release);
    });
    lookupWatch_->start();
}

void TForm1::CheckLookup() {
    if (!lookupAnswered_.load(std::memory_order_acquire)) {
        return;
    }
    lookupWatch_->stop();
    lookup_.Stop();  // the thread has answered; it only has to be joined
    SetBusy(false);
    // Settle runs after SetBusy(false), so the message boxes below appear over enabled controls,
    // with focus back where it was.
    switch (signIn_.Settle(lookupAccount_, lookupDigest_, lookupFound_)) {
        case SignInStep::Accepted:
            accept();
            return;
        case SignInStep::TryAgain:
            ShowLauncherMessage(this, IDS_WRONG_ID_OR_PASSWORD);
            return;
        case SignInStep::Refused:
            ShowLauncherMessage(this, IDS_SIGN_IN_REFUSED);
            done(QDialog::Rejected);
            return;
        // Nothing is recorded and no attempt is counted; the reason goes only to standard error,
        // while the box shows a fixed message.
        case SignInStep::ServerError:
            std::fprintf(stderr, "Lumvik: the member lookup failed: %s\n", lookupError_.c_str());
            ShowLauncherMessage(this, IDS_MEMBER_QUERY_FAILED);
            return;
    }
}

void TForm1::CancelBtnClick() {
    // Cancel is ignored during a lookup, so no outcome is recorded while the worker's answer is
    // still pending; Escape and closing the window arrive here through reject.
    if (busy_) {
        return;
    }
    signIn_.Cancel();
    done(QDialog::Rejected);
}

void TForm1::reject() {
    CancelBtnClick();
}

void TForm1::SetBusy(bool busy) {
    if (busy) {
        // Taken before disabling, because a control loses focus when it is disabled and could not
        // otherwise be given it back.
        focusBeforeLookup_ = focusWidget();
    }
    busy_ = busy;
    for (QWidget* control : {static_cast<QWidget*>(edit1_), static_cast<QWidget*>(edit2_),
                             static_cast<QWidget*>(okBtn_), static_cast<QWidget*>(cancelBtn_)}) {
        control->setEnabled(!busy);
    }
    if (busy) {
        // Each busy call pushes one override cursor and each idle call pops one, so busy and idle
        // calls must alternate.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (focusBeforeLookup_ != nullptr) {
        focusBeforeLookup_->setFocus();
    }
}

bool TForm1::FormKeyDown(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Example: with ID "abc" and a password of only spaces, Enter moves to the next field;
            // with both fields filled, Enter acts as OK.
            if (HoldsMoreThanBlanks(edit1_) && HoldsMoreThanBlanks(edit2_)) {
                OkBtnClick();
            } else {
                focusNextChild();
            }
            return true;
        case Qt::Key_Up:
            focusPreviousChild();
            return true;
        case Qt::Key_Down:
            focusNextChild();
            return true;
        // Other keys, Escape among them, keep their normal handling.
        default:
            return false;
    }
}

// The form sees every key before its controls do.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Keys the dialog receives itself, or that a control passed up, get the same handling.
    if (!FormKeyDown(event)) {
        QDialog::keyPressEvent(event);
    }
}

void RunSignInForm(const MemberDirectory& directory, SignInRecord& record) {
    // exec blocks until accept or done; its result is not used, since the form has already written
    // the outcome to record.
    TForm1 form(directory, record);
    form.exec();
}

}  // namespace lumvik
