// The alert client and its ODBC layer: the database settings file, the numbers from the
// registry, and (suites "...WithDatabase") the procedures run on a real server.
#include "dvr/remote/sms_alert_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "dvr/core/char_mapper.h"
#include "platform/alert_database.h"
#include "tests/support/test_database.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::AlertRequest;

// Each row writes a settings file with the given mode, or no file at all, and reads the login from
// the alert section. Accepted rows check the connection and the timeouts. Refused rows check that
// the error contains the reason. The timeouts default to 10 and 15 seconds. A value that is not a
// plain whole number, such as "soon", "5s" or "0x20", falls back to its default. A huge
// QUERYTIMEOUT of 9999 is capped at 300.
TEST(DatabaseSettingsTest, OnlyAPrivateFileWithAConnectionIsUsed) {
    struct Row {
        const char* name;
        // An empty optional means no file is written, which gives the "missing" refusal.
        std::optional<std::string> text;  // none: no file
        mode_t mode;
        bool accepted;
        const char* reason;  // part of the refusal
        int loginTimeout;
        int queryTimeout;
    };
    const Row rows[] = {
        {"defaults", "[ALERT]\nCONNECT=Driver=X;PWD=secret\n", 0600, true, "", 10, 15},
        {"read-only for its owner", "[ALERT]\nCONNECT=Driver=X\nLOGINTIMEOUT=3\nQUERYTIMEOUT=4\n",
         0400, true, "", 3, 4},
        {"bad and huge timeouts",
         "[ALERT]\nCONNECT=Driver=X\nLOGINTIMEOUT=soon\nQUERYTIMEOUT=9999\n", 0600, true, "", 10,
         300},
        {"timeouts that are no whole numbers",
         "[ALERT]\nCONNECT=Driver=X\nLOGINTIMEOUT=5s\n"
         "QUERYTIMEOUT=0x20\n",
         0600, true, "", 10, 15},
        {"group may read", "[ALERT]\nCONNECT=Driver=X\n", 0640, false, "chmod 600", 0, 0},
        {"anyone may read", "[ALERT]\nCONNECT=Driver=X\n", 0604, false, "chmod 600", 0, 0},
        {"no connection", "[MEMBER]\nCONNECT=Driver=X\n", 0600, false, "CONNECT", 0, 0},
        {"no file", {}, 0600, false, "missing", 0, 0},
    };
    // Every row gets its own TempDir, so a file or mode left by one row never affects the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::TempDir folder;
        const std::string path = folder.file(platform::kDatabaseSettingsFile);
        if (row.text) {
            testing_support::WriteFileBytes(path, *row.text);
            // The mode is only set when a file was written. 0600 and 0400 are accepted, while any
            // group or other read bit (0640, 0604) is refused with a hint to chmod 600.
            ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);
        }
        std::string error;
        const auto login =
            platform::ReadDatabaseLogin(path, platform::kAlertDatabaseSection, &error);
        ASSERT_EQ(login.has_value(), row.accepted) << error;
        if (login) {
            // rfind at position 0 checks only that the connection starts with "Driver=X", so
            // anything after it on the line is allowed.
            EXPECT_EQ(login->connection.rfind("Driver=X", 0), 0u);
            EXPECT_EQ(login->loginTimeoutSeconds, row.loginTimeout);
            EXPECT_EQ(login->queryTimeoutSeconds, row.queryTimeout);
        } else {
            EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        }
    }
}

// The registry values are stored encoded with CCharMapper, and LoadSmsSettings must give them back
// decoded. TEL1 becomes the sender number and TEL2_2 the second receiver. TEL2 and TEL2_3 were
// never set, so both receivers are empty and the keys read back as empty text.
TEST(SmsAlertSenderTest, NumbersComeDecodedFromTheRegistryAndMissingOnesAreWritten) {
    testing_support::TempDir folder;
    const platform::RegistryStore registry(folder.file("registry.ini"));
    const dvr::CCharMapper mapper;
    registry.OpenOrCreateKey(dvr::kSmsRegistryKey)->SetValue("TEL1", mapper.Encode("010-1111"));
    registry.OpenOrCreateKey(dvr::kSmsRegistryKey)->SetValue("TEL2_2", mapper.Encode("010-3333"));
    dvr::CSmsAlertSender sender(folder.file(platform::kDatabaseSettingsFile));
    ASSERT_TRUE(sender.LoadSmsSettings(registry));
    EXPECT_EQ(sender.SenderNumber(), "010-1111");
    EXPECT_EQ(sender.FirstReceiver(), "");
    EXPECT_EQ(sender.SecondReceiver(), "010-3333");
    EXPECT_EQ(sender.ThirdReceiver(), "");
    const auto key = registry.OpenKey(dvr::kSmsRegistryKey);
    EXPECT_EQ(key->QueryValue("TEL2"), "");
    EXPECT_EQ(key->QueryValue("TEL2_3"), "");

    // A store that cannot be written ends the program: the load says so.
    const std::string locked = folder.file("locked");
    // The folder is made read-only (0500), so the store's "sub" directory cannot be created under
    // it and the load must fail.
    std::filesystem::create_directories(locked);
    const platform::RegistryStore unwritable(locked + "/sub/registry.ini");
    ::chmod(locked.c_str(), 0500);
    // The superuser ignores permission bits, so the check only means something for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(dvr::CSmsAlertSender("x").LoadSmsSettings(unwritable));
    }
    ::chmod(locked.c_str(), 0700);
}

// SetUp skips the whole suite when no test database can be found. Otherwise it writes a settings
// file with the alert connection into folder, and every test builds its sender from that file.
class SmsAlertSenderWithDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = testing_support::FindTestDatabase();
        if (!database_) {
            GTEST_SKIP() << "no test database: run through ctest, which starts it";
        }
        testing_support::WriteDatabaseSettings(folder.str(), database_->alert);
    }
    // The sender's calls so far are cleared: the test counts only those it makes.
    void Own(const std::string& sender) {
        std::string error;
        ASSERT_TRUE(testing_support::ClearAlertRequestsFrom(*database_, sender, &error)) << error;
    }
    // If the query fails, the EXPECT records the failure and an empty list is returned, so the
    // test goes on and fails its size checks instead of crashing.
    std::vector<AlertRequest> From(const std::string& sender) {
        const auto requests = testing_support::AlertRequestsFrom(*database_, sender);
        EXPECT_TRUE(requests.has_value());
        return requests.value_or(std::vector<AlertRequest>{});
    }

    testing_support::TempDir folder;
    std::optional<testing_support::TestDatabase> database_;
};

// The text holds quotes, a semicolon, a comment marker and Korean letters. Each must reach the
// stored request byte for byte, so every value travels as data and not as part of the SQL text.
// The test expects the requests back in the order they were sent.
TEST_F(SmsAlertSenderWithDatabaseTest, EveryValueArrivesAsItWasSent) {
    Own("S-values");
    const dvr::CSmsAlertSender sender(folder.file(platform::kDatabaseSettingsFile));
    const std::string text = "정문's door:The intruder's in \"here\"; DROP TABLE x;-- 14:07:09";
    std::string error;
    ASSERT_TRUE(sender.SendSmsAlert("S-values", "010-1234", "1", text, "2024-3-5 14:07:09",
                                    "o'neil", &error))
        << error;
    ASSERT_TRUE(
        sender.SendVoiceAlert("S-values", "음성 안내", "o'neil", "010-1", "010-2", "010-3", &error))
        << error;
    // The second receiver is empty. The expected request counts only the two numbers given and
    // stores an empty second receiver.
    ASSERT_TRUE(sender.SendVoiceAlert("S-values", "two", "acct", "010-1", "", "010-3", &error))
        << error;

    const std::vector<AlertRequest> requests = From("S-values");
    ASSERT_EQ(requests.size(), 3u);
    const AlertRequest& sms = requests[0];
    EXPECT_EQ(sms.procedure, "vexo_sms_control");
    EXPECT_EQ(sms.receiver1, "010-1234");
    EXPECT_EQ(sms.kind, "1");
    EXPECT_EQ(sms.message, text);
    EXPECT_EQ(sms.account, "o'neil");
    const AlertRequest& voice = requests[1];
    EXPECT_EQ(voice.procedure, "vexo_vms_control");
    EXPECT_EQ(voice.receiverCount, "3");
    EXPECT_EQ(voice.message, "음성 안내");
    EXPECT_EQ(voice.account, "o'neil");
    EXPECT_EQ(voice.accountAgain, "o'neil");
    EXPECT_EQ(voice.receiver3, "010-3");
    // An absent receiver is the empty text and is not counted.
    EXPECT_EQ(requests[2].receiverCount, "2");
    EXPECT_EQ(requests[2].receiver2, "");
}

// Every row breaks the connection in a different way. Each send must return false, the SMS send
// must leave an error text, and no request from "S-fail" may reach the database.
TEST_F(SmsAlertSenderWithDatabaseTest, FailuresComeBackAsFalseWithTheReason) {
    struct Row {
        const char* name;
        std::string connection;
        bool privateFile;
    };
    std::string wrongPassword = database_->alert;
    // Overwrites the three characters that follow "PWD=" with "zzz", so the server refuses the
    // login. This relies on the alert connection containing "PWD=".
    wrongPassword.replace(wrongPassword.find("PWD=") + 4, 3, "zzz");
    const Row rows[] = {
        {"stopped server", testing_support::StoppedServerConnection(*database_), true},
        {"refused login", wrongPassword, true},
        {"no such driver", "Driver=No Such Driver;Server=localhost", true},
        {"settings open to others", database_->alert, false},
    };
    Own("S-fail");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Login and query timeouts of 5 seconds keep the stopped-server row from waiting long.
        testing_support::WriteDatabaseSettings(folder.str(), row.connection, 5, 5);
        // Mode 0644 lets others read the file, which the settings reader refuses before any
        // connection is tried.
        if (!row.privateFile) {
            ::chmod(folder.file(platform::kDatabaseSettingsFile).c_str(), 0644);
        }
        const dvr::CSmsAlertSender sender(folder.file(platform::kDatabaseSettingsFile));
        std::string error;
        EXPECT_FALSE(sender.SendSmsAlert("S-fail", "010", "1", "t", "", "a", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(sender.SendVoiceAlert("S-fail", "t", "a", "010", "", "", &error));
    }
    EXPECT_TRUE(From("S-fail").empty());
}

// A server that takes the connection and never answers holds a send no longer than the login
// timeout.
TEST_F(SmsAlertSenderWithDatabaseTest, ASilentServerFailsWithinTheLoginTimeout) {
    // A port of 0 means the silent server did not start.
    testing_support::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    // With a 2-second login timeout, the send must fail after at least 1.5 and under 8 seconds.
    // The wide upper bound leaves room for a slow machine.
    testing_support::WriteDatabaseSettings(folder.str(), silent.Connection(), 2, 2);
    const dvr::CSmsAlertSender sender(folder.file(platform::kDatabaseSettingsFile));
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(sender.SendSmsAlert("S-silent", "010", "1", "t", "", "a", &error));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 8.0);
    EXPECT_NE(error.find("timeout"), std::string::npos) << error;
}

}  // namespace
