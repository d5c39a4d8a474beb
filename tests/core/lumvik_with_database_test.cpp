// The launcher against the test database server: the member lookup, the start-up check of the
// stored sign-in, and the built program itself starting NORVI from its own folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <filesystem>
#include <thread>

#include "launcher/member_directory.h"
#include "tests/support/launcher_fixture.h"

namespace {

using launcher_testing::AddMember;
using lumvik::MemberPasswordDigest;
using testing_support::ReadFileBytes;

// Each case asks the directory about one account and digest for the single member added above.
// Only the exact account with the uppercase digest of the trimmed password is found. Blanks around
// the account, a lowercase digest, a password differing in case, a quoted text and empty input all
// answer false, not a failure.
TEST(MemberDirectoryWithDatabaseTest, FindsOnlyTheExactAccountAndDigest) {
    NORVI_REQUIRE_TEST_DATABASE(database);
    AddMember(*database, "md-o'neil", "secret");
    const lumvik::MemberDirectory directory(platform::DatabaseLogin{database->member, 5, 5});
    struct Case {
        const char* account;
        std::string digest;
        bool found;
    };
    const std::string digest = MemberPasswordDigest("secret");
    // The digests are uppercase hex, so this lowercase copy shows that the lookup compares the
    // digest case by case.
    std::string lowerDigest = digest;
    for (char& c : lowerDigest) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const Case cases[] = {
        {"md-o'neil", digest, true},
        {"md-o'neil", MemberPasswordDigest(" secret "), true},  // the password is trimmed
        {"md-o'neil ", digest, false},                          // the account is not
        {" md-o'neil", digest, false},
        {"md-o'neil", lowerDigest, false},
        {"md-o'neil", MemberPasswordDigest("Secret"), false},
        {"x' OR '1'='1", digest, false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        std::string error;
        // The error text is printed beside the account so that a wrong answer shows what the
        // lookup reported.
        EXPECT_EQ(directory.IsMember(c.account, c.digest, &error), c.found)
            << "[" << c.account << "] " << error;
    }

    // The server stopped: no answer, and why.
    const lumvik::MemberDirectory stopped(
        platform::DatabaseLogin{testing_support::StoppedServerConnection(*database), 5, 5});
    // Unlike a wrong account, an unreachable server yields nullopt with a non-empty reason.
    // MemberSignIn treats that as ServerError, which costs no attempt.
    std::string error;
    EXPECT_EQ(stopped.IsMember("md-o'neil", digest, &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

class LaunchSequenceWithDatabaseTest : public launcher_testing::LauncherWithDatabaseTest {};

TEST_F(LaunchSequenceWithDatabaseTest, AValidStoredSignInWritesNothing) {
    AddMember(*database, "ls-valid", "pw");
    StoreSignIn("1", "ls-valid", "pw");
    ::chmod(RecordPath().c_str(), 0640);
    const std::string before = ReadFileBytes(RecordPath());
    const auto modified = std::filesystem::last_write_time(RecordPath());

    EXPECT_EQ(RunCountingForms(), 0);
    EXPECT_EQ(formsShown, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadFileBytes(RecordPath()), before);
    EXPECT_EQ(std::filesystem::last_write_time(RecordPath()), modified);
    EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
}

// A stored sign-in that no longer holds (password changed, account gone, none stored, cleared
// by NORVI's switch-off) brings up the form; the check alone writes nothing.
TEST_F(LaunchSequenceWithDatabaseTest, AStaleStoredSignInShowsTheForm) {
    AddMember(*database, "ls-stale", "new password");
    // Removing the record gives the case where no sign-in was ever stored.
    const auto none = [this] { std::filesystem::remove(RecordPath()); };
    // Each entry leaves one kind of stale record, run in turn against the same fixture.
    const std::function<void()> records[] = {
        [this] { StoreSignIn("1", "ls-stale", "old password"); },
        [this] { StoreSignIn("1", "ls-gone", "pw"); },
        [this] {
            testing_support::WriteFileBytes(RecordPath(), "[SIGN]\r\nCHK=1\r\nID=\r\nPWD=\r\n");
        },
        none,
    };
    for (const auto& store : records) {
        // The counters are cleared for each case because the fixture is shared across the loop.
        formsShown = 0;
        started.clear();
        store();
        // Presence is taken after the record is stored, so the run is checked to neither create a
        // missing record nor remove an existing one.
        const bool existed = std::filesystem::exists(RecordPath());
        const std::string before = existed ? ReadFileBytes(RecordPath()) : "";
        EXPECT_EQ(RunCountingForms(), 0);
        EXPECT_EQ(formsShown, 1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(std::filesystem::exists(RecordPath()), existed);
        if (existed) {
            EXPECT_EQ(ReadFileBytes(RecordPath()), before);
        }
        EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
    }
}

// With no member server, the stored sign-in cannot be checked. So no form is shown, one message
// box appears, CHK becomes 0, the account stays, and NORVI still starts.
TEST_F(LaunchSequenceWithDatabaseTest, AStoppedServerRecordsAFailedSignIn) {
    // Any database on a port nobody listens on fails its login at once.
    UseMemberServer(testing_support::StoppedServerConnection(*database));
    StoreSignIn("1", "ls-stopped", "pw");
    EXPECT_EQ(RunCountingForms(), 0);
    EXPECT_EQ(formsShown, 0);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"As a failure in server connection, web service cannot be "
                                       "continuing.\nThe program is implemented."});
    EXPECT_EQ(Signed("CHK"), "0");
    EXPECT_EQ(Signed("ID"), "ls-stopped");
    EXPECT_EQ(started, std::vector<std::string>{folder + "NORVI.dll"});
}

// The built launcher, copied into a program folder of its own beside a stand-in NORVI that
// notes its start, and started from another folder: NORVI starts from the launcher's folder.
TEST_F(LaunchSequenceWithDatabaseTest, TheProgramStartsNorviBesideItself) {
    // The built launcher is found relative to the test binary's own folder.
    const std::string built =
        QCoreApplication::applicationDirPath().toStdString() + "/../program/Lumvik";
    ASSERT_TRUE(std::filesystem::exists(built)) << built;
    std::filesystem::copy_file(built, folder + "Lumvik");
    const std::string marker = folder + "norvi-started";
    testing_support::WriteFileBytes(folder + "NORVI.dll",
                                    "#!/bin/sh\necho \"$PWD\" > '" + marker + "'\n");
    ::chmod((folder + "NORVI.dll").c_str(), 0755);
    AddMember(*database, "lp-valid", "pw");
    // This separate folder is the launcher's working directory. NORVI can then be found only
    // through the launcher's own folder, not the current one.
    testing_support::TempDir elsewhere;

    struct Case {
        const char* name;
        const char* service;
        bool storedRecord;
    };
    // Service "2" without a record must start NORVI and create no record. Service "1" with a valid
    // record must start NORVI and leave the record's bytes unchanged.
    const Case cases[] = {{"service off", "2", false}, {"valid stored sign-in", "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(marker);
        std::filesystem::remove(RecordPath());
        SwitchService(c.service);
        if (c.storedRecord) {
            StoreSignIn("1", "lp-valid", "pw");
        }
        const std::string before = c.storedRecord ? ReadFileBytes(RecordPath()) : "";

        QProcess lumvik;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child's configuration lookups are pointed at the fixture's config folder. The
        // offscreen platform lets Qt run without a display.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.str()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        lumvik.setProcessEnvironment(env);
        lumvik.setWorkingDirectory(QString::fromStdString(elsewhere.str()));
        lumvik.start(QString::fromStdString(folder + "Lumvik"), {});
        // The 30-second limit only keeps a hung launcher from stalling the suite.
        ASSERT_TRUE(lumvik.waitForFinished(30000));
        EXPECT_EQ(lumvik.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvik.exitCode(), 0) << lumvik.readAllStandardError().toStdString();

        // The launcher may exit before the started NORVI script runs, so the marker is polled
        // every 20 ms for up to 10 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(std::filesystem::exists(marker));
        EXPECT_EQ(std::filesystem::exists(RecordPath()), c.storedRecord);
        if (c.storedRecord) {
            EXPECT_EQ(ReadFileBytes(RecordPath()), before);
        }
    }
}

}  // namespace
