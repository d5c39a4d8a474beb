// The text and voice alerts of the main window against the test database server: motion on a
// synthetic camera sends them, the outcomes come back into the log, and a server that fails
// or hangs never holds up the window or the motion detection.
#include "dvr/core/char_mapper.h"
#include "dvr/remote/service_sign_in.h"
#include "dvr/remote/sms_alert_sender.h"
#include "tests/support/test_database.h"
#include "tests/ui/alarm_window_fixture.h"

namespace {

using testing_support::AlertRequest;

// Log texts the window writes for each alert outcome. Count matches them exactly, so the spacing
// and trailing spaces here must stay as they are: kVmsFailed has no space before the bracket and
// the failed texts end in two spaces.
constexpr const char* kSmsSent = "SMS (Text messaging) sending is succeed.";
constexpr const char* kSmsFailed = "SMS (Text messaging) sending is failed  ";
constexpr const char* kVmsSent = "VMS (Text messaging) sending is succeed.";
constexpr const char* kVmsFailed = "VMS(Text messaging) sending is failed  ";

// Each test skips unless a test database is found. Otherwise SetUp writes the service sign-in file
// and the database settings, which Start then reads. A test that points the window at another
// server rewrites the settings after SetUp and before Start.
class WindowAlertsWithDatabaseTest : public alarm_testing::AlarmWindowTest {
protected:
    void SetUp() override {
        database = testing_support::FindTestDatabase();
        if (!database) {
            GTEST_SKIP() << "no test database: run through ctest, which starts it";
        }
        // The account name's apostrophe comes back unchanged in every request's account field, as
        // the first test checks. serviceActive being 1 after Start depends on this file.
        testing_support::WriteFileBytes(
            program.file(dvr::kServiceSignInFile),
            "[SIGN]\r\nCHK=1\r\nID=o'neil\r\nPWD=0123456789ABCDEF0123456789ABCDEF\r\n");
        // Points the alerts at the test database's alert connection.
        testing_support::WriteDatabaseSettings(program.str(), database->alert);
    }
    // Sets the sender and the three receivers the window reads from the registry. Each test uses
    // its own sender, so the rows read back by sender are only that test's.
    void Numbers(const std::string& sender, const std::string& r1, const std::string& r2,
                 const std::string& r3) {
        // The sender's earlier calls go: the test counts only those it makes.
        std::string error;
        // ASSERT in a void helper only returns from the helper, so the test goes on after a failed
        // clear and its later checks fail instead.
        ASSERT_TRUE(testing_support::ClearAlertRequestsFrom(*database, sender, &error)) << error;
        const dvr::CCharMapper mapper;
        const auto key =
            platform::RegistryStore(registryFile).OpenOrCreateKey(dvr::kSmsRegistryKey);
        // TEL1 is the sender, the same string AlertRequestsFrom filters on. TEL2, TEL2_2 and
        // TEL2_3 are receivers one to three, in the order the requests list them. Every number is
        // stored encoded by CCharMapper.
        key->SetValue("TEL1", mapper.Encode(sender));
        key->SetValue("TEL2", mapper.Encode(r1));
        key->SetValue("TEL2_2", mapper.Encode(r2));
        key->SetValue("TEL2_3", mapper.Encode(r3));
    }
    // Counts occurrences of part in the window's log, so one line per receiver gives 3 for three
    // receivers.
    int Count(const std::string& part) const { return testing_support::CountOf(Log(), part); }

    // Empty when SetUp skipped the test.
    std::optional<testing_support::TestDatabase> database;
};

TEST_F(WindowAlertsWithDatabaseTest, ThreeReceiversGetThreeTextMessagesAndOneVoiceMessage) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    testing_support::ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "1:1-3");
    Numbers("S-ui-three", "010-1", "010-2", "010-3");
    // The channel name and the message both hold an apostrophe and the name holds non-ASCII text.
    // Both come back unchanged in the requests' message fields below.
    auto dialog = Start(
        "[CH1]\r\nNAME=정문's\r\n[CH1MOTION]\r\nSMS=1\r\nVMS=1\r\n"
        "[SMSMESSAGE]\r\nMSG=It's an intruder\r\n");
    ASSERT_EQ(dialog->m_remote.serviceActive, 1);  // signed in and on line
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->OnMotion();
    // Three receivers give three text-message successes but a single voice-message success.
    ASSERT_TRUE(PumpUntil([&] { return Count(kSmsSent) == 3 && Count(kVmsSent) == 1; }, 30))
        << Log();
    // A second motion after the alerts went out; the database still holds only four requests from
    // this sender below.
    dialog->OnMotion();

    // Each text-message outcome line carries the channel and the receiver's number, once per
    // receiver.
    EXPECT_EQ(Count(std::string(":CH1-010-2:") + kSmsSent), 1);
    const auto requests = testing_support::AlertRequestsFrom(*database, "S-ui-three");
    ASSERT_TRUE(requests.has_value());
    // Order: the three text requests, then the voice request.
    ASSERT_EQ(requests->size(), 4u);
    const std::string time = " 14:07:09";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const AlertRequest& sms = (*requests)[i];
        EXPECT_EQ(sms.procedure, "vexo_sms_control");
        EXPECT_EQ(sms.receiver1, "010-" + std::to_string(i + 1));
        EXPECT_EQ(sms.kind, "1");
        // Text message: channel name, ':', the message, "-VEXO DVR", then the time.
        EXPECT_EQ(sms.message, "정문's:It's an intruder-VEXO DVR" + time);
        EXPECT_EQ(sms.account, "o'neil");
    }
    // One voice request covers all three receivers. Its message has no channel name, and it
    // carries the account twice.
    const AlertRequest& voice = (*requests)[3];
    EXPECT_EQ(voice.procedure, "vexo_vms_control");
    EXPECT_EQ(voice.receiverCount, "3");
    EXPECT_EQ(voice.message, "It's an intruder" + time);
    EXPECT_EQ(voice.receiver1 + voice.receiver2 + voice.receiver3, "010-1010-2010-3");
    EXPECT_EQ(voice.account, "o'neil");
    EXPECT_EQ(voice.accountAgain, "o'neil");
}

TEST_F(WindowAlertsWithDatabaseTest, AnEmptyFirstReceiverSendsNothing) {
    // With the first receiver empty, neither kind of alert is sent, even though receivers two and
    // three are set.
    Numbers("S-ui-empty", "", "010-2", "010-3");
    auto dialog = Start("[CH1MOTION]\r\nSMS=1\r\nVMS=1\r\n");
    dialog->SendMotionAlert(1);
    // Waits for the alert worker to go idle, so the log and the database are complete before they
    // are checked.
    dialog->AlertRequests().WaitIdle();
    EXPECT_TRUE(Logged(":CH1- The need to enter SMS receiver number.\r\n"));
    EXPECT_TRUE(Logged(":CH1- The need to enter VMS receiver number.\r\n"));
    const auto requests = testing_support::AlertRequestsFrom(*database, "S-ui-empty");
    ASSERT_TRUE(requests.has_value());
    EXPECT_TRUE(requests->empty());
}

TEST_F(WindowAlertsWithDatabaseTest, AStoppedServerFailsAtOnceWithTheMessages) {
    Numbers("S-ui-stopped", "010-1", "010-2", "010-3");
    // Replaces SetUp's settings before Start, so the window only ever sees the stopped server.
    testing_support::WriteDatabaseSettings(program.str(),
                                           testing_support::StoppedServerConnection(*database));
    auto dialog = Start("[CH1MOTION]\r\nSMS=1\r\nVMS=1\r\n");
    const auto start = std::chrono::steady_clock::now();
    dialog->SendCameraTroubleAlert(1);
    // Each of the four requests must fail, and in under 5 s: a stopped server refuses at once
    // instead of timing out.
    ASSERT_TRUE(PumpUntil([&] { return Count(kSmsFailed) == 3 && Count(kVmsFailed) == 1; }, 10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Count(std::string(":CH1-010-3:") + kSmsFailed), 1);
}

// A server that takes the connections and never answers: each request fails at its login
// timeout, one after the other on the alert worker, while motion detection on another channel
// and the window carry on.
TEST_F(WindowAlertsWithDatabaseTest, AHangingServerHoldsUpNeitherDetectionNorTheWindow) {
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "2");
    testing_support::ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "1:1-3,2:1-20");
    testing_support::SilentServer silent;
    ASSERT_NE(silent.port(), 0);
    // SilentServer accepts connections but never answers.
    testing_support::WriteDatabaseSettings(program.str(), silent.Connection(), 2, 2);
    Numbers("S-ui-silent", "010-1", "010-2", "010-3");
    auto dialog = Start("[CH1MOTION]\r\nSMS=1\r\n");
    // Both channels' cameras on, channel 1 selected, so the first motion is channel 1's.
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->OnChannel(2);
    dialog->OnCameraOn();
    dialog->OnChannel(1);
    dialog->OnMotion();
    ASSERT_TRUE(PumpUntil([&] { return Logged(":CH1-Motion is detected"); }, 20));
    const auto queued = std::chrono::steady_clock::now();
    dialog->OnChannel(2);
    dialog->OnMotion();
    ASSERT_TRUE(PumpUntil([&] { return Logged(":CH2-Motion is detected"); }, 20));
    // The three requests take two seconds each; channel 2 went on long before.
    EXPECT_LT(Count(kSmsFailed), 3);
    ASSERT_TRUE(PumpUntil([&] { return Count(kSmsFailed) == 3; }, 20)) << Log();
    // Three sequential timeouts must end within 12 s of channel 1's motion being logged.
    EXPECT_LT(std::chrono::steady_clock::now() - queued, std::chrono::seconds(12));
    // The window still handles motion and channel changes after all the failures.
    dialog->OnMotion();
    dialog->OnChannel(1);
    dialog->OnMotion();
}

}  // namespace
