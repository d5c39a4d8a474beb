// Lumvik's sign-in form without a member server: its controls in each language, the keys the
// form takes before its controls, and a lookup that fails.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "launcher/string_ids.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/launcher_form_driver.h"
#include "tests/ui/screenshots.h"

namespace {

using launcher_testing::LauncherTest;
using launcher_testing::PressKey;

// A member server that refuses every connection at once.
platform::DatabaseLogin StoppedMemberServer() {
    return {
        "Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=1;Database=dvr_bbs;UID=none;"
        "PWD=none",
        5, 5};
}

class SignInFormTest : public LauncherTest {
protected:
    lumvik::MemberDirectory directory{StoppedMemberServer()};
    lumvik::SignInRecord record{RecordPath()};
};

TEST_F(SignInFormTest, ControlsInEachLanguage) {
    using platform::Language;
    struct Case {
        Language language;
        const char* caption;
        const char* password;
        const char* ok;
        const char* cancel;
    };
    const Case cases[] = {
        {Language::English, "User Confirmation", "Password", "OK", "Cancel"},
        {Language::Korean, "사용자 확인", "비밀번호", "확인", "취소"},
        {Language::Japanese, "ユーザー確認", "パスワード", "OK", "キャンセル"},
    };
    for (const Case& c : cases) {
        platform::Strings::SetLanguage(c.language);
        lumvik::TForm1 form(directory, record);
        form.show();
        EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(form.StaticText1()->text().toStdString(), "ID");
        EXPECT_EQ(form.StaticText2()->text().toStdString(), c.password);
        EXPECT_EQ(form.OkBtn()->text().toStdString(), c.ok);
        EXPECT_EQ(form.CancelBtn()->text().toStdString(), c.cancel);
        EXPECT_EQ(form.size(), QSize(237, 108));
        EXPECT_EQ(form.minimumSize(), form.maximumSize());
        EXPECT_EQ(form.Edit2()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form.OkBtn()->font().bold());
        EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
        if (c.language == Language::English) {
            EXPECT_TRUE(testing_support::SaveGuidePicture(form, "sign_in_form"));
        }
        // Tab order: ID, password, OK, Cancel.
        EXPECT_EQ(form.Edit1()->nextInFocusChain(), form.Edit2());
        EXPECT_EQ(form.Edit2()->nextInFocusChain(), form.OkBtn());
        EXPECT_EQ(form.OkBtn()->nextInFocusChain(), form.CancelBtn());
    }
}

// Enter acts as OK only once both fields hold more than blanks; until then it, like the
// down arrow, moves to the next control, and the up arrow to the one before. No key queries
// the server or writes the record before that.
TEST_F(SignInFormTest, KeysMoveTheFocusUntilBothFieldsAreFilled) {
    lumvik::TForm1 form(directory, record);
    form.show();
    form.activateWindow();
    form.Edit1()->setFocus();
    ASSERT_EQ(form.focusWidget(), form.Edit1());

    PressKey(form, Qt::Key_Return);  // both empty
    EXPECT_EQ(form.focusWidget(), form.Edit2());
    form.Edit2()->setText("secret");
    PressKey(form, Qt::Key_Enter);  // no id yet
    EXPECT_EQ(form.focusWidget(), form.OkBtn());
    PressKey(form, Qt::Key_Up);
    PressKey(form, Qt::Key_Up);
    EXPECT_EQ(form.focusWidget(), form.Edit1());
    form.Edit1()->setText("   ");
    PressKey(form, Qt::Key_Return);  // an id of blanks is none
    EXPECT_EQ(form.focusWidget(), form.Edit2());
    PressKey(form, Qt::Key_Down);
    EXPECT_EQ(form.focusWidget(), form.OkBtn());
    EXPECT_FALSE(form.Busy());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form.FailureCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(RecordPath()));

    // With both filled, Enter from any control is OK: here it reaches the stopped server.
    form.Edit1()->setText("member");
    PressKey(form, Qt::Key_Return);
    EXPECT_TRUE(form.Busy());
    ASSERT_TRUE(launcher_testing::WaitForLookup(form));
    EXPECT_EQ(boxes.size(), 1u);
}

// The server failing during the form's own lookup is shown; the form stays open, the attempt
// is not counted and nothing is recorded. Cancel afterwards still records the cancel.
TEST_F(SignInFormTest, AFailedLookupIsShownAndTheFormStaysOpen) {
    lumvik::TForm1 form(directory, record);
    form.show();
    launcher_testing::SubmitWithOk(form, "member", "secret");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                              "The member server did not answer, so the ID and password could "
                              "not be checked.\nPlease try again."});
    EXPECT_EQ(boxes[0].caption, "Lumvik");
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.OkBtn()->isEnabled());
    EXPECT_EQ(form.FailureCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(RecordPath()));

    form.CancelBtn()->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Signed("CHK"), "2");
}

}  // namespace
