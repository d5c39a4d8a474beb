// The reservation dialog driven through its controls: what it enables, what it writes to the
// settings file, what its list shows and what it refuses.
#include "dvr/admin/ui/reservation_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/clipped_text.h"

using dvr::CReservationDlg;

namespace {

// Weekdays are numbered 1 for Sunday through 7 for Saturday, matching Day() below and kSun/kSat
// further down, so Monday is 2 and Tuesday is 3.
constexpr int kMon = 2, kTue = 3;

// RecordedMessageBoxes supplies `boxes`, the message boxes the dialog raised; tests clear it
// before each step they check.
class ReservationDlgTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Control(id) gives the dialog's widget for a control id, and qobject_cast turns it into
    // nullptr if the widget is not of the asked type.
    QCheckBox* Check(int id) { return qobject_cast<QCheckBox*>(dialog.Control(id)); }
    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(dialog.Control(id)); }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog.Control(id)); }
    // Maps a weekday to its checkbox by offset from the Sunday id, e.g. Day(kMon) is
    // IDC_RES_SUNDAY + 1, so the seven day ids must stay consecutive.
    QCheckBox* Day(int weekday) { return Check(dvr::IDC_RES_SUNDAY + weekday - 1); }
    // Chooses and presses Apply as the user would; -1 leaves a combo unselected.
    void Choose(std::initializer_list<int> channelIds, std::initializer_list<int> weekdays,
                int start, int end, int function) {
        // click() toggles, so a channel that is already checked gets unchecked; callers rely on
        // Apply having cleared the previous choice.
        for (int id : channelIds) {
            Check(id)->click();
        }
        for (int d : weekdays) {
            Day(d)->click();
        }
        // The hour combos' index equals the hour, as the "22~06" cells show for indexes 22 and 6;
        // the end combo also reaches 24.
        Combo(dvr::IDC_RES_START_HOUR)->setCurrentIndex(start);
        Combo(dvr::IDC_RES_END_HOUR)->setCurrentIndex(end);
        Combo(dvr::IDC_RES_FUNCTION)->setCurrentIndex(function);
    }
    bool SettingsEnabled() {
        // True only when both hour combos, the function combo and Apply are all enabled; any one
        // still disabled makes it false.
        return Combo(dvr::IDC_RES_START_HOUR)->isEnabled() &&
               Combo(dvr::IDC_RES_END_HOUR)->isEnabled() &&
               Combo(dvr::IDC_RES_FUNCTION)->isEnabled() && Button(dvr::IDC_RES_APPLY)->isEnabled();
    }

    // Members are built in declaration order: the English texts come before the dialog, and file
    // and options before the store that refers to them, so this order must be kept.
    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir dir;
    platform::ProfileFile file{dir.file("DERUDUZI.dll")};
    dvr::OperatingOptions options;
    std::vector<std::string> logged;
    // The log callback records the channel number followed by the text, e.g. channel 2 with "
    // Setting pre-set function" gives "2 Setting pre-set function".
    dvr::ReservationStore store{file, options, [this](int ch, const std::string& text) {
                                    logged.push_back(std::to_string(ch) + text);
                                }};
    CReservationDlg dialog{store};
};

// Before any channel is chosen, days, "All" days, the settings and cancelling are all disabled.
TEST_F(ReservationDlgTest, ChoosingEnablesStepByStep) {
    EXPECT_EQ(dialog.windowTitle(), "Reservation settings");
    EXPECT_FALSE(Day(1)->isEnabled());
    EXPECT_FALSE(Check(dvr::IDC_RES_ALL_DAYS)->isEnabled());
    EXPECT_FALSE(SettingsEnabled());
    EXPECT_FALSE(Button(dvr::IDC_RES_CANCEL_RESERVATION)->isEnabled());

    // Checking a channel enables the day boxes, but the settings wait for a day.
    Check(dvr::IDC_RES_CHANNEL2)->click();
    EXPECT_TRUE(Day(7)->isEnabled());
    EXPECT_FALSE(SettingsEnabled());
    Day(kMon)->click();
    EXPECT_TRUE(SettingsEnabled());
    EXPECT_FALSE(Button(dvr::IDC_RES_CANCEL_RESERVATION)->isEnabled());  // nothing stored yet
    // Another channel starts the day choice over.
    Check(dvr::IDC_RES_CHANNEL3)->click();
    EXPECT_FALSE(Day(kMon)->isChecked());
    EXPECT_FALSE(SettingsEnabled());

    // "All" days checks each of the seven days, and that alone enables the settings.
    Check(dvr::IDC_RES_ALL_DAYS)->click();
    for (int d = 1; d <= 7; ++d) {
        EXPECT_TRUE(Day(d)->isChecked()) << d;
    }
    EXPECT_TRUE(SettingsEnabled());
    // Unchecking Thursday takes "All" off while six days stay chosen, so the settings stay
    // enabled.
    Day(5)->click();
    EXPECT_FALSE(Check(dvr::IDC_RES_ALL_DAYS)->isChecked());
    EXPECT_TRUE(SettingsEnabled());

    // "All" channels checks the four channels and, like a single channel, clears the days.
    Check(dvr::IDC_RES_ALL_CHANNELS)->click();
    for (int id : {dvr::IDC_RES_CHANNEL1, dvr::IDC_RES_CHANNEL2, dvr::IDC_RES_CHANNEL3,
                   dvr::IDC_RES_CHANNEL4}) {
        EXPECT_TRUE(Check(id)->isChecked()) << id;
    }
    EXPECT_FALSE(Day(1)->isChecked());
    Check(dvr::IDC_RES_CHANNEL4)->click();
    EXPECT_FALSE(Check(dvr::IDC_RES_ALL_CHANNELS)->isChecked());
    EXPECT_TRUE(Day(1)->isEnabled());
    // These clicks uncheck the last three channels; with none left, the days and settings go
    // disabled again.
    for (int id : {dvr::IDC_RES_CHANNEL1, dvr::IDC_RES_CHANNEL2, dvr::IDC_RES_CHANNEL3}) {
        Check(id)->click();
    }
    EXPECT_FALSE(Day(1)->isEnabled());
    EXPECT_FALSE(SettingsEnabled());
}

TEST_F(ReservationDlgTest, ApplyWritesShowsAndClearsTheChoice) {
    // Channel 2 on Monday and Tuesday from 22 to 6 runs past midnight.
    Choose({dvr::IDC_RES_CHANNEL2}, {kMon, kTue}, 22, 6, dvr::kReservedMotion);
    Button(dvr::IDC_RES_APPLY)->click();
    EXPECT_TRUE(boxes.empty());
    // Keys carry the weekday as suffix, here 3 for Tuesday; the end past midnight is kept in
    // ENDTIME1, and ENDTIME2 holds 100, the value cancelling writes to every field.
    EXPECT_EQ(file.Find("CH2", "FUNCTION3"), "0");
    EXPECT_EQ(file.Find("CH2", "STARTTIME-3"), "22");
    EXPECT_EQ(file.Find("CH2", "ENDTIME1-3"), "6");
    EXPECT_EQ(file.Find("CH2", "ENDTIME2-3"), "100");
    // The in-memory options are updated too, indexed directly by channel number and weekday.
    EXPECT_EQ(options.channel[2].reservations[kMon].start, 22);
    // One Apply logs one line for the channel, though two days were written.
    EXPECT_EQ(logged, std::vector<std::string>{"2 Setting pre-set function"});
    // CellText takes the weekday, then the channel.
    EXPECT_EQ(dialog.CellText(kMon, 2), "22~06 Motion");
    EXPECT_EQ(dialog.CellText(kTue, 2), "22~06 Motion");
    EXPECT_EQ(dialog.CellText(kMon, 1), "");
    // After a successful Apply the channel, days and combos are all cleared.
    EXPECT_FALSE(Check(dvr::IDC_RES_CHANNEL2)->isChecked());
    EXPECT_FALSE(Day(kMon)->isEnabled());
    EXPECT_EQ(Combo(dvr::IDC_RES_START_HOUR)->currentIndex(), -1);

    // With a reservation stored, the chosen cells can be cleared.
    Choose({dvr::IDC_RES_CHANNEL2}, {kTue}, -1, -1, -1);
    // Cancelling is enabled here because Tuesday on channel 2 holds a stored reservation.
    ASSERT_TRUE(Button(dvr::IDC_RES_CANCEL_RESERVATION)->isEnabled());
    Button(dvr::IDC_RES_CANCEL_RESERVATION)->click();
    EXPECT_EQ(file.Find("CH2", "FUNCTION3"), "100");
    EXPECT_EQ(file.Find("CH2", "STARTTIME-3"), "100");
    EXPECT_EQ(file.Find("CH2", "ENDTIME1-3"), "100");
    EXPECT_EQ(file.Find("CH2", "ENDTIME2-3"), "100");
    EXPECT_EQ(dialog.CellText(kTue, 2), "");
    EXPECT_EQ(dialog.CellText(kMon, 2), "22~06 Motion");

    // Saturday on channel 4, ending at 24 on the same day, shown as "08~24 M/R".
    Choose({dvr::IDC_RES_CHANNEL4}, {7}, 8, 24, dvr::kReservedMotionRecording);
    Button(dvr::IDC_RES_APPLY)->click();
    EXPECT_EQ(dialog.CellText(7, 4), "08~24 M/R");
    // A picture for a person to look at.
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    // mkpath creates the folder and any missing parents, so save() has somewhere to write.
    QDir().mkpath(folder);
    // Channel 1 and Monday are left chosen, so the picture shows the enabled controls as well as
    // the stored cells.
    Check(dvr::IDC_RES_CHANNEL1)->click();
    Day(kMon)->click();
    dialog.resize(560, 420);
    EXPECT_TRUE(dialog.grab().save(folder + "/reservation_dialog.png"));
}

TEST_F(ReservationDlgTest, RefusalsTellWhyAndWriteNothing) {
    // Each case is a Monday choice on channel 1 that Apply must refuse; -1 leaves a combo
    // unselected.
    struct Case {
        const char* name;
        int start, end, function;
        const char* text;  // nullptr: nothing is said
    };
    // The last case runs from 22 past midnight to 9, which meets the Tuesday 9 to 12 stored just
    // below.
    const Case cases[] = {
        {"no end hour", 6, -1, 1, nullptr},
        {"same hours", 6, 6, 1, "Predefine the right time."},
        {"no function", 6, 8, -1, "Correct the pre-set function."},
        {"past midnight into Tuesday's start", 22, 9, 1,
         "Pre-set time is repeated.\nPlease reset after confirmation."},
    };
    // Stored first, so that the past-midnight case has a Tuesday start to run into.
    Choose({dvr::IDC_RES_CHANNEL1}, {kTue}, 9, 12, dvr::kReservedRecording);
    Button(dvr::IDC_RES_APPLY)->click();
    // The settings file's bytes after this successful Apply; no refused case may change them.
    const std::string before = testing_support::ReadFileBytes(file.path());
    for (const Case& c : cases) {
        boxes.clear();
        // The channel is unchecked at this point, after the earlier Apply or at the end of the
        // previous case, so this click checks it again.
        Choose({dvr::IDC_RES_CHANNEL1}, {kMon}, c.start, c.end, c.function);
        Button(dvr::IDC_RES_APPLY)->click();
        // With no end hour Apply refuses silently, without a box.
        if (c.text == nullptr) {
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            // Each spoken refusal raises exactly one box, and ASSERT stops before boxes[0] is read
            // when there is none.
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].text, c.text) << c.name;
            EXPECT_EQ(boxes[0].caption, "Predefining function") << c.name;
            EXPECT_EQ(boxes[0].icon, platform::MB_ICONINFORMATION) << c.name;
        }
        EXPECT_EQ(testing_support::ReadFileBytes(file.path()), before) << c.name;
        EXPECT_EQ(dialog.CellText(kMon, 1), "") << c.name;
        // The choice stays for the user to correct.
        EXPECT_TRUE(Day(kMon)->isChecked()) << c.name;
        Check(dvr::IDC_RES_CHANNEL1)->click();  // uncheck for the next case
    }
}

// "All" days through the dialog: daytime and night ranges are taken for the whole week; only
// hours that meet across midnight are refused, with the box and nothing written.
TEST_F(ReservationDlgTest, AllDaysAreTakenAndOnlyMeetingHoursRefused) {
    // Rows run in order on one dialog and one file, so a later row sees what earlier rows stored.
    constexpr int kSun = 1, kSat = 7;
    struct Row {
        const char* name;
        int channelId;
        std::vector<int> days;  // empty: "All" days
        int start, end;
        bool refused;
    };
    // Saturday 22 to 5 runs into Sunday, so Sunday 4 to 8 meets it; Sunday 6 to 8 leaves an hour
    // between and is taken.
    const Row rows[] = {
        {"all days 9-17", dvr::IDC_RES_CHANNEL1, {}, 9, 17, false},
        {"all days 22-6", dvr::IDC_RES_CHANNEL2, {}, 22, 6, false},
        {"Saturday 22-5", dvr::IDC_RES_CHANNEL3, {kSat}, 22, 5, false},
        {"Sunday 4-8 after it", dvr::IDC_RES_CHANNEL3, {kSun}, 4, 8, true},
        {"Sunday 6-8 after it", dvr::IDC_RES_CHANNEL3, {kSun}, 6, 8, false},
        // Ending at 24 or at 0 past midnight, Monday meets Tuesday's start of 0 alike.
        {"Tuesday 0-5", dvr::IDC_RES_CHANNEL4, {kTue}, 0, 5, false},
        {"Monday 20-24 before it", dvr::IDC_RES_CHANNEL4, {kMon}, 20, 24, true},
        {"Monday 22-0 before it", dvr::IDC_RES_CHANNEL4, {kMon}, 22, 0, true},
        {"Monday 20-23 before it", dvr::IDC_RES_CHANNEL4, {kMon}, 20, 23, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        // The channel is unchecked here, either cleared by a successful Apply or unchecked after a
        // refused one, so this click checks it.
        Check(row.channelId)->click();
        if (row.days.empty()) {
            Check(dvr::IDC_RES_ALL_DAYS)->click();
        }
        for (int d : row.days) {
            Day(d)->click();
        }
        Combo(dvr::IDC_RES_START_HOUR)->setCurrentIndex(row.start);
        Combo(dvr::IDC_RES_END_HOUR)->setCurrentIndex(row.end);
        Combo(dvr::IDC_RES_FUNCTION)->setCurrentIndex(dvr::kReservedRecording);
        const std::string before = testing_support::ReadFileBytes(file.path());
        Button(dvr::IDC_RES_APPLY)->click();
        // Turns the control id into a channel number: CHANNEL4 is mapped explicitly, the rest by
        // offset from CHANNEL1, e.g. CHANNEL3 gives 3.
        const int channel =
            row.channelId == dvr::IDC_RES_CHANNEL4 ? 4 : row.channelId - dvr::IDC_RES_CHANNEL1 + 1;
        // Rows with "All" days are checked on Monday when refused; otherwise the row's only day is
        // used.
        const int shownDay = row.days.empty() ? kMon : row.days.front();
        if (row.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Pre-set time is repeated.\nPlease reset after confirmation.");
            EXPECT_EQ(testing_support::ReadFileBytes(file.path()), before);
            EXPECT_EQ(dialog.CellText(shownDay, channel), "");
            Check(row.channelId)->click();  // the choice stays: uncheck for the next row
        } else {
            EXPECT_TRUE(boxes.empty());
            // "22~06 Record" takes 12 characters plus the terminator, which fits in 16.
            char text[16];
            std::snprintf(text, sizeof(text), "%02d~%02d Record", row.start, row.end);
            for (int d = 1; d <= 7; ++d) {
                // "All" days rows expect the text in all seven cells, single-day rows only in
                // their own.
                if (row.days.empty() || d == shownDay) {
                    EXPECT_EQ(dialog.CellText(d, channel), text) << d;
                }
            }
        }
    }
}

// The first reservation shown widens no column: the dialog keeps its width and EXIT its place,
// and no cell is cut, in every language and for every function.
TEST(ReservationDialogWidth, ApplyingKeepsTheWidthAndExitInPlace) {
    // Each language gets its own dialog, file and store, so nothing stored carries over between
    // languages.
    for (platform::Language language :
         {platform::Language::English, platform::Language::Korean, platform::Language::Japanese}) {
        SCOPED_TRACE(testing_support::LanguageName(language));
        testing_support::ScopedLanguage shown(language);
        testing_support::TempDir dir;
        platform::ProfileFile file(dir.file("DERUDUZI.dll"));
        dvr::OperatingOptions options;
        dvr::ReservationStore store(file, options, [](int, const std::string&) {});
        CReservationDlg dialog(store);
        // Showing the dialog and running pending events lays it out before its width and EXIT's
        // place are measured.
        dialog.show();
        QCoreApplication::processEvents();
        const int width = dialog.width();
        QWidget* exit = dialog.Control(dvr::IDC_RES_EXIT);
        const QRect exitPlace = exit->geometry();
        for (int function :
             {dvr::kReservedMotion, dvr::kReservedRecording, dvr::kReservedMotionRecording}) {
            SCOPED_TRACE(function);
            // The previous Apply cleared the choice, so these clicks check "All" channels and
            // "All" days again.
            qobject_cast<QCheckBox*>(dialog.Control(dvr::IDC_RES_ALL_CHANNELS))->click();
            qobject_cast<QCheckBox*>(dialog.Control(dvr::IDC_RES_ALL_DAYS))->click();
            qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_START_HOUR))->setCurrentIndex(22);
            qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_END_HOUR))->setCurrentIndex(24);
            qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_FUNCTION))
                ->setCurrentIndex(function);
            qobject_cast<QPushButton*>(dialog.Control(dvr::IDC_RES_APPLY))->click();
            QCoreApplication::processEvents();
            // Stops this function's run if Apply stored nothing, since the width checks would then
            // prove nothing.
            ASSERT_FALSE(dialog.CellText(1, 1).isEmpty());
            EXPECT_EQ(dialog.width(), width);
            EXPECT_EQ(exit->geometry(), exitPlace);
            // Each text that ClippedTexts finds cut in the dialog is reported as its own failure.
            for (const std::string& cut : testing_support::ClippedTexts(dialog)) {
                ADD_FAILURE() << cut;
            }
        }
    }
}

// The entry point the administration sheet uses: modal over its parent, on the main window's
// reservations, its settings file and its log.
TEST(ReservationDialogEntryTest, RunsModallyOnTheMainWindowsReservations) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir program;
    // A fixed clock makes the log line's timestamp and the log file's name predictable.
    platform::ManualClock clock(platform::LocalTimeToEpoch(2024, 3, 5, 10, 0, 0));
    dvr::DvrEnvironment env(program.str() + "/",
                            platform::RegistryStore(program.file("registry.ini")));
    env.clock = &clock;
    env.askPassword = [] { return std::optional<std::string>("plumo"); };
    env.claimCaption = false;
    // Each message box raised while the main window starts is answered with 1, so none blocks the
    // test.
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    dvr::CDvrMainDlg main(std::move(env));
    ASSERT_TRUE(main.OnInitDialog());

    bool shown = false;
    // RunReservationDialog blocks in its modal loop, so the choices are made from a zero-delay
    // timer that fires once that loop is running.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CReservationDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->isModal() && dialog->parentWidget() == &main;
        qobject_cast<QCheckBox*>(dialog->Control(dvr::IDC_RES_CHANNEL4))->click();
        // Sunday's id plus 6 is Saturday, weekday 7.
        qobject_cast<QCheckBox*>(dialog->Control(dvr::IDC_RES_SUNDAY + 6))->click();
        qobject_cast<QComboBox*>(dialog->Control(dvr::IDC_RES_START_HOUR))->setCurrentIndex(8);
        qobject_cast<QComboBox*>(dialog->Control(dvr::IDC_RES_END_HOUR))->setCurrentIndex(24);
        qobject_cast<QComboBox*>(dialog->Control(dvr::IDC_RES_FUNCTION))->setCurrentIndex(2);
        qobject_cast<QPushButton*>(dialog->Control(dvr::IDC_RES_APPLY))->click();
        // EXIT ends the modal loop, and RunReservationDialog is expected to return Accepted.
        qobject_cast<QPushButton*>(dialog->Control(dvr::IDC_RES_EXIT))->click();
    });
    EXPECT_EQ(dvr::RunReservationDialog(main, &main), QDialog::Accepted);
    EXPECT_TRUE(shown);
    // Apply updated the main window's own options, and ending at 24 is kept as endSameDay.
    EXPECT_EQ(main.m_options.channel[4].reservations[7].function, 2);
    EXPECT_EQ(main.m_options.channel[4].reservations[7].endSameDay, 24);
    // The settings file under the main window's settings path received the start hour under
    // channel 4 and Saturday.
    EXPECT_EQ(platform::ProfileFile(main.m_paths.settingsPath).Find("CH4", "STARTTIME-7"), "8");
    EXPECT_NE(testing_support::ReadFileBytes(program.file("LOG/20240305.dat"))
                  .find("112024-03-05 10:00:00:CH4- Setting pre-set function\r\n"),
              std::string::npos);
}

}  // namespace
