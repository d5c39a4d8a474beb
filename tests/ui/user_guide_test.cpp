// The user guide that F1 opens: every section its contents name is there, every picture it
// shows is one the tests take of the real windows, and the windows the guide shows that no
// other test photographs are photographed here (the pictures land beside the guide in the
// program folder as images/<name>.png, and under <build>/screenshots).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <filesystem>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/ui/reservation_dlg.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/file_delete_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/playback/ui/print_option_dlg.h"
#include "dvr/shell/digital_clock.h"
#include "dvr/video/ui/camera_settings_dlg.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/ui/alarm_window_fixture.h"
#include "tests/ui/clipped_text.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/screenshots.h"

namespace {

namespace fs = std::filesystem;
using playback_testing::RecordingName;

// Reads NORVI.html from the built program folder; if it cannot be opened the result is an empty
// string, which the first test turns into a failure.
QString GuideText() {
    QFile guide(testing_support::BuiltProgramFolder() + "/NORVI.html");
    return guide.open(QIODevice::ReadOnly) ? QString::fromUtf8(guide.readAll()) : QString();
}

// Collects capture group 1 of every match, in order and with duplicates kept, so each pattern
// passed here must have one group.
QStringList AllMatches(const QString& text, const QString& pattern) {
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        found << it.next().captured(1);
    }
    return found;
}

TEST(UserGuide, EverySectionItNamesAndEveryPictureItShowsIsThere) {
    const QString guide = GuideText();
    ASSERT_FALSE(guide.isEmpty()) << "the build did not put NORVI.html into the program folder";
    // The ids come from every id attribute in the page, not only from headings; the set drops
    // repeats.
    const QStringList idList = AllMatches(guide, R"re(\bid="([^"]+)")re");
    const QSet<QString> ids(idList.begin(), idList.end());
    // The windows a user meets, each with its own section.
    for (const char* section :
         {"start",         "window",      "admin",      "admin-record",  "admin-paths",
          "admin-channel", "schedule",    "admin-time", "admin-service", "play",
          "play-search",   "play-speeds", "play-still", "play-custody",  "play-delete",
          "log",           "log-print",   "log-delete", "alarm",         "alarm-stop",
          "trendlomark",   "remote",      "launcher",   "language"}) {
        EXPECT_TRUE(ids.contains(section)) << "no section " << section;
    }
    // Every link of the contents leads to a section.
    for (const QString& link : AllMatches(guide, R"re(href="#([^"]+)")re")) {
        // Every contents link must point at one of those ids.
        EXPECT_TRUE(ids.contains(link)) << "the link #" << link.toStdString() << " leads nowhere";
    }
    // Every picture is one the tests take, with a text that stands for it when it is missing.
    QSet<QString> shown;
    // Group 1 is the whole img tag, so its src and alt can be checked separately.
    for (const QString& img : AllMatches(guide, R"re((<img[^>]*>))re")) {
        const QRegularExpressionMatch src =
            QRegularExpression(R"re(src="images/([a-z0-9_]+)\.png")re").match(img);
        // The src must be images/<name>.png with a name of lowercase letters, digits and
        // underscores; the first tag that breaks this stops the test.
        ASSERT_TRUE(src.hasMatch()) << img.toStdString();
        shown.insert(src.captured(1));
        // The alt text must be at least ten characters long.
        EXPECT_TRUE(QRegularExpression(R"re(alt="[^"]{10,}")re").match(img).hasMatch())
            << "a picture without a text in its place: " << img.toStdString();
    }
    for (const char* picture : testing_support::GuidePictures()) {
        EXPECT_TRUE(shown.contains(picture)) << "the guide does not show " << picture;
    }
    // Together with the loop above, equal sizes mean the guide shows no picture outside the list,
    // provided the list has no repeats.
    EXPECT_EQ(shown.size(), qsizetype(testing_support::GuidePictures().size()));
}

// The main window with four live cameras, and the settings of the first one.
class UserGuidePictures : public alarm_testing::AlarmWindowTest {};

TEST_F(UserGuidePictures, MainWindowAndCameraSettings) {
    // Four synthetic cameras, one for each channel switched on below.
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "4");
    auto dialog = Start("");
    for (int ch = 1; ch <= 4; ++ch) {
        dialog->OnChannel(ch);
        dialog->OnCameraOn();
    }
    // Selects channel 1 again, so the camera settings picture shows the first camera.
    dialog->OnChannel(1);
    dialog->show();
    // Gives the cameras time to draw frames before the picture is taken.
    testing_support::PumpFor(std::chrono::milliseconds(600));
    // The clock as its one-second tick draws it.
    dialog->OnClockTick();
    auto* clock = qobject_cast<dvr::CDigitalClock*>(dialog->Control(dvr::IDC_CLOCK));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->Text().contains(QRegularExpression("\\d\\d:\\d\\d")))
        << clock->Text().toStdString();
    EXPECT_TRUE(testing_support::SaveGuidePicture(*dialog, "main_window"));

    bool shot = false;
    // OnCameraSetup does not return until its window is accepted, so the picture is taken from a
    // zero-delay timer that runs inside that window's loop. A failed ASSERT here only leaves the
    // lambda, so shot stays false and the check after the call fails.
    QTimer::singleShot(0, dialog.get(), [&] {
        auto* setup = qobject_cast<dvr::CCameraSettingsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr);
        shot = testing_support::SaveGuidePicture(*setup, "camera_settings");
        setup->accept();
    });
    dialog->OnCameraSetup();
    EXPECT_TRUE(shot);
}

TEST(UserGuideWindows, WeeklySchedule) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir dir;
    // The reservations are kept in a profile file inside the temporary folder.
    platform::ProfileFile file{dir.file("DERUDUZI.dll")};
    dvr::OperatingOptions options;
    dvr::ReservationStore store{file, options, [](int, const std::string&) {}};
    dvr::CReservationDlg dialog{store};
    dialog.show();
    // Motion detection on weekday nights for channel 1, recording on Saturday for channel 2.
    const auto tick = [&](int id) { qobject_cast<QAbstractButton*>(dialog.Control(id))->click(); };
    // Ticks the channel and days, sets the hours and function, and applies them. It then clicks
    // the same channel and days again, which toggles them back so the next call starts from a
    // clear selection.
    const auto choose = [&](int channel, std::initializer_list<int> days, int start, int end,
                            int function) {
        tick(channel);
        for (int d : days) {
            // Day 1 maps to IDC_RES_SUNDAY, so day 2 maps to IDC_RES_SUNDAY + 1, and the days
            // {2..6} are the five ids after Sunday's.
            tick(dvr::IDC_RES_SUNDAY + d - 1);
        }
        qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_START_HOUR))->setCurrentIndex(start);
        qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_END_HOUR))->setCurrentIndex(end);
        qobject_cast<QComboBox*>(dialog.Control(dvr::IDC_RES_FUNCTION))->setCurrentIndex(function);
        tick(dvr::IDC_RES_APPLY);
        tick(channel);
        for (int d : days) {
            tick(dvr::IDC_RES_SUNDAY + d - 1);
        }
    };
    // A start index of 20 with an end index of 7 is the overnight span that the weekday-nights
    // comment above describes.
    choose(dvr::IDC_RES_CHANNEL1, {2, 3, 4, 5, 6}, 20, 7, dvr::kReservedMotion);
    choose(dvr::IDC_RES_CHANNEL2, {7}, 8, 18, dvr::kReservedRecording);
    EXPECT_FALSE(dialog.CellText(2, 1).isEmpty());
    EXPECT_TRUE(testing_support::SaveGuidePicture(dialog, "reservation"));
    // The picture shows the whole week: every channel's column, nothing scrolled away.
    for (const std::string& cut : testing_support::ClippedTexts(dialog)) {
        ADD_FAILURE() << "the reservation picture cuts " << cut;
    }

    // What the guide's schedule section tells the user to tick, choose or press is a control
    // of this dialog, named as it reads.
    QSet<QString> controls;
    // The names gathered are every button's text and every combo box item.
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        controls.insert(button->text());
    }
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>()) {
        for (int i = 0; i < combo->count(); ++i) {
            controls.insert(combo->itemText(i));
        }
    }
    const QString guide = GuideText();
    const qsizetype start = guide.indexOf(R"(<h3 id="schedule">)");
    ASSERT_GE(start, 0);
    // The section runs to the next <h3>; when there is none, the length is negative and mid takes
    // the rest of the page.
    const QString section = guide.mid(start, guide.indexOf("<h3", start + 1) - start);
    // Controls are named in the guide inside <i> or <b> tags.
    const QStringList named = AllMatches(section, R"re(<[ib]>([^<]+)</[ib]>)re");
    // At least five names, so that an empty or renamed section cannot pass.
    EXPECT_GE(named.size(), 5);
    for (const QString& name : named) {
        EXPECT_TRUE(controls.contains(name))
            << "the guide names no control: " << name.toStdString();
    }
}

// The player, the file deletion, the backup and the event-log viewer on a recording and two
// day logs of their own.
class UserGuidePlayback : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Points all of the fake host's folders into a temporary program folder, then writes two
    // recordings of hour 2026120905 on CH1, at minutes 2 and 20.
    void SetUp() override {
        host.programFolder = program.str() + "/";
        host.recordRoot = program.str() + "/Media_Data";
        host.backupRoot = program.str() + "/Backup";
        host.settingsPath = program.str() + "/DERUDUZI.dll";
        const fs::path folder = fs::path(host.recordRoot) / "2026120905" / "CH1";
        fs::create_directories(folder);
        for (int minute : {2, 20}) {
            ASSERT_TRUE(playback_testing::WriteNumberedRecording(
                (folder / RecordingName("2026120905", minute, 'S')).string(), 320, 240, 5, 10));
        }
        fs::create_directories(program.path() / "LOG");
        std::string day;
        const char* texts[] = {" program start", " CH On", " Video recording start",
                               " Motion is detected", " Video recording stop"};
        // tm_year counts from 1900 and tm_mon from 0, so each line is stamped 2026-12-09 05:00,
        // 05:04, and so on up to 05:16. That date matches the 20261209.dat file name.
        for (int i = 0; i < 5; ++i) {
            std::tm local{};
            local.tm_year = 126;
            local.tm_mon = 11;
            local.tm_mday = 9;
            local.tm_hour = 5;
            local.tm_min = i * 4;
            day +=
                dvr::EventLogWriter::FormatLine(i == 0 ? 12 : 2, i == 0 ? 0 : 1, texts[i], local) +
                "\r\n";
        }
        testing_support::WriteFileBytes(program.str() + "/LOG/20261209.dat", day);
    }
    // Pumps events until done is true, giving up after ten seconds.
    static bool WaitFor(const std::function<bool()>& done) {
        return testing_support::PumpUntil(done, std::chrono::milliseconds(10000));
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir program;
    testing_support::FakePlaybackHost host;
};

// Each dialog lives in its own block, so it is destroyed before the next one is shown.
TEST_F(UserGuidePlayback, PlayerDeletionBackupViewerAndPrintOptions) {
    {
        dvr::PlayerPrompts prompts = dvr::StandardPlayerPrompts();
        // The date prompt answers with the date it is offered, without showing a window.
        prompts.pickDate = [](QWidget*, const std::string& today) { return today; };
        dvr::CPlayerDlg player(host, nullptr, prompts);
        // The dialogs live on the stack, so deleting them on close would free them twice.
        player.setAttribute(Qt::WA_DeleteOnClose, false);
        player.show();
        qobject_cast<QAbstractButton*>(player.Control(dvr::IDC_PLAYER_SEARCH))->click();
        // The search finishes asynchronously; the list is read only after at least one search has
        // finished.
        ASSERT_TRUE(WaitFor([&] { return player.SearchesFinished() > 0; }));
        // Both recordings from SetUp appear in the list.
        ASSERT_EQ(testing_support::ListRows(*player.List()), 2);
        testing_support::ClickListRow(*player.List(), 0);
        testing_support::PumpFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(testing_support::SaveGuidePicture(player, "player"));
    }
    {
        dvr::CFileDeleteDlg deletion(host.recordRoot, host.backupRoot);
        deletion.show();
        EXPECT_TRUE(testing_support::SaveGuidePicture(deletion, "file_delete"));
    }
    {
        const std::string name = RecordingName("2026120905", 2, 'S');
        dvr::CBackupDlg backup(host, host.recordRoot,
                               {{name.substr(0, 37), name, "CH1", 'S', "", "2026120905"}});
        backup.show();
        EXPECT_TRUE(testing_support::SaveGuidePicture(backup, "backup"));
    }
    {
        dvr::EventLogPrompts prompts;
        // The date prompt answers with the day of the log written in SetUp.
        prompts.pickDate = [](QWidget*, const std::string&) { return std::string("2026-12-09"); };
        dvr::CEventLogDlg viewer(host, nullptr, prompts);
        viewer.setAttribute(Qt::WA_DeleteOnClose, false);
        viewer.show();
        qobject_cast<QAbstractButton*>(viewer.Control(dvr::IDC_LOG_SEARCH))->click();
        ASSERT_TRUE(WaitFor([&] { return viewer.SearchesFinished() > 0; }));
        // Five rows, one for each line in the day log.
        EXPECT_EQ(viewer.List()->model()->rowCount(), 5);
        EXPECT_TRUE(testing_support::SaveGuidePicture(viewer, "event_log"));
    }
    QPrinter printer(QPrinter::HighResolution);
    dvr::CPrintOptionDlg options(dvr::PrintOptions{}, &printer);
    options.show();
    EXPECT_TRUE(testing_support::SaveGuidePicture(options, "print_options"));
    // None of the windows above may have shown a message box.
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
