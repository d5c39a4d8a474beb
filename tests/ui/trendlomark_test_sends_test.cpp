// The message-alert dialog's test sends through the recorder's alert sender to a real alert
// database: what the procedures receive, and the failure box when the server is down.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "settings_app/control_ids.h"
#include "settings_app/ui/sms_setting_dlg.h"
#include "tests/support/test_database.h"
#include "tests/ui/trendlomark_form_fixture.h"

namespace {

using namespace trendlomark;

// Joins gtest to the form fixture, which supplies the folder, program, env, boxes, Start and Frame
// that both tests use.
class TrendlomarkTestSendsWithDatabase : public ::testing::Test,
                                         public testing_support::TrendlomarkFormFixture {
protected:
    // Forwards to the fixture's pointer-taking helper so the tests can pass the dialog by
    // reference.
    void Type(CSmsSettingDlg& d, int id, const std::string& text) {
        TrendlomarkFormFixture::Type(&d, id, text);
    }
    void Press(CSmsSettingDlg& d, int id) { TrendlomarkFormFixture::Press(&d, id); }
};

TEST_F(TrendlomarkTestSendsWithDatabase, TheTypedNumbersReachTheProcedures) {
    NORVI_REQUIRE_TEST_DATABASE(database);
    // Writes the alert database's connection into the settings folder so the dialog's sender
    // reaches that database.
    testing_support::WriteDatabaseSettings(folder, database->alert);
    // MSET.ini's SIGN ID is what the SMS request later carries as its account.
    testing_support::WriteFileBytes(program.file("MSET.ini"), "[SIGN]\r\nID=tl-member\r\n");
    // The sender's earlier calls go: the test counts only those it makes.
    std::string error;
    // A failed clear stops the test here and prints the database's error text.
    ASSERT_TRUE(testing_support::ClearAlertRequestsFrom(*database, "0237001", &error)) << error;
    Start("");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg dialog(*env, editor);
    // The typed controls and buttons exist only once OnInitDialog has run.
    ASSERT_TRUE(dialog.OnInitDialog());
    Type(dialog, IDC_SENDER_NUMBER, "0237001");
    Type(dialog, IDC_RECEIVER1, "01037002");
    Type(dialog, IDC_RECEIVER2, "01037003");  // the tests send to the first receiver only
    Press(dialog, IDC_SMS_TEST);
    Press(dialog, IDC_VMS_TEST);
    // One box per press, in press order: SMS first, then VMS.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The Transfer of SMS is Success");
    EXPECT_EQ(boxes[1].text, "The Transfer of VMS is Success");

    const auto requests = testing_support::AlertRequestsFrom(*database, "0237001");
    ASSERT_TRUE(requests.has_value());
    // Exactly two rows, because the clear above removed earlier sends from this sender; they come
    // in the order the buttons were pressed.
    ASSERT_EQ(requests->size(), 2u);
    const auto& sms = (*requests)[0];
    EXPECT_EQ(sms.procedure, "vexo_sms_control");
    EXPECT_EQ(sms.receiver1, "01037002");
    EXPECT_EQ(sms.kind, "1");
    EXPECT_EQ(sms.message, "Short message service");
    EXPECT_EQ(sms.account, "tl-member");
    const auto& vms = (*requests)[1];
    EXPECT_EQ(vms.procedure, "vexo_vms_control");
    EXPECT_EQ(vms.receiverCount, "1");
    EXPECT_EQ(vms.receiver1, "01037002");
    EXPECT_EQ(vms.receiver2, "");
    EXPECT_EQ(vms.message, "Voice message service");
    // The VMS account differs from the MSET.ini ID that the SMS request carries.
    EXPECT_EQ(vms.account, "601");
    EXPECT_EQ(vms.accountAgain, "601");
}

TEST_F(TrendlomarkTestSendsWithDatabase, AServerThatIsDownGivesTheFailureBox) {
    NORVI_REQUIRE_TEST_DATABASE(database);
    // The settings point at a connection whose server is stopped.
    testing_support::WriteDatabaseSettings(
        folder, testing_support::StoppedServerConnection(*database), 2, 2);
    testing_support::WriteFileBytes(program.file("MSET.ini"), "[SIGN]\r\nID=tl-member\r\n");
    Start("");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg dialog(*env, editor);
    ASSERT_TRUE(dialog.OnInitDialog());
    Type(dialog, IDC_SENDER_NUMBER, "0237011");
    Type(dialog, IDC_RECEIVER1, "01037012");
    Press(dialog, IDC_SMS_TEST);
    // Exactly one box, even though the server cannot be reached.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The Transfer of SMS is fail");
    EXPECT_TRUE(dialog.isEnabled());  // usable again after the answer
}

}  // namespace
