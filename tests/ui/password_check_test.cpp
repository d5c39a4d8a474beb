/*
 * Tests PasswordCheck against a registry store kept in a temporary folder, with the prompt
 * scripted as a queue of answers and message boxes recorded instead of shown. Start-up checks call
 * Confirm(1, false) and command checks call Confirm(3, true). The cases map each input to an
 * outcome and to the boxes shown: a fresh install, a stored encoded password, the code 3197, case
 * differences, empty input, Cancel, and a registry that cannot be opened.
 */
#include "dvr/core/password_check.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <deque>

#include "dvr/core/char_mapper.h"
#include "dvr/shell/user_confirm_dlg.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

using dvr::PasswordCheck;
using dvr::PasswordOutcome;

namespace {

class PasswordCheckTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // English texts make the box texts below compare as written.
    testing_support::ScopedEnglishTexts texts;
    // Answers the prompt from the script; an empty optional is Cancel.
    dvr::PasswordPrompt Script(std::deque<std::optional<std::string>> answers) {
        // Each prompt call counts in asked and takes the next answer. Once the queue is empty it
        // returns nullopt, which Confirm treats like Cancel.
        script = std::move(answers);
        return [this]() -> std::optional<std::string> {
            ++asked;
            if (script.empty()) {
                return std::nullopt;
            }
            auto answer = script.front();
            script.pop_front();
            return answer;
        };
    }
    std::optional<std::string> StoredPassword() {
        // Reads DATA under the password key. It gives nullopt when the key does not exist, as on a
        // fresh install.
        auto key = registry.OpenKey(dvr::kPasswordKey);
        return key ? key->QueryValue("DATA") : std::nullopt;
    }

    testing_support::TempDir dir;
    // The registry file lives in the test's own folder, so each test starts with nothing stored.
    platform::RegistryStore registry{dir.file("registry.ini")};
    std::deque<std::optional<std::string>> script;
    int asked = 0;
};

TEST_F(PasswordCheckTest, FreshInstallAcceptsTheDefaultAndStoresItEncoded) {
    // With nothing stored, "plumo" is accepted, and DATA then holds the CCharMapper encoding of it
    // rather than the plain text.
    PasswordCheck check(registry, Script({"plumo"}));
    EXPECT_EQ(check.Confirm(1, false), PasswordOutcome::Accepted);
    EXPECT_EQ(StoredPassword(), dvr::CCharMapper().Encode("plumo"));
    EXPECT_NE(StoredPassword(), "plumo");
    EXPECT_TRUE(boxes.empty());
}

// With "Secret9" stored, the cases show that the comparison is case-sensitive, that "3197" is
// accepted, that "plumo" no longer works, and that an empty entry is refused, not cancelled.
TEST_F(PasswordCheckTest, MasterCodeAndCaseRules) {
    registry.OpenOrCreateKey(dvr::kPasswordKey)
        ->SetValue("DATA", dvr::CCharMapper().Encode("Secret9"));
    struct Case {
        const char* typed;
        PasswordOutcome outcome;
    };
    const Case cases[] = {{"Secret9", PasswordOutcome::Accepted},
                          {"3197", PasswordOutcome::Accepted},
                          {"secret9", PasswordOutcome::Refused},
                          {"plumo", PasswordOutcome::Refused},
                          {"", PasswordOutcome::Refused}};
    for (const Case& c : cases) {
        // Cleared for each case, so every refusal must show exactly one box.
        boxes.clear();
        PasswordCheck check(registry, Script({c.typed}));
        EXPECT_EQ(check.Confirm(3, true), c.outcome) << c.typed;
        if (c.outcome == PasswordOutcome::Refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text,
                      "Password does not match. \nPlease confirm the password again.");
            EXPECT_EQ(boxes[0].caption, "Password");
            EXPECT_EQ(boxes[0].icon, platform::MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(PasswordCheckTest, StartUpAllowsThreeTries) {
    // At start-up, two wrong answers give two boxes and the third answer is still taken.
    PasswordCheck accepted(registry, Script({"a", "b", "plumo"}));
    EXPECT_EQ(accepted.Confirm(1, false), PasswordOutcome::Accepted);
    EXPECT_EQ(boxes.size(), 2u);

    boxes.clear();
    asked = 0;
    // The fourth answer is never asked for: start-up stops after three refusals, and its last box
    // says the program exits.
    PasswordCheck refused(registry, Script({"a", "b", "c", "plumo"}));
    EXPECT_EQ(refused.Confirm(1, false), PasswordOutcome::Refused);
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Password does not match. \nThe program exit.");
}

TEST_F(PasswordCheckTest, CancelEndsStartUpButOnlyRefusesACommand) {
    // nullopt ends start-up as Cancelled, but for a command it counts as Refused. Neither shows a
    // box.
    PasswordCheck startUp(registry, Script({std::nullopt}));
    EXPECT_EQ(startUp.Confirm(1, false), PasswordOutcome::Cancelled);
    PasswordCheck command(registry, Script({std::nullopt}));
    EXPECT_EQ(command.Confirm(3, true), PasswordOutcome::Refused);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PasswordCheckTest, RegistryThatCannotBeOpenedIsReported) {
    // A plain file stands where a folder is needed, so the registry under it cannot be opened.
    // Confirm then returns RegistryFailed without a box.
    testing_support::WriteFileBytes(dir.file("plainfile"), "x");
    platform::RegistryStore broken(dir.file("plainfile") + "/registry.ini");
    PasswordCheck check(broken, Script({"plumo"}));
    EXPECT_EQ(check.Confirm(1, false), PasswordOutcome::RegistryFailed);
    EXPECT_TRUE(boxes.empty());
}

TEST(UserConfirmDlgTest, EditTakesAtMostTenCharacters) {
    dvr::CUserConfirmDlg dialog;
    // Eleven characters are inserted and the edit keeps the first ten. The echo mode hides what is
    // typed.
    dialog.PasswordEdit()->insert("abcdefghijk");
    EXPECT_EQ(dialog.Password(), "abcdefghij");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
}

}  // namespace
