// The added-service sign-in form: the member's ID and password, OK and Cancel. OK looks the
// member up on a worker thread, so the form keeps drawing while a slow server answers, and
// settles the attempt on the UI thread (MemberSignIn). The answer comes back through an atomic
// flag that a UI timer watches and the worker's join: no Qt object crosses the threads. Enter acts
// as OK once both fields hold more than blanks and otherwise moves to the next field; the arrow
// keys move up and down. Escape and closing the window count as Cancel.
#pragma once

#include <QDialog>
#include <atomic>
#include <optional>
#include <string>

#include "launcher/member_directory.h"
#include "launcher/member_sign_in.h"
#include "platform/worker.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lumvik {

class TForm1 : public QDialog {
    Q_OBJECT
public:
    // The client area is fixed at this size.
    static constexpr int kClientWidth = 237;
    static constexpr int kClientHeight = 108;

    TForm1(const MemberDirectory& directory, SignInRecord& record, QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* StaticText1() const { return staticText1_; }
    QLabel* StaticText2() const { return staticText2_; }
    QLineEdit* Edit1() const { return edit1_; }
    QLineEdit* Edit2() const { return edit2_; }
    QPushButton* OkBtn() const { return okBtn_; }
    QPushButton* CancelBtn() const { return cancelBtn_; }

    int FailureCount() const { return signIn_.FailureCount(); }
    // True while a lookup runs: the controls are disabled and Cancel waits for it.
    bool Busy() const { return busy_; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OkBtnClick();
    void CancelBtnClick();
    bool FormKeyDown(QKeyEvent* event);
    void CheckLookup();
    void SetBusy(bool busy);

    const MemberDirectory& directory_;
    MemberSignIn signIn_;
    QLabel* staticText1_;
    QLabel* staticText2_;
    QLineEdit* edit1_;
    QLineEdit* edit2_;
    QPushButton* okBtn_;
    QPushButton* cancelBtn_;
    QWidget* focusBeforeLookup_ = nullptr;
    bool busy_ = false;

    // The lookup under way: what was asked, and the answer the worker leaves before it raises
    // lookupAnswered_.
    std::string lookupAccount_;
    std::string lookupDigest_;
    std::optional<bool> lookupFound_;
    std::string lookupError_;
    std::atomic<bool> lookupAnswered_{false};
    QTimer* lookupWatch_;
    platform::Worker lookup_;  // last member, so it is joined before the rest goes
};

// Shows the form modally until the member signs in, gives up or cancels.
void RunSignInForm(const MemberDirectory& directory, SignInRecord& record);

}  // namespace lumvik
