// The administrator's password change against a registry file.
#include "dvr/admin/password_change.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dvr/core/char_mapper.h"
#include "dvr/core/password_check.h"
#include "platform/message_box.h"
#include "tests/support/test_support.h"

namespace {

class PasswordChangeTest : public ::testing::Test {
protected:
    // Writes the password in its encoded form under the DATA value, creating the key first if it
    // is absent.
    void Store(const std::string& password) {
        registry.OpenOrCreateKey(dvr::kPasswordKey)->SetValue("DATA", mapper.Encode(password));
    }
    // Yields nullopt when the key is missing, so the tests can tell "nothing stored" apart from
    // any stored value.
    std::optional<std::string> Stored() {
        const auto key = registry.OpenKey(dvr::kPasswordKey);
        return key ? key->QueryValue("DATA") : std::nullopt;
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir dir;
    // Declared after dir on purpose: members are built in declaration order, and the registry file
    // path comes from dir.
    platform::RegistryStore registry{dir.file("registry.ini")};
    dvr::CCharMapper mapper;
};

TEST_F(PasswordChangeTest, EachWrongEntryIsNamedAndChangesNothing) {
    Store("plumo");
    // The rows include a current password differing only in case ("Plumo"), an 11-character new
    // password against the 10-character limit, and a new password equal to the current one.
    const struct {
        const char* current;
        const char* wanted;
        const char* confirmation;
        const char* text;
        // Entry mistakes expect the information icon; only a wrong current password expects the
        // error icon.
        int icon;
    } cases[] = {
        {"", "new1", "new1", "Enter the current user password.", platform::MB_ICONINFORMATION},
        {"plumo", "", "new1", "Please enter your confirm new password.",
         platform::MB_ICONINFORMATION},
        {"plumo", "new1", "", "Enter the new password confirmation.", platform::MB_ICONINFORMATION},
        {"plumo", "new1", "new2", "The new password doesn't match the new password confirmation.",
         platform::MB_ICONINFORMATION},
        {"plumo", "plumo", "plumo",
         "The new password doesn't match the new password confirmation.",  // string 392
         platform::MB_ICONINFORMATION},
        {"Plumo", "new1", "new1", "Previous password doesn't match.", platform::MB_ICONERROR},
        {"3197", "new1", "new1", "Previous password doesn't match.", platform::MB_ICONERROR},
        {"plumo", "new45678901", "new45678901", "A password holds at most 10 characters.",
         platform::MB_ICONINFORMATION},
    };
    for (const auto& c : cases) {
        const dvr::PasswordChangeResult result =
            dvr::ChangePassword(registry, c.current, c.wanted, c.confirmation);
        // Streaming current/wanted names the failing row in the test output.
        EXPECT_FALSE(result.changed) << c.current << "/" << c.wanted;
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.caption, "password");
        EXPECT_EQ(result.icon, c.icon);
        // Stored() is re-read after every row, so each rejected attempt must leave the original
        // encoded value in place.
        EXPECT_EQ(Stored(), mapper.Encode("plumo"));
    }
}

TEST_F(PasswordChangeTest, TheNewPasswordIsStoredEncoded) {
    Store("plumo");
    const dvr::PasswordChangeResult result =
        dvr::ChangePassword(registry, "plumo", "Gate2026", "Gate2026");
    EXPECT_TRUE(result.changed);
    // The success text repeats the new password in plain form, while the registry holds only its
    // encoding.
    EXPECT_EQ(result.text, "password Password is changed.\nPassword: 'Gate2026'");
    EXPECT_EQ(Stored(), mapper.Encode("Gate2026"));
}

TEST_F(PasswordChangeTest, WithoutAStoredPasswordNothingMatchesAndNoKeyIsLeft) {
    const dvr::PasswordChangeResult result = dvr::ChangePassword(registry, "plumo", "new1", "new1");
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.text, "Previous password doesn't match.");
    // A failed match must not leave a newly created password key behind.
    EXPECT_FALSE(registry.OpenKey(dvr::kPasswordKey));
}

TEST_F(PasswordChangeTest, ARegistryThatCannotBeOpenedSaysSo) {
    // A directory at the file's path cannot be opened as the registry file, so ChangePassword
    // reports the error with that path appended.
    std::filesystem::create_directory(registry.filePath());  // neither readable nor writable
    const dvr::PasswordChangeResult result = dvr::ChangePassword(registry, "plumo", "new1", "new1");
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.text, "Registry error is occurred.\n" + registry.filePath());
    EXPECT_EQ(result.caption, "error appearance");
}

}  // namespace
