// The administration sheet against a running main window: how it opens, what OK writes, logs
// and shows, what Cancel leaves alone, and the time page's choices and refusals.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "tests/ui/admin_sheet_fixture.h"
#include "tests/ui/screenshots.h"

namespace {

using admin_testing::AdminSheetTest;

TEST_F(AdminSheetTest, TheAdminButtonOpensTheSheetWithItsPagesInOrder) {
    StartWindow("");
    QStringList tabs;
    QString title;
    bool buttonsAtTheRight = false;
    // The admin button blocks in the sheet's modal loop. The checks therefore run from a zero
    // timer that fires inside that loop, and they end it with Cancel.
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<dvr::CMyPropertySheet*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        title = shown->windowTitle();
        for (int i = 0; i < shown->Tabs()->count(); ++i) {
            tabs << shown->Tabs()->tabText(i);
        }
        const QRect ok = shown->OkButton()->geometry();
        const QRect cancel = shown->CancelButton()->geometry();
        // OK sits left of Cancel, Cancel's right edge reaches the tab area's right edge within one
        // pixel, and both buttons lie below the tabs.
        buttonsAtTheRight = ok.right() < cancel.left() &&
                            cancel.right() >= shown->Tabs()->geometry().right() - 1 &&
                            ok.top() > shown->Tabs()->geometry().bottom();
        EXPECT_EQ(shown->OkButton()->text(), "OK");
        // Closing the sheet lets the button click below return.
        shown->CancelButton()->click();
    });
    dialog->Button(dvr::IDC_ADMIN)->click();
    EXPECT_EQ(title, "Wizard");
    EXPECT_EQ(tabs, (QStringList{"Record", "Directory/password", "Channel/ Predefined", "Time",
                                 "Service"}));
    EXPECT_TRUE(buttonsAtTheRight);

    // While the system is locked the sheet does not open.
    dialog->OnLock();
    dialog->Button(dvr::IDC_ADMIN)->click();
    EXPECT_EQ(BoxTexts().back(), "The VEXO DVR server is locked, so you cannot change functions. ");
}

TEST_F(AdminSheetTest, EveryPageIsPhotographedAsItShows) {
    StartWindow("", 2);
    dvr::CMyPropertySheet& s = OpenSheet();
    // The sheet must be shown before its pages can become visible and be photographed.
    s.show();
    const char* pictures[] = {"admin_record", "admin_paths", "admin_channel", "admin_time",
                              "admin_service"};
    // One picture name per tab, in tab order.
    ASSERT_EQ(s.Tabs()->count(), int(std::size(pictures)));
    for (int page = 0; page < s.Tabs()->count(); ++page) {
        s.Tabs()->setCurrentIndex(page);
        // Runs pending events so the newly current page is laid out before the check and the
        // picture.
        QCoreApplication::processEvents();
        EXPECT_TRUE(s.Tabs()->currentWidget()->isVisible()) << pictures[page];
        EXPECT_TRUE(testing_support::SaveGuidePicture(s, pictures[page]));
    }
    s.CancelButton()->click();
}

TEST_F(AdminSheetTest, OkWritesLogsAndShowsWhatThePagesChanged) {
    StartWindow("", 2);
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage2& time = s.TimePage();
    // Hour and minute lists start with "NULL". So hour index 6 is 5hr, and minute index 7 is
    // 30min, since minutes go in fives from index 1.
    Choose(time.Control(dvr::IDC_TIME_EXIT_HOUR), 6);     // 5hr: the minute comes with it
    Choose(time.Control(dvr::IDC_TIME_EXIT_MINUTE), 7);   // 30min
    // Index 11 is 1min, written as 60 seconds. File length index 11 is 12hr.
    Choose(time.Control(dvr::IDC_TIME_ROTATION), 11);     // 1min
    Choose(time.Control(dvr::IDC_TIME_FILE_LENGTH), 11);  // 12hr
    dvr::CMyPropertyPage4& channel = s.ChannelPage();
    // Erases the default "CH1" before typing the new name.
    Erase(channel.NameEdit(1), 3);
    Type(channel.NameEdit(1), "Gate");
    // The stamp box of channel 2. Clicking it turns time stamping off.
    qobject_cast<QAbstractButton*>(channel.Control(dvr::IDC_CHN_STAMP1 + 1))->click();
    // Sets three viewers at most and a 20-minute limit.
    Choose(s.ServicePage().Control(dvr::IDC_SVC_MAX_VIEWERS), 3);
    Choose(s.ServicePage().Control(dvr::IDC_SVC_TIME_LIMIT), 2);
    // Auto deletion starts on. This click turns it off, written as AUTO=0.
    qobject_cast<QAbstractButton*>(s.RecordPage().Control(dvr::IDC_REC_AUTO_DELETE))->click();
    // Nothing is in force before OK.
    EXPECT_FALSE(Setting("OPTION", "CloseHour"));
    EXPECT_EQ(dialog->m_channels.name[1], "CH1");

    s.OkButton()->click();
    EXPECT_EQ(s.result(), QDialog::Accepted);
    const std::vector<std::pair<std::string, std::string>> written = {{"CloseHour", "5"},
                                                                      {"CloseMin", "30"},
                                                                      {"RotationTime", "60"},
                                                                      {"FileTime", "12"},
                                                                      {"AUTO", "0"}};
    for (const auto& [key, value] : written) {
        EXPECT_EQ(Setting("OPTION", key), value) << key;
    }
    EXPECT_EQ(Setting("CH1", "NAME"), "Gate");
    EXPECT_EQ(Setting("CH2", "TIMESHOW"), "0");
    EXPECT_EQ(Setting("CONNECT", "CONNECTNUMBER"), "3");
    EXPECT_EQ(Setting("WEBTIME", "TIME"), "20");
    // Each change logs its own line, with kind 4, 10 or 12 and the source as the channel or SYS.
    for (const std::string& line : {LogLine(4, "SYS", "Changing the number of user:3"),
                                    LogLine(4, "SYS", "Available time change:20min"),
                                    LogLine(12, "SYS", "End reservation time Settings"),
                                    LogLine(10, "SYS", "Changing file creation intervals :12"),
                                    LogLine(12, "SYS", "Changing channel rotation intervals:60"),
                                    LogLine(12, "CH1", "Channel name change:Gate"),
                                    LogLine(12, "CH2", "Release Time stamping"),
                                    LogLine(12, "SYS", "Release auto-deletion[Default]")}) {
        EXPECT_TRUE(Logged(line)) << line;
    }
    // The main window and the threads see the new values.
    EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_EXIT_TIME_LABEL))->text(), "05:30");
    EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_NAME_LABEL1))->text(), "Gate");
    EXPECT_EQ(dialog->m_options.exitHour, 5);
    EXPECT_EQ(dialog->m_options.rotationSeconds, 60);
    EXPECT_EQ(dialog->m_remote.maxWebClients, 3);
    EXPECT_EQ(dialog->m_published.Current()->channel[1].name, "Gate");
    EXPECT_EQ(dialog->m_published.Current()->channel[2].timeStamp, 0);
    EXPECT_EQ(dialog->m_published.Current()->fileHours, 12);
}

TEST_F(AdminSheetTest, CancelLeavesEverythingAndRatesFollowOnlyAnOk) {
    StartWindow("", 1);
    // A snapshot of the whole settings file, compared after Cancel.
    const std::string before = SettingsFile();
    {
        dvr::CMyPropertySheet& s = OpenSheet();
        Choose(s.RecordPage().DisplayList(1), 4);  // 15
        Choose(s.TimePage().Control(dvr::IDC_TIME_ROTATION), 0);
        s.CancelButton()->click();
    }
    // Cancel leaves the settings file unchanged and the options at their defaults: display rate 10
    // and rotation 10 seconds.
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(dialog->m_options.channel[1].displayRate, 10);
    EXPECT_EQ(dialog->m_options.rotationSeconds, 10);

    dvr::CMyPropertySheet& s = OpenSheet();
    Choose(s.RecordPage().DisplayList(1), 4);
    Choose(s.RecordPage().RecordList(1), 2);  // 7
    // On OK both rates move into the options, the published settings and the settings file, and
    // the capture graph runs at the display rate of 15.
    s.OkButton()->click();
    EXPECT_EQ(dialog->m_options.channel[1].displayRate, 15);
    EXPECT_EQ(dialog->m_options.channel[1].recordRate, 7);
    EXPECT_EQ(dialog->m_published.Current()->channel[1].recordRate, 7);
    EXPECT_EQ(dialog->m_captureGraph.CaptureRate(), 15);
    EXPECT_EQ(Setting("CH1", "PREVIEW_RATE"), "15");
    EXPECT_EQ(Setting("CH1", "FRAME_RATE"), "7");
    EXPECT_TRUE(Logged(LogLine(6, "CH1", "The change of screen speed:15")));
    EXPECT_TRUE(Logged(LogLine(6, "CH1", "The change of recroding speed:7")));
    // A second sheet starts from the values in force.
    dvr::CMyPropertySheet& again = OpenSheet();
    EXPECT_EQ(Shown(again.RecordPage().DisplayList(1)), "15");
}

TEST_F(AdminSheetTest, TheExitTimeIsSetAsHourAndMinuteOrNotAtAll) {
    // The settings start with an exit time of 23:55.
    StartWindow("[OPTION]\r\nCloseHour=23\r\nCloseMin=55\r\n");
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage2& time = s.TimePage();
    QWidget* hour = time.Control(dvr::IDC_TIME_EXIT_HOUR);
    QWidget* minute = time.Control(dvr::IDC_TIME_EXIT_MINUTE);
    EXPECT_EQ(Shown(hour), "23hr");
    EXPECT_EQ(Shown(minute), "55min");
    EXPECT_EQ(Entries(minute).mid(0, 3), (QStringList{"NULL", "  0min", "  5min"}));

    // Choosing "NULL" for the minute also sets the hour to "NULL" and disables the minute list.
    // Both edits then hold 100.
    Choose(minute, 0);  // "NULL" takes the hour with it
    EXPECT_EQ(Shown(hour), "NULL");
    EXPECT_FALSE(minute->isEnabled());
    EXPECT_EQ(dialog->m_adminEdits.exitHour, 100);
    EXPECT_EQ(dialog->m_adminEdits.exitMinute, 100);

    // Index 8 of the hour list is 7hr. Picking an hour re-enables the minute list and sets it to
    // 0.
    Choose(hour, 8);  // 7hr: the minute comes back at 0
    EXPECT_TRUE(minute->isEnabled());
    EXPECT_EQ(Shown(minute), "  0min");
    EXPECT_EQ(dialog->m_adminEdits.exitHour, 7);
    EXPECT_EQ(dialog->m_adminEdits.exitMinute, 0);

    s.OkButton()->click();
    EXPECT_EQ(Setting("OPTION", "CloseHour"), "7");
    EXPECT_EQ(Setting("OPTION", "CloseMin"), "0");
    // The window label shows the time as two-digit hour and minute.
    EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_EXIT_TIME_LABEL))->text(), "07:00");
}

TEST_F(AdminSheetTest, TheTimePageRefusesWhileChannelsRecordOrRotate) {
    StartWindow("", 2);
    dialog->OnChannel(2);
    // Channel 2 is recording and rotation is on, so both time lists refuse changes.
    dialog->OnRecord();
    ASSERT_EQ(dialog->m_channels.recording[2], 1);
    dialog->OnRotation();
    ASSERT_EQ(dialog->m_screen.rotationOn, 1);
    dvr::CMyPropertySheet& s = OpenSheet();
    QWidget* length = s.TimePage().Control(dvr::IDC_TIME_FILE_LENGTH);
    QWidget* rotation = s.TimePage().Control(dvr::IDC_TIME_ROTATION);
    boxes.clear();
    // Index 5 of each list is refused, and the lists go back to 1hr and 10sec.
    Choose(length, 5);
    Choose(rotation, 5);
    EXPECT_EQ(Shown(length), "1hr");
    EXPECT_EQ(Shown(rotation), "10sec");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "status");
    EXPECT_EQ(boxes[0].text.substr(0, 30), "A recording function is in use");
    EXPECT_EQ(boxes[1].text,
              "Channel rotation is on. \nFirst, stop currently-working channel "
              "rotation.");
    EXPECT_EQ(boxes[1].caption, "Changing channel rotation intervals");
    // The edits keep the values in force: one-hour files and 10-second rotation.
    EXPECT_EQ(dialog->m_adminEdits.fileHours, 1);
    EXPECT_EQ(dialog->m_adminEdits.rotationSeconds, 10);
}

TEST_F(AdminSheetTest, UnwritableStoresAreReportedWhileRecordingGoesOn) {
    StartWindow("", 1);
    dialog->OnChannel(1);
    dialog->OnRecord();
    ASSERT_EQ(dialog->m_channels.recording[1], 1);
    // Neither the registry nor the settings file can be written from here on.
    for (const std::string& file : {registryFile, program.file("DERUDUZI.dll")}) {
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    }
    boxes.clear();
    // Opening the sheet reads the service switch from the registry. The failure gives one box, and
    // the switch stays disabled.
    dvr::CMyPropertySheet& s = OpenSheet();
    // The service switch cannot be read: said, and left alone.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Registry error is occurred.");
    EXPECT_FALSE(s.ServicePage().Control(dvr::IDC_SVC_ACCEPT)->isEnabled());
    // Index 2 of the rotation list is 15 seconds.
    Choose(s.TimePage().Control(dvr::IDC_TIME_ROTATION), 2);
    // OK reports the unwritable settings file in a second box, but still applies and logs the new
    // rotation.
    s.OkButton()->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.substr(0, 37), "The settings file cannot be written; ");
    EXPECT_EQ(boxes[1].caption, "error appearance");
    // In force until the program ends, which it does not do on its own.
    EXPECT_EQ(dialog->m_options.rotationSeconds, 15);
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "Changing channel rotation intervals:15")));
    // The program keeps running, and channel 1 keeps recording after the failures.
    EXPECT_FALSE(dialog->EndRequested());
    EXPECT_EQ(dialog->m_channels.recording[1], 1);
}

}  // namespace
