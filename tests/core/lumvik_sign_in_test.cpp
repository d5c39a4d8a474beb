// The launcher's rules without a window or a server: the password digest, the attempt
// counter, the sign-in record and its mode, the launch sequence's paths that need no member
// server, and the language of its texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <span>

#include "launcher/launcher_messages.h"
#include "launcher/member_sign_in.h"
#include "launcher/string_ids.h"
#include "tests/support/launcher_fixture.h"

namespace {

using launcher_testing::LauncherTest;
using lumvik::SignInCheck;
using lumvik::SignInStep;
using testing_support::ReadFileBytes;

unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

TEST(MemberPasswordDigestTest, DigestOfTheTrimmedUtf8Password) {
    struct Case {
        const char* typed;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"plumo", "27CFB7CBF4BEC6E189905066053AFEF2"},
        {"  plumo\t ", "27CFB7CBF4BEC6E189905066053AFEF2"},  // blanks at the ends go
        {"pass word", "4AC6430A17D0215B3052B15C879D48BC"},   // blanks inside stay
        {" \t ", "D41D8CD98F00B204E9800998ECF8427E"},        // nothing but blanks: empty
        {"비밀번호", "CD504C7C56A3821206C416FB5460F384"},    // UTF-8 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lumvik::MemberPasswordDigest(c.typed), c.digest) << c.typed;
    }
}

// Each row is one sign-in: the lookup's answers in turn (nullopt: the server failed), the
// steps the form takes, and CHK afterwards.
TEST(MemberSignInTest, ThreeAttemptsAndWhatEachOutcomeRecords) {
    using Answer = std::optional<bool>;
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<SignInStep> steps;
        std::optional<std::string> check;
        int failureCount;
    };
    const Case cases[] = {
        {"first try", {true}, {SignInStep::Accepted}, "1", 1},
        {"third try",
         {false, false, true},
         {SignInStep::TryAgain, SignInStep::TryAgain, SignInStep::Accepted},
         "1",
         3},
        {"two wrong: still open",
         {false, false},
         {SignInStep::TryAgain, SignInStep::TryAgain},
         std::nullopt,
         3},
        {"three wrong",
         {false, false, false},
         {SignInStep::TryAgain, SignInStep::TryAgain, SignInStep::Refused},
         "0",
         3},
        {"a failed lookup costs no attempt",
         {false, std::nullopt, std::nullopt, false, true},
         {SignInStep::TryAgain, SignInStep::ServerError, SignInStep::ServerError,
          SignInStep::TryAgain, SignInStep::Accepted},
         "1",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        lumvik::SignInRecord record(dir.file("MSET.ini"));
        lumvik::MemberSignIn signIn(record);
        std::vector<SignInStep> steps;
        for (const Answer& answer : c.answers) {
            steps.push_back(signIn.Settle("o'neil", "ABCDEF", answer));
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(signIn.FailureCount(), c.failureCount);
        const platform::ProfileFile file(record.path());
        EXPECT_EQ(file.Find("SIGN", "CHK"), c.check);
        if (c.check == "1") {
            EXPECT_EQ(file.Find("SIGN", "ID"), "o'neil");
            EXPECT_EQ(file.Find("SIGN", "PWD"), "ABCDEF");
        } else {
            EXPECT_EQ(file.Find("SIGN", "ID"), std::nullopt);
        }
    }
}

TEST(SignInRecordTest, KeptPrivateAndOnlyTheOutcomeChangesOnFailure) {
    testing_support::TempDir dir;
    const std::string path = dir.file("MSET.ini");
    lumvik::SignInRecord record(path);
    EXPECT_EQ(record.StoredAccount(), "");  // no file yet
    EXPECT_EQ(record.StoredDigest(), "");

    ASSERT_TRUE(record.WriteSignedIn("member 1", "0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(record.StoredAccount(), "member 1");

    // A file left open to others by hand is closed to them at the next write, and what else
    // it holds stays.
    testing_support::WriteFileBytes(
        path, "[OTHER]\r\nKEY=kept\r\n[SIGN]\r\nCHK=1\r\nID=member 1\r\nPWD=0123\r\n");
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(record.WriteCheck(SignInCheck::Cancelled));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadFileBytes(path),
              "[OTHER]\r\nKEY=kept\r\n[SIGN]\r\nCHK=2\r\nID=member 1\r\nPWD=0123\r\n");

    // A folder that cannot be written is reported, not taken for a recorded outcome.
    lumvik::SignInRecord nowhere(dir.file("missing/MSET.ini"));
    EXPECT_FALSE(nowhere.WriteCheck(SignInCheck::Failed));
}

class LaunchSequenceTest : public LauncherTest {};

TEST_F(LaunchSequenceTest, ServiceNotSwitchedOnStartsNorviAndWritesNothing) {
    for (const char* data : {"", "2", "0", "1 ", "11"}) {
        SCOPED_TRACE(data);
        started.clear();
        if (*data != '\0') {
            SwitchService(data);
        }
        EXPECT_EQ(RunCountingForms(), 0);
        EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
        EXPECT_EQ(formsShown, 0);
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(std::filesystem::exists(RecordPath()));
    }
    // The switch's key is opened or created, as a first run finds none.
    EXPECT_TRUE(platform::RegistryStore(registryFile).OpenKey(dvr::kAddedServiceKey));
}

// Without a usable member connection the member server counts as unreachable: the user is
// told, the sign-in is recorded as failed, the stored account stays, and NORVI starts.
TEST_F(LaunchSequenceTest, NoMemberConnectionCountsAsAnUnreachableServer) {
    SwitchService("1");
    StoreSignIn("1", "member", "secret");
    const std::string settings = program.file(platform::kDatabaseSettingsFile);
    struct Case {
        const char* name;
        const char* text;  // nullptr: no settings file
        unsigned mode;
    };
    const Case cases[] = {
        {"no settings file", nullptr, 0600},
        {"no [MEMBER] section", "[ALERT]\nCONNECT=Driver=x\n", 0600},
        {"settings open to others", "[MEMBER]\nCONNECT=Driver=x\n", 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        started.clear();
        std::filesystem::remove(settings);
        if (c.text != nullptr) {
            testing_support::WriteFileBytes(settings, c.text);
            ::chmod(settings.c_str(), c.mode);
        }
        EXPECT_EQ(RunCountingForms(), 0);
        EXPECT_EQ(formsShown, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "As a failure in server connection, web service cannot be continuing.\n"
                  "The program is implemented.");
        EXPECT_EQ(boxes[0].caption, "Lumvik");
        EXPECT_EQ(Signed("CHK"), "0");
        EXPECT_EQ(Signed("ID"), "member");
        EXPECT_EQ(Signed("PWD"), lumvik::MemberPasswordDigest("secret"));
        EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
    }
}

TEST_F(LaunchSequenceTest, ANorviThatCannotBeStartedIsReported) {
    startedPid = 0;
    EXPECT_EQ(RunCountingForms(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The DVR program could not be started:\n" +
                                                   folder + "NORVI.dll"});
}

// Messages are Korean on a Korean system and English on every other; the form's texts exist
// in all three languages.
TEST(LumvikTextsTest, FormInThreeLanguagesMessagesInKoreanOrEnglish) {
    using platform::Language;
    const int formIds[] = {lumvik::IDS_SIGN_IN_CAPTION, lumvik::IDS_ID_LABEL,
                           lumvik::IDS_PASSWORD_LABEL,  lumvik::IDS_OK,
                           lumvik::IDS_CANCEL,          lumvik::IDS_MESSAGE_CAPTION};
    const int messageIds[] = {lumvik::IDS_WRONG_ID_OR_PASSWORD, lumvik::IDS_SIGN_IN_REFUSED,
                              lumvik::IDS_SERVER_FAILURE, lumvik::IDS_MEMBER_QUERY_FAILED,
                              lumvik::IDS_NORVI_NOT_STARTED};
    launcher_testing::ScopedLumvikTexts texts;
    for (const Language language : {Language::English, Language::Korean, Language::Japanese}) {
        for (const int id : formIds) {
            EXPECT_TRUE(platform::Strings::Has(id, language)) << id;
        }
    }
    for (const int id : messageIds) {
        EXPECT_TRUE(platform::Strings::Has(id, Language::English)) << id;
        EXPECT_TRUE(platform::Strings::Has(id, Language::Korean)) << id;
        EXPECT_NE(platform::Strings::Get(id, Language::English),
                  platform::Strings::Get(id, Language::Korean));
    }
    const std::pair<Language, Language> shownIn[] = {{Language::English, Language::English},
                                                     {Language::Korean, Language::Korean},
                                                     {Language::Japanese, Language::English}};
    for (const auto& [system, messages] : shownIn) {
        platform::Strings::SetLanguage(system);
        EXPECT_EQ(lumvik::MessageLanguage(), messages);
    }
    platform::Strings::SetLanguage(Language::Korean);
    EXPECT_EQ(platform::Strings::Get(lumvik::IDS_WRONG_ID_OR_PASSWORD, lumvik::MessageLanguage()),
              "ID 또는 Password 가 틀립니다. 다시 입력하세요!");
}

}  // namespace
