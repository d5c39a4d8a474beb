// The settings program's alarm file dialog and message-alert dialog, run as the form runs them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "dvr/core/char_mapper.h"
#include "settings_app/control_ids.h"
#include "settings_app/sms_numbers.h"
#include "settings_app/ui/alarm_file_dlg.h"
#include "settings_app/ui/sms_setting_dlg.h"
#include "tests/ui/trendlomark_form_fixture.h"

namespace {

using namespace trendlomark;
using testing_support::TrendlomarkFormFixture;

// Runs work on the dialog the form opens modally, once it is up.
template <typename Dialog>
void WhenOpen(std::function<void(Dialog&)> work) {
    // The zero-delay timer fires only once the event loop runs, which happens inside the modal
    // loop the form starts, so WhenOpen must be called before the click that opens the dialog. An
    // ASSERT here returns from this lambda alone, not from the test.
    QTimer::singleShot(0, [work] {
        // qobject_cast yields null when there is no modal widget or it is of another type, and the
        // assertion below then fails.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

// Each test gets a fresh fixture, so the temporary program folder, the registry file and the
// recorded boxes start empty.
class TrendlomarkAlarmFile : public ::testing::Test, public TrendlomarkFormFixture {};

TEST_F(TrendlomarkAlarmFile, ShowsTheStoredPathOrTheProgramsRing) {
    // Empty settings mean no SIRENDIR entry, so the dialog falls back to Ring.wav in the program
    // folder.
    Start("");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CAlarmFileDlg dialog(*env, editor);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.ChosenPath(), folder + "Ring.wav");
    // This writes straight to the file, not through the editor. The second OnInitDialog showing it
    // proves the dialog rereads the file each time it initialises.
    platform::ProfileFile(settingsPath).WriteString("SIRENDIR", "DIR", "/x/y.wav");
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.ChosenPath(), "/x/y.wav");
}

TEST_F(TrendlomarkAlarmFile, ASearchedFileIsStoredAtOnceAndTheFormTakesIt) {
    Start("");
    // Replaces the fixture's chooser, which returns an empty string, so Search yields this path
    // without a real file dialog.
    env->chooseAlarmFile = [](QWidget*, const std::string&) {
        return std::string("/music/door.wav");
    };
    // Searched, listened to, then closed with the close box: the path stays stored.
    WhenOpen<CAlarmFileDlg>([this](CAlarmFileDlg& dialog) {
        qobject_cast<QPushButton*>(dialog.Control(IDC_ALARM_FILE_SEARCH))->click();
        // Checked while the dialog is still open: Search writes the setting itself, before any
        // Setting press.
        EXPECT_EQ(Setting("SIRENDIR", "DIR"), "/music/door.wav");
        auto* listen = qobject_cast<QPushButton*>(dialog.Control(IDC_ALARM_FILE_LISTEN));
        listen->click();
        EXPECT_EQ(listen->text(), "Stop");
        // Closing stops playback, so the button text returns to listen and the player records a
        // stop after the looping play.
        dialog.close();
        EXPECT_EQ(listen->text(), "listen");
    });
    // Opens the dialog modally. This call returns only after the work above has closed it, so the
    // checks below see the final state.
    Click(IDC_LOAD_ALARM);
    EXPECT_EQ(sound->Calls(), (std::vector<std::string>{"play /music/door.wav loop", "stop"}));
    EXPECT_EQ(Setting("SIRENDIR", "DIR"), "/music/door.wav");
    EXPECT_NE(View().AlarmPath(), "/music/door.wav");  // closed: the form keeps its own

    // "Setting" hands the path to the form, which shows its name; the sound plays on.
    sound->Clear();
    WhenOpen<CAlarmFileDlg>([](CAlarmFileDlg& dialog) {
        qobject_cast<QPushButton*>(dialog.Control(IDC_ALARM_FILE_LISTEN))->click();
        // Setting must also end the dialog, or Click below would not return. No stop is sent, so
        // the sound started by Listen keeps playing.
        qobject_cast<QPushButton*>(dialog.Control(IDC_ALARM_FILE_SETTING))->click();
    });
    Click(IDC_LOAD_ALARM);
    EXPECT_EQ(View().AlarmPath(), "/music/door.wav");
    // The combo shows only the file name of the path handed over.
    EXPECT_EQ(View().Combo(IDC_ALARM_FILE)->currentText(), "door.wav");
    EXPECT_EQ(sound->Calls(), (std::vector<std::string>{"play /music/door.wav loop"}));
}

class TrendlomarkSmsDialog : public ::testing::Test, public TrendlomarkFormFixture {
protected:
    // qobject_cast returns null when the control is not a line edit.
    QLineEdit* Edit(CSmsSettingDlg& d, int id) { return qobject_cast<QLineEdit*>(d.Control(id)); }
    void Type(CSmsSettingDlg& d, int id, const std::string& text) {
        // Qualified because this Type hides the fixture's static one of the same name; the dialog
        // is passed as the QWidget the fixture searches.
        TrendlomarkFormFixture::Type(&d, id, text);
    }
    void Press(CSmsSettingDlg& d, int id) { TrendlomarkFormFixture::Press(&d, id); }
};

TEST_F(TrendlomarkSmsDialog, OpeningCreatesTheValuesAndShowsTheStoredNumbers) {
    // Only the message is stored; no numbers exist yet in the registry.
    Start("[SMSMESSAGE]\r\nMSG=Someone at the door\r\n");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg first(*env, editor);
    ASSERT_TRUE(first.OnInitDialog());
    // OnInitDialog must have created the SMS key, or OpenKey returns an empty optional.
    const auto key = env->registry.OpenKey(kSmsKey);
    ASSERT_TRUE(key.has_value());
    for (const char* value : {"TEL1", "TEL2", "TEL2_2", "TEL2_3"}) {
        // All four values exist and are empty; the streamed name tells which one failed.
        EXPECT_EQ(key->QueryValue(value), "") << value;
    }
    EXPECT_EQ(qobject_cast<QComboBox*>(first.Control(IDC_ALERT_MESSAGE))->currentText(),
              "Someone at the door");
    // Item 1 comes from the dialog's own list, not from the settings file.
    EXPECT_EQ(qobject_cast<QComboBox*>(first.Control(IDC_ALERT_MESSAGE))->itemText(1),
              "An intruder is found.");
    ConfigureSms();
    CSmsSettingDlg second(*env, editor);
    ASSERT_TRUE(second.OnInitDialog());
    // ConfigureSms stored four numbers, and the second of them shows up as the first receiver.
    EXPECT_EQ(Edit(second, IDC_RECEIVER1)->text(), "01012345678");
}

TEST_F(TrendlomarkSmsDialog, SettingStoresOnlyValidNumbersEncodedAndTheMessage) {
    Start("");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg dialog(*env, editor);
    ASSERT_TRUE(dialog.OnInitDialog());
    // A receiver with no sender: the press below is refused with the default-setting box.
    Type(dialog, IDC_RECEIVER1, "0101");
    Press(dialog, IDC_STORE_NUMBERS);
    Type(dialog, IDC_SENDER_NUMBER, "02");
    // Same number as receiver 1, so the next press is refused as a duplicate.
    Type(dialog, IDC_RECEIVER3, "0101");
    Press(dialog, IDC_STORE_NUMBERS);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Please enter default setting.");
    EXPECT_EQ(boxes[1].text,
              "The same number can't be defined in receiving number\nPlease reset the receiving "
              "number.");
    // Neither refused press wrote anything: TEL1 stays empty and the message key is absent.
    EXPECT_EQ(env->registry.OpenKey(kSmsKey)->QueryValue("TEL1"), "");
    EXPECT_EQ(Setting("SMSMESSAGE", "MSG"), "<none>");

    // With the duplicate gone, sender 02 and receiver 0101 pass.
    Type(dialog, IDC_RECEIVER3, "");
    qobject_cast<QComboBox*>(dialog.Control(IDC_ALERT_MESSAGE))->setEditText("Gate open");
    Press(dialog, IDC_STORE_NUMBERS);
    EXPECT_EQ(boxes.back().text, "The SMS set-up has been completed.");
    // TEL2 holds the first receiver in encoded form. It differs from what was typed and decodes
    // back to it with the char mapper.
    const std::string stored = env->registry.OpenKey(kSmsKey)->QueryValue("TEL2").value_or("");
    EXPECT_NE(stored, "0101");
    EXPECT_EQ(dvr::CCharMapper().Decode(stored), "0101");
    EXPECT_EQ(Setting("SMSMESSAGE", "MSG"), "Gate open");
    EXPECT_TRUE(dialog.isHidden() || !dialog.isVisible());  // it never closed itself
}

TEST_F(TrendlomarkSmsDialog, NumberEditsTakeDigitsAndEditingKeysOnly) {
    Start("");
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg dialog(*env, editor);
    ASSERT_TRUE(dialog.OnInitDialog());
    QLineEdit* edit = Edit(dialog, IDC_SENDER_NUMBER);
    // Sends the press straight to the edit, so the edit needs no focus and any filter on it still
    // sees the event.
    auto key = [edit](int code, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(edit, &press);
    };
    key(Qt::Key_0, "0");
    key(Qt::Key_A, "a");
    key(Qt::Key_7, "7", Qt::KeypadModifier);
    key(Qt::Key_Minus, "-");
    key(Qt::Key_Left, "");
    key(Qt::Key_Tab, "\t");
    key(Qt::Key_9, "9");
    // The text 079 shows that the letter and the minus were dropped and that the keypad 7 was
    // taken as a digit.
    EXPECT_EQ(edit->text(), "079");
    key(Qt::Key_Backspace, "");
    // Backspace gets through as an editing key.
    EXPECT_EQ(edit->text(), "07");
    // Text put in by other means (pasting) is not filtered.
    edit->insert("-12");
    EXPECT_EQ(edit->text(), "07-12");
}

// Records the requests instead of sending them.
class FakeSender : public AlertTestSender {
public:
    // Only a reference is kept, so the vector passed in must outlive the sender.
    explicit FakeSender(std::vector<std::string>& calls) : calls_(calls) {}
    bool SendSmsAlert(const std::string& sender, const std::string& receiver,
                      const std::string& kind, const std::string& text, const std::string&,
                      const std::string& account) override {
        // The receiver is recorded before the sender, matching the expected strings in the test
        // below.
        calls_.push_back("sms " + receiver + "," + sender + "," + kind + "," + text + "," +
                         account);
        // Returning true makes the dialog report SMS success.
        return true;
    }
    bool SendVoiceAlert(const std::string& sender, const std::string& text,
                        const std::string& account, const std::string& r1, const std::string& r2,
                        const std::string& r3) override {
        calls_.push_back("vms " + sender + "," + text + "," + account + "," + r1 + "," + r2 + "," +
                         r3);
        // Returning false makes the dialog report VMS failure, so both outcomes are exercised.
        return false;
    }

private:
    std::vector<std::string>& calls_;
};

TEST_F(TrendlomarkSmsDialog, TestSendsCheckInOrderAndUseTheTypedNumbers) {
    Start("");
    std::vector<std::string> calls;
    // The network starts off, so the first SMS test stops at the connection check.
    network->Set(false);
    env->makeAlertSender = [&] { return std::make_unique<FakeSender>(calls); };
    SettingsEditor editor(Frame().Writer(), Frame().Table());
    CSmsSettingDlg dialog(*env, editor);
    ASSERT_TRUE(dialog.OnInitDialog());

    Press(dialog, IDC_SMS_TEST);
    network->Set(true);
    // The network is on now, but with no MSET.ini sign-in this press stops at the added-service
    // check.
    Press(dialog, IDC_SMS_TEST);
    // Supplies the account the SMS request carries, member7 in the expected record.
    testing_support::WriteFileBytes(program.file("MSET.ini"), "[SIGN]\r\nID=member7\r\n");
    // No numbers typed yet, so this is refused with the default-setting box.
    Press(dialog, IDC_VMS_TEST);
    Type(dialog, IDC_SENDER_NUMBER, "0101");
    Type(dialog, IDC_RECEIVER1, "0101");
    // Sender and receiver are both 0101, so this is refused with the box whose text starts Make
    // both.
    Press(dialog, IDC_VMS_TEST);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Net connection confirmation");
    EXPECT_EQ(boxes[1].caption, "Added-service use confirmation");
    EXPECT_EQ(boxes[2].text, "Please enter default setting.");
    // Only the first 41 characters are compared, the opening words up to and including the space
    // after the second No.
    EXPECT_EQ(boxes[3].text.substr(0, 41), "Make both addresser No. and Receiver No. ");
    // All four refusals came before any request reached the sender.
    EXPECT_TRUE(calls.empty());

    // Not stored yet: the typed numbers go out.
    Type(dialog, IDC_RECEIVER1, "0199");
    // The new receiver is only typed, never stored with the store button, yet both requests below
    // carry the typed numbers.
    Press(dialog, IDC_SMS_TEST);
    Press(dialog, IDC_VMS_TEST);
    EXPECT_EQ(calls, (std::vector<std::string>{"sms 0199,0101,1,Short message service,member7",
                                               "vms 0101,Voice message service,601,0199,,"}));
    EXPECT_EQ(boxes[4].text, "The Transfer of SMS is Success");
    EXPECT_EQ(boxes[5].text, "The Transfer of VMS is fail");
    EXPECT_EQ(boxes[5].caption, "Alarm Settings");
}

TEST_F(TrendlomarkSmsDialog, TheFormRunsItAndShowsWhetherNumbersAreSet) {
    Start("");
    // The form's label reads No while no numbers are stored.
    auto* label = View().Control(IDC_SMS_CONFIGURED);
    EXPECT_EQ(label->property("text").toString(), "No");
    WhenOpen<CSmsSettingDlg>([this](CSmsSettingDlg& dialog) {
        Type(dialog, IDC_SENDER_NUMBER, "02");
        Type(dialog, IDC_RECEIVER1, "0101");
        Press(dialog, IDC_STORE_NUMBERS);
        dialog.close();
    });
    // Click returns once the dialog has closed, and by then the label has been refreshed from the
    // stored numbers.
    Click(IDC_SMS_SETTING);
    EXPECT_EQ(label->property("text").toString(), "Yes");
}

}  // namespace
