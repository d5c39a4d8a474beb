// The archive side of the player and the event-log viewer, driven through their controls:
// searching and deleting day logs, copying chosen recordings to a backup folder (with a full
// disk), and emptying whole recording roots.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/timer_host.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/fake_storage.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/list_rows.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;
using playback_testing::RecordingName;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Pumps the event loop until done returns true or the time runs out, with 10000 ms by default, and
// returns false on timeout so that an ASSERT on it stops the test instead of hanging.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    return testing_support::PumpUntil(done, std::chrono::milliseconds(ms));
}

// The cast is not checked, so this is only for controls that the ids name as buttons.
QAbstractButton* ButtonOf(QWidget* control) {
    return static_cast<QAbstractButton*>(control);
}

// Builds a day-log line in the writer's own format so that the viewer reads the fixture files as
// it reads real ones. For example, "2026-12-08 08:00:00" becomes tm_year 126 and tm_mon 11,
// because std::tm counts years from 1900 and months from 0.
std::string LogLine(int kind, int channel, const char* time, const std::string& text) {
    std::tm local{};
    // The text must hold all six numbers; a field that does not parse stays at zero from the
    // value-initialised tm.
    std::sscanf(time, "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                &local.tm_hour, &local.tm_min, &local.tm_sec);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // Each line ends in CRLF, as the files the writer produces do.
    return EventLogWriter::FormatLine(kind, channel, text, local) + "\r\n";
}

// The message boxes are recorded rather than shown; tests read them from boxes and choose the
// reply through answer.
class ArchiveDialogs : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Every question is answered Yes unless a test sets answer to something else.
    ArchiveDialogs() : RecordedMessageBoxes(platform::IDYES) {}
    // Points the fake host at a fresh temporary program folder, so the logs, recordings, backups
    // and settings of one test never reach another.
    void SetUp() override {
        host.programFolder = program.str() + "/";
        host.recordRoot = program.str() + "/Media_Data";
        host.backupRoot = program.str() + "/Backup";
        host.settingsPath = program.str() + "/DERUDUZI.dll";
        host.storage = &storage;
        fs::create_directories(program.path() / "LOG");
        // The 12-08 log has two good lines and one line that is not in log format; the search over
        // both days finds 4 rows, so the bad line yields none.
        WriteFileBytes(program.str() + "/LOG/20261208.dat",
                       LogLine(12, 0, "2026-12-08 08:00:00", " program start") +
                           LogLine(2, 1, "2026-12-08 08:01:00", " Video recording start") +
                           "broken line\r\n");
        // 2026-12-09 serves as today in these tests: the viewer opens with it as its from-date,
        // and a search with no date picked finds only this file's two lines.
        WriteFileBytes(program.str() + "/LOG/20261209.dat",
                       LogLine(5, 2, "2026-12-09 05:00:00", " CH On") +
                           LogLine(12, 0, "2026-12-09 05:10:00", " Program locking."));
    }
    // Creates root/hour/ch and writes a recording with the name RecordingName builds, then returns
    // its full path so the test can check later whether it was copied or deleted.
    std::string Record(const std::string& root, const std::string& hour, const std::string& ch,
                       int minute, const std::string& bytes = "recording") {
        const fs::path folder = fs::path(root) / hour / ch;
        fs::create_directories(folder);
        const std::string path = (folder / RecordingName(hour, minute, 'S')).string();
        WriteFileBytes(path, bytes);
        return path;
    }
    // Replaces the viewer's prompts. A calendar click takes pickedDate, or today while pickedDate
    // is empty, and printing only records the title.
    std::unique_ptr<CEventLogDlg> OpenViewer() {
        EventLogPrompts prompts;
        prompts.pickDate = [this](QWidget*, const std::string& today) {
            return pickedDate.empty() ? today : pickedDate;
        };
        prompts.print = [this](QWidget*, QAbstractItemView*, const std::string& title) {
            printed.push_back(title);
        };
        auto viewer = std::make_unique<CEventLogDlg>(host, nullptr, prompts);
        // With delete-on-close off, the unique_ptr stays the only owner, so a test may close the
        // viewer and still read it afterwards.
        viewer->setAttribute(Qt::WA_DeleteOnClose, false);
        viewer->show();
        return viewer;
    }
    // The search runs in the background, so the counter is read before the click and the helper
    // waits for it to rise. The ASSERT inside leaves only this helper on failure.
    void SearchLogs(CEventLogDlg& viewer) {
        const int before = viewer.SearchesFinished();
        ButtonOf(viewer.Control(IDC_LOG_SEARCH))->click();
        ASSERT_TRUE(WaitFor([&] { return viewer.SearchesFinished() > before; }));
    }
    // runBackup hands the backup window to driveBackup when a test sets one; otherwise the window
    // is never driven.
    std::unique_ptr<CPlayerDlg> OpenPlayer() {
        PlayerPrompts prompts = StandardPlayerPrompts();
        prompts.pickDate = [](QWidget*, const std::string& today) { return today; };
        prompts.runBackup = [this](CBackupDlg& dialog) {
            if (driveBackup) {
                driveBackup(dialog);
            }
        };
        // roots stands for the chooser's answer: nullopt acts as a cancel, and the pair marks the
        // record root first and the backup root second, as the home-folder test shows.
        prompts.chooseRoots = [this](QWidget*, const std::string&, const std::string&) {
            return roots;
        };
        auto player = std::make_unique<CPlayerDlg>(host, nullptr, prompts);
        player->setAttribute(Qt::WA_DeleteOnClose, false);
        player->show();
        return player;
    }
    // The same counter-before-click wait as SearchLogs, here for the player's recording search.
    void SearchRecordings(CPlayerDlg& player) {
        const int before = player.SearchesFinished();
        ButtonOf(player.Control(IDC_PLAYER_SEARCH))->click();
        ASSERT_TRUE(WaitFor([&] { return player.SearchesFinished() > before; }));
    }
    static void SelectAll(CPlayerDlg& player) {
        for (int row = 0; row < testing_support::ListRows(*player.List()); ++row) {
            testing_support::ChooseRow(*player.List(), row);
        }
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir program;
    // Its freeBytes is the free space the dialogs see, so tests can make a disk short without
    // filling one.
    testing_support::FakeStorage storage;
    // The host records what the dialogs log (events), what they put on the main list (listed), and
    // the password and busy state that the tests set.
    testing_support::FakePlaybackHost host;
    // Empty means "today" for the next calendar click.
    std::string pickedDate;
    std::vector<std::string> printed;
    // Set by a test before the keep click; it runs inside that click, while the backup window is
    // open.
    std::function<void(CBackupDlg&)> driveBackup;
    std::optional<std::pair<bool, bool>> roots;
};

TEST_F(ArchiveDialogs, ViewerSearchesTheDayLogsByTabAndKind) {
    auto viewer = OpenViewer();
    EXPECT_EQ(viewer->windowTitle(), "Viewing situation records");
    auto* kind = static_cast<QComboBox*>(viewer->Control(IDC_LOG_KIND));
    EXPECT_EQ(kind->currentText(), "All");
    // The from-date label starts at today, 2026-12-09.
    EXPECT_EQ(static_cast<QLabel*>(viewer->Control(IDC_LOG_FROM_DATE))->text(), "2026-12-09");
    EXPECT_FALSE(viewer->Control(IDC_LOG_DELETE)->isEnabled());
    EXPECT_EQ(viewer->List()->model()->rowCount(), 0);  // nothing until asked

    // The picked date is used only for the from-calendar click and cleared at once, so the to-date
    // stays today and the search spans 12-08 to 12-09.
    pickedDate = "2026-12-08";
    ButtonOf(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    pickedDate.clear();
    SearchLogs(*viewer);
    // Four rows: the two good lines of each day; the bad line is skipped.
    ASSERT_EQ(viewer->List()->model()->rowCount(), 4);
    EXPECT_EQ(viewer->Model().Cell(0, 0), "2026-12-09 05:10:00");  // the newest first
    EXPECT_EQ(viewer->Model().Cell(0, 1), "SYS");
    EXPECT_EQ(viewer->Model().Cell(0, 2), " Program locking.");
    EXPECT_EQ(viewer->Model().Cell(3, 2), " program start");
    EXPECT_TRUE(viewer->Control(IDC_LOG_DELETE)->isEnabled());

    // The system tab lists system lines of kind 5 and above and leaves the kind combo aside.
    auto* tabs = static_cast<QTabBar*>(viewer->Control(IDC_LOG_TAB));
    // Six tabs, with "all channels" first and "System" last.
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(0), "all channels");
    EXPECT_EQ(tabs->tabText(5), "System");
    tabs->setCurrentIndex(5);
    // Each tab change starts a new search, so the counter goes to 2, then 3 and 4 after the first
    // search.
    ASSERT_TRUE(WaitFor([&] { return viewer->SearchesFinished() == 2; }));
    EXPECT_FALSE(kind->isEnabled());
    // Two rows, the two channel-0 lines; the channel-2 line of kind 5 is left out.
    EXPECT_EQ(viewer->List()->model()->rowCount(), 2);
    EXPECT_EQ(viewer->PrintTitle(), "System Log record");
    tabs->setCurrentIndex(2);
    ASSERT_TRUE(WaitFor([&] { return viewer->SearchesFinished() == 3; }));
    ASSERT_EQ(viewer->List()->model()->rowCount(), 1);
    EXPECT_EQ(viewer->Model().Cell(0, 1), "CH2");
    ButtonOf(viewer->Control(IDC_LOG_PRINT))->click();
    // The print title is the tab text followed by " Log record".
    EXPECT_EQ(printed, std::vector<std::string>{"CH2 Log record"});
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(WaitFor([&] { return viewer->SearchesFinished() == 4; }));
    EXPECT_EQ(viewer->PrintTitle(), "all channels Log record");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ArchiveDialogs, ViewerRefusesBadQuestionsAndSaysWhenNothingIsFound) {
    auto viewer = OpenViewer();
    auto* kind = static_cast<QComboBox*>(viewer->Control(IDC_LOG_KIND));
    kind->setCurrentIndex(0);  // "Event select"
    ButtonOf(viewer->Control(IDC_LOG_SEARCH))->click();
    // A kind of 0 is refused with an error box before any search starts.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Select the event.");
    EXPECT_EQ(boxes[0].icon, platform::MB_ICONERROR);
    kind->setCurrentIndex(1);
    // A from-date of 12-10 lies after the to-date of today, so the search is refused with a box.
    pickedDate = "2026-12-10";
    ButtonOf(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    ButtonOf(viewer->Control(IDC_LOG_SEARCH))->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Please set the right search  date.");
    EXPECT_EQ(boxes[1].caption, "Search  date");
    // Both ends set to 12-01, a day with no log file: the search runs, finds nothing and says so.
    pickedDate = "2026-12-01";
    ButtonOf(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    ButtonOf(viewer->Control(IDC_LOG_TO_CALENDAR))->click();
    SearchLogs(*viewer);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "The results of your search is not found.");
    // With an empty list, printing shows a box and never reaches the print prompt.
    ButtonOf(viewer->Control(IDC_LOG_PRINT))->click();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[3].caption, "The results of the search");
    EXPECT_TRUE(printed.empty());
}

TEST_F(ArchiveDialogs, DeletingDayLogsRemovesTheRangeAndLogsItAfterwards) {
    auto viewer = OpenViewer();
    SearchLogs(*viewer);  // today only
    ASSERT_EQ(viewer->List()->model()->rowCount(), 2);
    // Without the password the delete does nothing, not even a question.
    host.passwordGiven = false;
    ButtonOf(viewer->Control(IDC_LOG_DELETE))->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::exists(program.path() / "LOG" / "20261209.dat"));
    host.passwordGiven = true;
    // A No to the confirmation keeps the file.
    answer = platform::IDNO;
    ButtonOf(viewer->Control(IDC_LOG_DELETE))->click();
    ASSERT_EQ(boxes.size(), 1u);
    // The question quotes the from-date and the to-date of the search.
    EXPECT_EQ(boxes[0].text, "2026-12-09From2026-12-09to\nDo you want to delete all the files?");
    EXPECT_EQ(boxes[0].caption, "File deletion");
    EXPECT_TRUE(fs::exists(program.path() / "LOG" / "20261209.dat"));
    answer = platform::IDYES;
    ButtonOf(viewer->Control(IDC_LOG_DELETE))->click();
    // Only days inside the searched range go; 12-08 lay outside it.
    EXPECT_FALSE(fs::exists(program.path() / "LOG" / "20261209.dat"));
    EXPECT_TRUE(fs::exists(program.path() / "LOG" / "20261208.dat"));
    EXPECT_EQ(viewer->List()->model()->rowCount(), 0);
    EXPECT_FALSE(viewer->Control(IDC_LOG_DELETE)->isEnabled());
    // The deletion is logged through the host once, after the files are gone.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0],
              std::make_pair(int(kEventLogDeletion), std::string(" Recording file deletion")));
}

TEST_F(ArchiveDialogs, ClosingTheViewerDuringASearchEndsItFirst) {
    std::string many;
    // 2000 lines for each of 7 days, 14000 lines in all, so that the search is likely still
    // running when exit is clicked. If it has already finished, the exit check is skipped.
    for (int i = 0; i < 2000; ++i) {
        many += LogLine(12, 0, "2026-12-07 01:00:00", " line " + std::to_string(i));
    }
    for (int day = 1; day <= 7; ++day) {
        WriteFileBytes(program.str() + "/LOG/2026120" + std::to_string(day) + ".dat", many);
    }
    auto viewer = OpenViewer();
    pickedDate = "2026-12-01";
    ButtonOf(viewer->Control(IDC_LOG_FROM_CALENDAR))->click();
    ButtonOf(viewer->Control(IDC_LOG_SEARCH))->click();
    if (viewer->SearchRunning()) {
        // Exit during a search is refused with a box, and the window stays open.
        ButtonOf(viewer->Control(IDC_LOG_EXIT))->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Please stop search by pressing the search stop button.");
        EXPECT_TRUE(viewer->isVisible());
    }
    // close() itself ends the running search, with no box.
    viewer->close();
    EXPECT_FALSE(viewer->SearchRunning());
    // Twenty passes of the event loop after closing leave the row count as it was, so no late
    // result arrives from the ended search.
    const int rows = viewer->List()->model()->rowCount();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(viewer->List()->model()->rowCount(), rows);
}

TEST_F(ArchiveDialogs, BackupCopiesFromTheListedRootAndRemembersTheFolder) {
    // Listed from the backup root: the copies come from there.
    const std::string first = Record(host.backupRoot, "2026120903", "CH1", 10, "one");
    const std::string second = Record(host.backupRoot, "2026120904", "CH2", 20, "two");
    Record(host.backupRoot, "2026120904", "CH2", 30, "not chosen");
    const std::string target = program.str() + "/copies";
    auto player = OpenPlayer();
    // Index 1 of the root combo lists the backup root, and choosing it starts a search on its own.
    emit static_cast<QComboBox*>(player->Control(IDC_PLAYER_ROOT))->activated(1);
    ASSERT_TRUE(WaitFor([&] { return player->SearchesFinished() == 1; }));
    ASSERT_EQ(testing_support::ListRows(*player->List()), 3);

    ButtonOf(player->Control(IDC_PLAYER_KEEP))->click();  // nothing chosen
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select the video to store in the list.");
    boxes.clear();

    // The test expects rows 1 and 2 to be the wanted recordings and the unwanted one at row 0.
    testing_support::ChooseRow(*player->List(), 1);
    testing_support::ChooseRow(*player->List(), 2);
    bool ran = false;
    // The folder remembered in the settings file.
    platform::ProfileFile(host.settingsPath).WriteString("Backup", "Dir", target);
    // target is captured by value. An ASSERT in here leaves only the lambda, so ran shows
    // afterwards that it ran at all.
    driveBackup = [&, target](CBackupDlg& backup) {
        ran = true;
        EXPECT_EQ(backup.Target(), target);
        EXPECT_TRUE(static_cast<QCheckBox*>(backup.Control(IDC_BACKUP_KEEP_TARGET))->isChecked());
        ASSERT_EQ(testing_support::ListRows(*backup.List()), 2);
        EXPECT_EQ(testing_support::CellText(*backup.List(), 0, 4), "2026120903");
        backup.show();
        ButtonOf(backup.Control(IDC_BACKUP_START))->click();
        // Start is disabled while the copy runs.
        EXPECT_FALSE(backup.Control(IDC_BACKUP_START)->isEnabled());
        ASSERT_TRUE(WaitFor([&] { return backup.result() == QDialog::Accepted; }));
        // The list empties as each chosen recording is copied.
        EXPECT_EQ(testing_support::ListRows(*backup.List()), 0);
    };
    ButtonOf(player->Control(IDC_PLAYER_KEEP))->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(ReadFileBytes(target + "/2026120903/CH1/" + RecordingName("2026120903", 10, 'S')),
              "one");
    EXPECT_EQ(ReadFileBytes(target + "/2026120904/CH2/" + RecordingName("2026120904", 20, 'S')),
              "two");
    EXPECT_FALSE(fs::exists(target + "/2026120904/CH2/" + RecordingName("2026120904", 30, 'S')));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The recorded video backup is finished.");
    EXPECT_EQ(boxes[0].caption, "Recording video backup");
    // One event when the copy starts and one when it completes.
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0],
              std::make_pair(int(kEventSystem), std::string("Record storage is starting")));
    EXPECT_EQ(host.events[1],
              std::make_pair(int(kEventSystem), std::string("Record storage is completing")));
    // The backup's lines go to the day log only, not onto the main window's list.
    EXPECT_TRUE(host.listed.empty());
    EXPECT_EQ(platform::ProfileFile(host.settingsPath).GetString("Backup", "Dir", "", 260), target);
}

TEST_F(ArchiveDialogs, AFullBackupDiskIsToldAndKeepsTheRows) {
    // The first field is the name cut to 37 characters, the same text the list's first column
    // shows.
    const RecordingRow a{RecordingName("2026120903", 1, 'S').substr(0, 37),
                         RecordingName("2026120903", 1, 'S'),
                         "CH1",
                         'S',
                         "",
                         "2026120903"};
    const RecordingRow b{RecordingName("2026120903", 2, 'S').substr(0, 37),
                         RecordingName("2026120903", 2, 'S'),
                         "CH1",
                         'S',
                         "",
                         "2026120903"};
    Record(host.recordRoot, "2026120903", "CH1", 1, "aaaa");
    Record(host.recordRoot, "2026120903", "CH1", 2, "bbbb");
    const std::string target = program.str() + "/copies";
    platform::ProfileFile(host.settingsPath).WriteString("Backup", "Dir", target);
    // Too little room for the selection: refused before anything is copied.
    storage.freeBytes = 5;
    {
        CBackupDlg backup(host, host.recordRoot, {a, b});
        ButtonOf(backup.Control(IDC_BACKUP_START))->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Backup storage space shortage");
        EXPECT_FALSE(backup.Copying());
        backup.reject();
    }
    // The second copy finds the disk full.
    storage.freeBytes = uint64_t(1) << 30;
    boxes.clear();
    int copies = 0;
    // Counts the calls: call 1 really copies a, call 2 answers NoSpace for b, and call 3, made by
    // the second start, copies b.
    CBackupDlg backup(host, host.recordRoot, {a, b}, nullptr, StandardBackupPrompts(),
                      [&](const std::string& from, const std::string& to, const CopyGoOn& goOn) {
                          return ++copies == 2 ? CopyOutcome::NoSpace
                                               : CopyFileBytes(from, to, goOn);
                      });
    backup.show();
    ButtonOf(backup.Control(IDC_BACKUP_START))->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    // Only the failure is told: nothing says "finished" when a recording is missing.
    EXPECT_EQ(boxes[0].text,
              "1 of the chosen recordings could not be copied and stay in the list.");
    ASSERT_EQ(testing_support::ListRows(*backup.List()), 1);
    EXPECT_EQ(testing_support::CellText(*backup.List(), 0, 0).toStdString(),
              b.fileName.substr(0, 37));
    EXPECT_TRUE(backup.Control(IDC_BACKUP_START)->isEnabled());
    // No close timer is set after a failure, so the window stays open for another try.
    EXPECT_FALSE(backup.Timers().IsSet(IDT_BACKUP_CLOSE));
    EXPECT_TRUE(fs::exists(dvr::RecordingPath(target, a)));
    EXPECT_FALSE(fs::exists(dvr::RecordingPath(target, b)));
    EXPECT_EQ(boxes.size(), 1u);
    // With room again, a second start copies what is left.
    ButtonOf(backup.Control(IDC_BACKUP_START))->click();
    ASSERT_TRUE(WaitFor([&] { return boxes.size() == 2u; }));
    EXPECT_EQ(boxes[1].text, "The recorded video backup is finished.");
    EXPECT_TRUE(fs::exists(dvr::RecordingPath(target, b)));
    EXPECT_EQ(testing_support::ListRows(*backup.List()), 0);
    backup.reject();
}

// Cancelling the backup's window (Escape, as its close does) while a large recording is being
// copied stops the copy within a second; nothing of it stays in the backup folder.
TEST_F(ArchiveDialogs, CancellingTheBackupStopsALargeCopyAtOnce) {
    const std::string name = RecordingName("2026120903", 1, 'S');
    const RecordingRow row{name.substr(0, 37), name, "CH1", 'S', "", "2026120903"};
    fs::create_directories(fs::path(host.recordRoot) / "2026120903" / "CH1");
    // A sparse 3 GiB file, large enough that its copy runs for a while without using that much
    // disk.
    ASSERT_TRUE(playback_testing::WriteSparseFile(dvr::RecordingPath(host.recordRoot, row),
                                                  uint64_t(3) << 30));
    const std::string target = program.str() + "/copies";
    platform::ProfileFile(host.settingsPath).WriteString("Backup", "Dir", target);
    CBackupDlg backup(host, host.recordRoot, {row});
    backup.show();
    ButtonOf(backup.Control(IDC_BACKUP_START))->click();
    // The copy is written under a ".part" name; waiting for 32 MiB of it makes sure the copy is
    // under way.
    const std::string partial = dvr::RecordingPath(target, row) + ".part";
    ASSERT_TRUE(WaitFor([&] {
        std::error_code error;
        const auto size = fs::file_size(partial, error);
        return !error && size >= (uint64_t(32) << 20);
    }));
    ASSERT_TRUE(backup.Copying());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    const auto pressed = std::chrono::steady_clock::now();
    // sendEvent handles the key before it returns, so took measures the whole cancel, including
    // the stop of the copy.
    QCoreApplication::sendEvent(&backup, &escape);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(backup.result(), QDialog::Rejected);
    EXPECT_FALSE(backup.isVisible());
    EXPECT_FALSE(backup.Copying());
    // The ".part" file is gone as well.
    EXPECT_TRUE(testing_support::FilesBelow(target).empty());
    // Nothing said after the start: the copy neither completed nor failed.
    testing_support::PumpFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(boxes.empty());
    // Only the start was logged.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].second, "Record storage is starting");
}

// A backup folder that holds a cut copy of one recording of the set (a pulled drive, a full
// disk): the copy is made whole again and the message says what is true.
TEST_F(ArchiveDialogs, ACutCopyInTheBackupFolderIsReplaced) {
    std::vector<RecordingRow> rows;
    std::vector<std::string> recorded;
    // Three recordings of 300000 bytes each, every byte equal to its minute.
    for (int minute : {1, 2, 3}) {
        const std::string name = RecordingName("2026120903", minute, 'S');
        rows.push_back({name.substr(0, 37), name, "CH1", 'S', "", "2026120903"});
        recorded.push_back(Record(host.recordRoot, "2026120903", "CH1", minute,
                                  std::string(300'000, char(minute))));
    }
    const std::string target = program.str() + "/copies";
    platform::ProfileFile(host.settingsPath).WriteString("Backup", "Dir", target);
    fs::create_directories(target + "/2026120903/CH1");
    fs::copy_file(recorded[0], dvr::RecordingPath(target, rows[0]));  // whole: kept
    fs::copy_file(recorded[1], dvr::RecordingPath(target, rows[1]));
    // The copy is cut to 120000 of its 300000 bytes.
    fs::resize_file(dvr::RecordingPath(target, rows[1]), 120'000);  // cut off
    CBackupDlg backup(host, host.recordRoot, rows);
    backup.show();
    ButtonOf(backup.Control(IDC_BACKUP_START))->click();
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The recorded video backup is finished.");
    // Every backup file now matches its source, including the third, which did not exist before.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(ReadFileBytes(dvr::RecordingPath(target, rows[i])), ReadFileBytes(recorded[i]));
    }
    EXPECT_EQ(testing_support::ListRows(*backup.List()), 0);
    // Exactly the three recordings remain, and no ".part" file is left.
    EXPECT_TRUE(testing_support::FilesBelow(target) ==
                (std::vector<std::string>{"2026120903/CH1/" + rows[0].fileName,
                                          "2026120903/CH1/" + rows[1].fileName,
                                          "2026120903/CH1/" + rows[2].fileName}));
    backup.reject();
}

TEST_F(ArchiveDialogs, AllFileDeletionEmptiesTheChosenRootsAndKeepsThem) {
    const std::string recorded = Record(host.recordRoot, "2026120905", "CH1", 1);
    const std::string backedUp = Record(host.backupRoot, "2026120905", "CH1", 2);
    auto player = OpenPlayer();
    SearchRecordings(*player);
    ASSERT_EQ(testing_support::ListRows(*player->List()), 1);

    // A channel in use: the choice never opens.
    host.busy = true;
    // The busy check comes before the password; the password is never asked.
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "A recording function is in use.\nStop recording and motion detection first.");
    EXPECT_EQ(host.passwordAsked, 0);
    host.busy = false;
    // Cancelled, or answered No, or nothing ticked: nothing goes, nothing is logged.
    roots = std::nullopt;
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    roots = std::make_pair(true, true);
    answer = platform::IDNO;
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    answer = platform::IDYES;
    roots = std::make_pair(false, false);
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    // None of the three refused tries removed a file or logged anything.
    EXPECT_TRUE(fs::exists(recorded) && fs::exists(backedUp));
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(testing_support::ListRows(*player->List()), 1);
    EXPECT_EQ(player->DeletionsFinished(), 0);

    // Drops the box from the busy try before the real run.
    boxes.clear();
    roots = std::make_pair(true, true);
    // Confirmed with Yes and both roots ticked: a question, then the done box.
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    ASSERT_TRUE(WaitFor([&] { return player->DeletionsFinished() == 1; }));
    EXPECT_FALSE(fs::exists(recorded));
    EXPECT_FALSE(fs::exists(backedUp));
    // The roots themselves are kept and left empty.
    EXPECT_TRUE(fs::is_directory(host.recordRoot));
    EXPECT_TRUE(fs::is_empty(host.recordRoot));
    EXPECT_TRUE(fs::is_directory(host.backupRoot));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Do you want to delete all the files?");
    EXPECT_EQ(boxes[1].text, "The file is deleted.");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0],
              std::make_pair(int(kEventVideoDeletion), std::string(" Recording video deletion")));
    EXPECT_EQ(testing_support::ListRows(*player->List()), 0);
    // The busy window closes once the deletion has finished.
    ASSERT_TRUE(WaitFor([&] { return player->BusyDialog() == nullptr; }));
}

TEST_F(ArchiveDialogs, AllFileDeletionNeverEmptiesTheHomeFolder) {
    // The record root is pointed at the user's real home folder, with a file placed in it.
    host.recordRoot = platform::HomeFolder();
    const std::string kept = platform::HomeFolder() + "/keep.txt";
    WriteFileBytes(kept, "mine");
    auto player = OpenPlayer();
    // Only the record root, which here is the home folder, is chosen.
    roots = std::make_pair(true, false);
    ButtonOf(player->Control(IDC_PLAYER_DELETE_ALL))->click();
    ASSERT_TRUE(WaitFor([&] { return player->DeletionsFinished() == 1; }));
    EXPECT_TRUE(fs::exists(kept));
    ASSERT_EQ(boxes.size(), 2u);
    // The refusal names the folder, and nothing is logged.
    EXPECT_EQ(boxes[1].text, "This folder cannot be emptied:\n" + platform::HomeFolder());
    EXPECT_EQ(boxes[1].icon, platform::MB_ICONERROR);
    EXPECT_TRUE(host.events.empty());
    // Removes the test file from the real home folder.
    fs::remove(kept);
}

}  // namespace
}  // namespace dvr
