// Lumvik's start-up with the real sign-in form against the test database server: what the
// member sees, what lands in "MSET.ini", and that NORVI starts in every case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QPushButton>

#include "tests/support/launcher_fixture.h"
#include "tests/support/launcher_form_driver.h"

namespace {

using launcher_testing::AddMember;
using launcher_testing::SubmitWithOk;
using launcher_testing::WhenFormShows;
using lumvik::MemberPasswordDigest;

constexpr const char* kWrong = "Please specify the correct your ID and password";
constexpr const char* kRefused =
    "Please specify the correct your ID and password\nand then practice programs again !";

class SignInFormWithDatabaseTest : public launcher_testing::LauncherWithDatabaseTest {
protected:
    int Run() { return lumvik::RunLauncher(Environment(), &lumvik::RunSignInForm); }
    void ExpectNorviStarted() const {
        EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
    }
};

TEST_F(SignInFormWithDatabaseTest, AStaleSignInIsRenewedThroughTheForm) {
    AddMember(*database, "fm-renew", "new pw");
    StoreSignIn("0", "fm-renew", "old pw");
    WhenFormShows form([](lumvik::TForm1& form) {
        EXPECT_EQ(form.windowTitle().toStdString(), "User Confirmation");
        SubmitWithOk(form, "fm-renew", "  new pw ");  // blanks around the password go
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(form.shown(), 1);
    EXPECT_TRUE(form.modal());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Signed("CHK"), "1");
    EXPECT_EQ(Signed("ID"), "fm-renew");
    EXPECT_EQ(Signed("PWD"), MemberPasswordDigest("new pw"));
    struct stat info {};
    ASSERT_EQ(::stat(RecordPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ExpectNorviStarted();
}

// Two wrong attempts leave the form open with its message; the third (sent with Enter) closes
// it and records the failure; the stored account stays as it was.
TEST_F(SignInFormWithDatabaseTest, ThreeWrongAttemptsRecordAFailedSignIn) {
    AddMember(*database, "fm-three", "right");
    StoreSignIn("1", "fm-three", "old");
    WhenFormShows form([this](lumvik::TForm1& form) {
        SubmitWithOk(form, "fm-three", "wrong");
        SubmitWithOk(form, "fm-three ", "right");  // a blank after the id is no match
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kWrong, kWrong}));
        EXPECT_EQ(Signed("CHK"), "1");
        launcher_testing::Fill(form, "fm-three", "wrong again");
        launcher_testing::PressKey(form, Qt::Key_Return);
        ASSERT_TRUE(launcher_testing::WaitForLookup(form));
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(form.shown(), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kWrong, kWrong, kRefused}));
    EXPECT_EQ(Signed("CHK"), "0");
    EXPECT_EQ(Signed("ID"), "fm-three");
    EXPECT_EQ(Signed("PWD"), MemberPasswordDigest("old"));
    ExpectNorviStarted();
}

// Cancel, by its button or by Escape, after an earlier sign-in keeps that account and
// records the cancel; an attempt that went wrong before does not change that.
TEST_F(SignInFormWithDatabaseTest, CancelKeepsTheEarlierAccount) {
    AddMember(*database, "fm-cancel", "changed");
    const std::function<void(lumvik::TForm1&)> cancels[] = {
        [](lumvik::TForm1& form) { form.CancelBtn()->click(); },
        [](lumvik::TForm1& form) {
            SubmitWithOk(form, "fm-cancel", "wrong");
            launcher_testing::PressKey(form, Qt::Key_Escape);
        },
    };
    for (const auto& cancel : cancels) {
        started.clear();
        StoreSignIn("1", "fm-cancel", "before");
        WhenFormShows form(cancel);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(form.shown(), 1);
        EXPECT_EQ(Signed("CHK"), "2");
        EXPECT_EQ(Signed("ID"), "fm-cancel");
        EXPECT_EQ(Signed("PWD"), MemberPasswordDigest("before"));
        ExpectNorviStarted();
    }
}

}  // namespace
