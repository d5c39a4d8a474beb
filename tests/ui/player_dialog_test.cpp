// The player window driven through its controls: search and list, opening rows, playing by
// the clock, stepping, still capture, full screen, deleting chosen recordings, the progress
// dialog, and closing while a search runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTableView>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/busy_dlg.h"
#include "dvr/playback/ui/playback_view.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/video/avi_recorder.h"
#include "platform/message_box.h"
#include "platform/timer_host.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/player_dialog_fixture.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;
using playback_testing::ReadFrameNumber;
using playback_testing::RecordingName;
using player_testing::kFrames;
using player_testing::kRate;
using player_testing::PlayerDialog;
using player_testing::WaitFor;
using testing_support::CellText;
using testing_support::ChooseRow;
using testing_support::ListRows;
using testing_support::RowChosen;

// Builds a path in a screenshots folder beside the test binary's folder, creating the folder if it
// is missing.
QString ScreenshotPath(const QString& name) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// Opens with the fake host's current date and time, and runs no search until Search is clicked.
TEST_F(PlayerDialog, OpensOnTodayWithTheDefaultHoursAndSearchesNothing) {
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "VEXO PLAYER");
    EXPECT_EQ(dialog->height(), 480);
    EXPECT_GE(dialog->width(), 740);  // wider when the list's columns need it
    EXPECT_LE(dialog->List()->geometry().right(), dialog->width() - 10);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FROM_DATE), "2026-12-09");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TO_DATE), "2026-12-09");
    // 05:30: from hour 3 to hour 5.
    EXPECT_EQ(static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->currentText(), "3");
    EXPECT_EQ(static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_TO_HOUR))->currentText(), "5");
    auto* tabs = static_cast<QTabBar*>(dialog->Control(IDC_PLAYER_TAB));
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), "All");
    EXPECT_EQ(tabs->tabText(1), "CH1");
    // Tab 4 is channel 4, whose long name is cut to eight characters and two dots.
    EXPECT_EQ(tabs->tabText(4), "Entrance..");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), "Total : 0 .");
    // The counter reads total frames / current frame, so it shows 0/0 while nothing is loaded.
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "0/0");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_RATE_LABEL), "Replay speed : normal");
    EXPECT_EQ(ListRows(*dialog->List()), 0);
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_STOP)->isEnabled());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayerDialog, SearchListsNewestFirstAndFollowsTabKindAndRoot) {
    auto dialog = Open();
    Search(*dialog);
    // Rows run newest first by hour folder and minute, whatever the channel.
    EXPECT_EQ(Titles(*dialog), (std::vector<std::string>{
                                   Title("2026120905", 20, 'S') + " CH1",
                                   Title("2026120905", 1, 'S') + " CH2",
                                   Title("2026120904", 5, 'M') + " CH1",
                                   Title("2026120903", 10, 'S') + " CH1",
                               }));
    // The kind column names M files Motion and S files Record. Column 3 is a size in KB and column
    // 4 is the hour folder.
    EXPECT_EQ(CellText(*dialog->List(), 2, 2), "Motion");
    EXPECT_EQ(CellText(*dialog->List(), 0, 2), "Record");
    EXPECT_TRUE(CellText(*dialog->List(), 2, 3).endsWith("KB"));
    EXPECT_EQ(CellText(*dialog->List(), 2, 4), "2026120904");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), "Total : 4 .");
    EXPECT_TRUE(boxes.empty());

    // A tab empties the list at once and searches that channel's folder.
    static_cast<QTabBar*>(dialog->Control(IDC_PLAYER_TAB))->setCurrentIndex(2);
    EXPECT_EQ(ListRows(*dialog->List()), 0);
    // SearchesFinished counts each finished walk, so it reaches 2 after the walk the tab started.
    ASSERT_TRUE(WaitFor([&] { return dialog->SearchesFinished() == 2; }));
    EXPECT_EQ(Titles(*dialog), (std::vector<std::string>{Title("2026120905", 1, 'S') + " CH2"}));

    static_cast<QTabBar*>(dialog->Control(IDC_PLAYER_TAB))->setCurrentIndex(0);
    ASSERT_TRUE(WaitFor([&] { return dialog->SearchesFinished() == 3; }));
    auto* kind = static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_KIND));
    // Signals are emitted directly because setCurrentIndex does not emit activated, which is the
    // signal Qt sends for a user's choice.
    emit kind->activated(2);  // motion clips
    ASSERT_TRUE(WaitFor([&] { return dialog->SearchesFinished() == 4; }));
    EXPECT_EQ(Titles(*dialog), (std::vector<std::string>{Title("2026120904", 5, 'M') + " CH1"}));
    emit kind->activated(0);
    auto* root = static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_ROOT));
    emit root->activated(1);  // the backup root; the walk of all kinds is cancelled unreported
    // The count rises only from 4 to 5: the walk that the return to all kinds started is cut off
    // by the root change and is not counted.
    ASSERT_TRUE(WaitFor([&] { return dialog->SearchesFinished() == 5; }));
    EXPECT_EQ(Titles(*dialog), (std::vector<std::string>{Title("2026120905", 30, 'S') + " CH1"}));
    EXPECT_EQ(dialog->SearchRoot(), host.backupRoot);
}

TEST_F(PlayerDialog, BadRangesAndEmptyResultsAreTold) {
    auto dialog = Open();
    // A from hour after the to hour is refused with a box before any walk starts, so the count
    // stays 0.
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(5);
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_TO_HOUR))->setCurrentIndex(3);
    Button(*dialog, IDC_PLAYER_SEARCH)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please set the right search time and date.");
    EXPECT_EQ(boxes[0].caption, "Search time");
    EXPECT_EQ(dialog->SearchesFinished(), 0);

    // A day without recordings.
    pickedDate = "2026-12-01";
    // Both calendar buttons take pickedDate through the pickDate prompt.
    Button(*dialog, IDC_PLAYER_FROM_CALENDAR)->click();
    Button(*dialog, IDC_PLAYER_TO_CALENDAR)->click();
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FROM_DATE), "2026-12-01");
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(0);
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_TO_HOUR))->setCurrentIndex(23);
    // The whole of a day with no recordings is searched; the walk finishes, shows its empty-result
    // box, and leaves the total at 0.
    Search(*dialog);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The results of your search is not found.");
    EXPECT_EQ(boxes[1].caption, "The results of the search");
    EXPECT_EQ(boxes[1].icon, platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), "Total : 0 .");
}

TEST_F(PlayerDialog, ARowOpensPausedOnItsFirstFrameAndTheArrowsWalkTheList) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    // The whole name is in the label's tip; the label shows what fits, its end (the end time and
    // the kind) kept.
    auto* fileLabel = qobject_cast<QLabel*>(dialog->Control(IDC_PLAYER_FILE_LABEL));
    ASSERT_NE(fileLabel, nullptr);
    const QString whole =
        QString::fromStdString("Replay file name : " + RecordingName("2026120905", 20, 'S'));
    EXPECT_EQ(fileLabel->toolTip(), whole);
    EXPECT_LE(fileLabel->fontMetrics().horizontalAdvance(fileLabel->text()),
              fileLabel->contentsRect().width());
    EXPECT_TRUE(fileLabel->text().startsWith("Replay file name"));
    EXPECT_TRUE(fileLabel->text().endsWith("sS.VEXO")) << fileLabel->text().toStdString();
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_INFO_LABEL), "Resolution : 320*240 / Speed : 5fps");
    // Opening a row leaves it paused on frame 0 of 12, with Play shown and enabled and Pause
    // hidden.
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/0");
    EXPECT_EQ(dialog->State(), PlaybackState::Paused);
    EXPECT_EQ(ShownNumber(*dialog), 0);
    EXPECT_TRUE(Button(*dialog, IDC_PLAYER_PLAY)->isVisibleTo(dialog.get()));
    EXPECT_TRUE(Button(*dialog, IDC_PLAYER_PLAY)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_PAUSE)->isVisibleTo(dialog.get()));
    EXPECT_EQ(static_cast<QSlider*>(dialog->Control(IDC_PLAYER_SLIDER))->value(), 0);

    // ">>" on the first row does nothing; "<<" walks to older rows until the last.
    Button(*dialog, IDC_PLAYER_NEWER)->click();
    EXPECT_EQ(dialog->CurrentRow(), 0);
    for (int row = 1; row <= 3; ++row) {
        Button(*dialog, IDC_PLAYER_OLDER)->click();
        EXPECT_EQ(dialog->CurrentRow(), row);
    }
    Button(*dialog, IDC_PLAYER_OLDER)->click();
    EXPECT_EQ(dialog->CurrentRow(), 3);
    EXPECT_EQ(dialog->CurrentPath(),
              (tree.path() / "rec" / "2026120903" / "CH1" / RecordingName("2026120903", 10, 'S'))
                  .string());
    EXPECT_TRUE(RowChosen(*dialog->List(), 3));
    // The keys of the list: Up opens the row above.
    Key(dialog->List(), Qt::Key_Up);
    EXPECT_EQ(dialog->CurrentRow(), 2);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_INFO_LABEL), "Resolution : 320*240 / Speed : 5fps");
}

// The list names each file whole, so a twin ("-1") reads apart from its first; sizes sort by
// their number; "<<" and ">>" walk in time whatever column the list is sorted by.
TEST_F(PlayerDialog, TheListNamesFilesWholeSortsSizesAsNumbersAndWalksInTime) {
    // Rewrites the recording that SetUp made at the same place. The twin swaps the last five
    // characters (".VEXO") for "-1.VEXO".
    const std::string first = Record("rec", "2026120905", "CH1", 20, 'S');
    const std::string twin = first.substr(0, first.size() - 5) + "-1.VEXO";
    fs::copy_file(first, twin);
    // Files of three sizes whose texts sort the other way round ("100KB" < "10KB" < "9KB").
    const fs::path junk = tree.path() / "rec" / "2026120904" / "CH3";
    fs::create_directories(junk);
    int minute = 40;
    // Minutes 40, 41 and 42 get 9, 100 and 10 KB of filler, which is not a recording the player
    // can open.
    for (int kilobytes : {9, 100, 10}) {
        testing_support::WriteFileBytes(
            (junk / RecordingName("2026120904", minute++, 'S')).string(),
            std::string(size_t(kilobytes) * 1024, 'x'));
    }
    auto dialog = Open();
    Search(*dialog);
    QTableView* list = dialog->List();
    // Eight rows: SetUp's four, the twin and the three filler files.
    ASSERT_EQ(ListRows(*list), 8);
    const QString firstName = QString::fromStdString(fs::path(first).stem().string());
    const QString twinName = QString::fromStdString(fs::path(twin).stem().string());
    EXPECT_EQ(CellText(*list, 0, 0), twinName);  // newest first: the twin came later
    EXPECT_EQ(CellText(*list, 1, 0), firstName);
    EXPECT_TRUE(firstName.endsWith("S"));

    // Setting the sort indicator sorts the list as a click on the header would.
    list->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);  // a click on "File size"
    std::vector<long long> sizes;
    for (int row = 0; row < ListRows(*list); ++row) {
        // Commas and "KB" are stripped so the sizes compare as numbers.
        sizes.push_back(CellText(*list, row, 3).remove(',').remove("KB").toLongLong());
    }
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));

    // Sorted by channel, the walk still goes by time: 03:10, 04:05, 05:01 (CH2), 05:20, twin.
    list->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    // Once sorted by channel, rows are found by name and channel, since their positions follow the
    // sort.
    const auto rowNamed = [&](const QString& name, const QString& channel) {
        for (int row = 0; row < ListRows(*list); ++row) {
            if (CellText(*list, row, 0) == name && CellText(*list, row, 1) == channel) {
                return row;
            }
        }
        return -1;
    };
    ClickRow(*dialog, rowNamed(firstName, "CH1"));
    const auto shown = [&] { return fs::path(dialog->CurrentPath()).filename().string(); };
    EXPECT_EQ(shown(), fs::path(first).filename().string());
    Button(*dialog, IDC_PLAYER_NEWER)->click();
    EXPECT_EQ(shown(), fs::path(twin).filename().string());
    Button(*dialog, IDC_PLAYER_NEWER)->click();  // nothing newer
    EXPECT_EQ(shown(), fs::path(twin).filename().string());
    // The expected walk from the first file, oldest last: the CH2 05:01 file, the three filler
    // files from minute 42 down, the motion clip, then 03:10.
    const std::vector<std::string> older = {
        fs::path(first).filename().string(),  RecordingName("2026120905", 1, 'S'),
        RecordingName("2026120904", 42, 'S'), RecordingName("2026120904", 41, 'S'),
        RecordingName("2026120904", 40, 'S'), RecordingName("2026120904", 5, 'M'),
        RecordingName("2026120903", 10, 'S')};
    for (const std::string& name : older) {
        Button(*dialog, IDC_PLAYER_OLDER)->click();
        if (shown() != name) {
            // The junk files cannot be opened; the player drops their rows and stays.
            continue;
        }
        // The name column shows the name without ".VEXO", so it is added back before comparing.
        EXPECT_EQ(CellText(*list, dialog->CurrentRow(), 0) + ".VEXO", QString::fromStdString(name));
    }
    EXPECT_EQ(shown(), RecordingName("2026120903", 10, 'S'));
}

TEST_F(PlayerDialog, ARowWhoseFileHasGoneLeavesTheList) {
    auto dialog = Open();
    Search(*dialog);
    // Removing the file after the search makes clicking its row (row 2) drop that row, bring the
    // total to 3 and open nothing.
    fs::remove(tree.path() / "rec" / "2026120904" / "CH1" / RecordingName("2026120904", 5, 'M'));
    ClickRow(*dialog, 2);
    EXPECT_EQ(ListRows(*dialog->List()), 3);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), "Total : 3 .");
    EXPECT_EQ(dialog->State(), PlaybackState::None);
    // A file that cannot be played is said so and stays on disk; what the player showed of the
    // file open before goes.
    ClickRow(*dialog, 0);
    // Row 0 is loaded first, so there is something on show for the failed open to clear.
    ASSERT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/0");
    const std::string broken =
        (tree.path() / "rec" / "2026120903" / "CH1" / RecordingName("2026120903", 10, 'S'))
            .string();
    // After the removal the 03:10 file is row 2. Overwriting it with bytes that are not a
    // recording makes opening it fail.
    testing_support::WriteFileBytes(broken, "garbage");
    ClickRow(*dialog, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The error is found in the selected video files.");
    EXPECT_TRUE(fs::exists(broken));
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FILE_LABEL), "Play file name : ");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_INFO_LABEL), "");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "0/0");
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_PLAY)->isEnabled());
}

// "All File deletion" takes the file on show with it: nothing of it may stay on the labels.
TEST_F(PlayerDialog, AllFileDeletionClearsWhatTheGoneFileShowed) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    // After one second of playing (frame 5 of 12), "All File deletion" with both roots ticked and
    // Yes given empties both roots.
    Button(*dialog, IDC_PLAYER_PLAY)->click();
    PlayFor(*dialog, 1.0);
    ASSERT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/5");
    Button(*dialog, IDC_PLAYER_DELETE_ALL)->click();
    // Deletion runs away from this thread and DeletionsFinished counts each run, so the wait is
    // for the first.
    ASSERT_TRUE(WaitFor([&] { return dialog->DeletionsFinished() == 1; }));
    // The record root's hour folder holding the open file is gone, along with the file itself.
    EXPECT_FALSE(fs::exists(tree.path() / "rec" / "2026120905"));
    EXPECT_EQ(dialog->State(), PlaybackState::None);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FILE_LABEL), "Play file name : ");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_INFO_LABEL), "");
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "0/0");
    EXPECT_TRUE(Button(*dialog, IDC_PLAYER_PLAY)->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_PLAY)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_PAUSE)->isVisibleTo(dialog.get()));
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_STOP)->isEnabled());
    EXPECT_TRUE(dialog->FrameBuffer().empty());
    EXPECT_FALSE(dialog->Timers().IsSet(IDT_PLAYBACK));
}

// "All File deletion" that deletes nothing (the choice cancelled, No to the question, no root
// ticked) leaves the file on show as it was: the same frame, the same labels, the same row.
TEST_F(PlayerDialog, AllFileDeletionThatDeletesNothingKeepsTheFileOnShow) {
    struct Case {
        const char* what;
        std::optional<std::pair<bool, bool>> roots;
        int answer;
    };
    const Case cases[] = {
        {"the choice cancelled", std::nullopt, platform::IDYES},
        {"No to the question", std::make_pair(true, true), platform::IDNO},
        {"no root ticked", std::make_pair(false, false), platform::IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open();
        Search(*dialog);
        // Row 1 and three steps leave frame 3 on show, so any reset to frame 0 or any label change
        // would show.
        ClickRow(*dialog, 1);
        for (int i = 0; i < 3; ++i) {
            Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
        }
        const QString file = LabelText(*dialog, IDC_PLAYER_FILE_LABEL);
        const QString info = LabelText(*dialog, IDC_PLAYER_INFO_LABEL);
        const std::string path = dialog->CurrentPath();
        const int slider = static_cast<QSlider*>(dialog->Control(IDC_PLAYER_SLIDER))->value();
        // The prompt and the box read roots and answer when the button asks, so each case sets
        // them just before the click.
        roots = c.roots;
        answer = c.answer;
        Button(*dialog, IDC_PLAYER_DELETE_ALL)->click();
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(dialog->State(), PlaybackState::Paused);
        EXPECT_EQ(ShownNumber(*dialog), 3);
        EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/3");
        EXPECT_EQ(static_cast<QSlider*>(dialog->Control(IDC_PLAYER_SLIDER))->value(), slider);
        EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FILE_LABEL), file);
        EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_INFO_LABEL), info);
        EXPECT_EQ(dialog->CurrentPath(), path);
        EXPECT_EQ(dialog->CurrentRow(), 1);
        EXPECT_EQ(ListRows(*dialog->List()), 4);
        EXPECT_TRUE(RowChosen(*dialog->List(), 1));
        // It goes on from there.
        Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
        EXPECT_EQ(ShownNumber(*dialog), 4);
        Button(*dialog, IDC_PLAYER_PLAY)->click();
        EXPECT_EQ(dialog->State(), PlaybackState::Playing);
        // A count of 0 confirms no deletion ran in any of the three cases.
        EXPECT_EQ(dialog->DeletionsFinished(), 0);
    }
}

TEST_F(PlayerDialog, PlayingFollowsTheClockAtEveryRateAndStopsAtTheEnd) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    Button(*dialog, IDC_PLAYER_PLAY)->click();
    EXPECT_EQ(dialog->State(), PlaybackState::Playing);
    // Playing arms the playback timer and enables Stop. Stepping is disabled while playing.
    EXPECT_TRUE(dialog->Timers().IsSet(IDT_PLAYBACK));
    EXPECT_TRUE(Button(*dialog, IDC_PLAYER_STOP)->isEnabled());
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_STEP_FORWARD)->isEnabled());
    PlayFor(*dialog, 1.0);  // 5 frames a second
    EXPECT_EQ(ShownNumber(*dialog), 5);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/5");
    // The slider runs 0 to 1000, so frame 5 of 12 gives 5 * 1000 / 12 = 416 after integer
    // division.
    EXPECT_EQ(static_cast<QSlider*>(dialog->Control(IDC_PLAYER_SLIDER))->value(), 416);

    // The rate from the picture's menu: checked there, named in the label.
    dialog->OnMenuCommand(ID_PLAYER_RATE_NORMAL + 5);  // 1/2
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_RATE_LABEL), "Replay speed : 1/2X");
    // At half rate, 0.8 seconds moves 0.8 * 5 * 0.5 = 2 frames, from 5 to 7.
    PlayFor(*dialog, 0.8);
    EXPECT_EQ(ShownNumber(*dialog), 7);
    Button(*dialog, IDC_PLAYER_RATE1 + 1)->click();
    // Rate button 1 picks rate 2.
    EXPECT_EQ(dialog->Rate(), 2);
    const std::unique_ptr<QMenu> menu = dialog->BuildPictureMenu();
    const QList<QAction*> items = menu->actions();
    // The picture's menu has four items. Item 1 holds seven rates, and with rate 2 set the second
    // of them is checked.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "Replay/Pause");
    EXPECT_FALSE(items[2]->isEnabled());  // still capture, only while paused
    const QList<QAction*> rates = items[1]->menu()->actions();
    ASSERT_EQ(rates.size(), 7);
    EXPECT_TRUE(rates[1]->isChecked());
    EXPECT_FALSE(rates[0]->isChecked());
    dialog->OnMenuCommand(ID_PLAYER_RATE_NORMAL + 4);  // 16
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_RATE_LABEL), "Replay speed : 16X");

    // Past the end: back at the start, paused, Stop disabled.
    PlayFor(*dialog, 1.0);
    EXPECT_EQ(dialog->State(), PlaybackState::Paused);
    EXPECT_EQ(ShownNumber(*dialog), 0);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/0");
    EXPECT_FALSE(Button(*dialog, IDC_PLAYER_STOP)->isEnabled());
    EXPECT_FALSE(dialog->Timers().IsSet(IDT_PLAYBACK));
    EXPECT_EQ(dialog->Rate(), 16);  // a list row keeps the rate

    // Opening by Load returns to the normal rate.
    openPath = (tree.path() / "bak" / "2026120905" / "CH1" / RecordingName("2026120905", 30, 'S'))
                   .string();
    // Load opens openPath through the openFilePath prompt and resets the rate to 1.
    Button(*dialog, IDC_PLAYER_LOAD)->click();
    EXPECT_EQ(dialog->Rate(), 1);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_RATE_LABEL), "Replay speed : normal");
    EXPECT_EQ(dialog->State(), PlaybackState::Paused);
    EXPECT_EQ(dialog->CurrentPath(), openPath);
    // The menu's Replay/Pause plays and pauses.
    dialog->OnMenuCommand(ID_PLAYER_REPLAY_PAUSE);
    EXPECT_EQ(dialog->State(), PlaybackState::Playing);
    dialog->OnMenuCommand(ID_PLAYER_REPLAY_PAUSE);
    EXPECT_EQ(dialog->State(), PlaybackState::Paused);
}

TEST_F(PlayerDialog, StepsAndTheSliderStopAtBothEnds) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    auto* slider = static_cast<QSlider*>(dialog->Control(IDC_PLAYER_SLIDER));
    // Stepping back from frame 0 stays on frame 0.
    Button(*dialog, IDC_PLAYER_STEP_BACK)->click();
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/0");
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(ShownNumber(*dialog), 0);
    Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/1");
    EXPECT_EQ(ShownNumber(*dialog), 1);

    slider->setValue(300);  // set by the program, not moved by the user: nothing moves
    EXPECT_EQ(ShownNumber(*dialog), 1);
    slider->setSliderPosition(1000);  // the thumb dragged to the end
    // Position 1000 opens the last frame, 11, since frames count from 0.
    EXPECT_EQ(ShownNumber(*dialog), 11);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/11");
    for (int i = 0; i < 2; ++i) {
        Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
        // Steps past the end move the counter to 12/12 but leave the picture on frame 11 and the
        // slider at 1000.
        EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/12");
        EXPECT_EQ(slider->value(), 1000);
        EXPECT_EQ(ShownNumber(*dialog), 11);
    }
    Button(*dialog, IDC_PLAYER_STEP_BACK)->click();
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_FRAME_COUNTER), "12/11");
    slider->setSliderPosition(500);
    // Position 500 gives frame 500 * 12 / 1000 = 6, and a step back then shows 5.
    EXPECT_EQ(ShownNumber(*dialog), 6);
    Button(*dialog, IDC_PLAYER_STEP_BACK)->click();
    EXPECT_EQ(ShownNumber(*dialog), 5);
}

// A recording written by the recorder as its recording thread writes one: every picture a key
// frame, and a repeat (an empty chunk) where the camera was slower than the record rate.
std::string RecordNumberedFile(const std::string& folder, int pictures) {
    // Ten pictures with a repeat of two frames after picture 4 make the twelve frames the tests
    // below expect: 0 to 4, 4, 4, then 5 to 9.
    CAviRecorder recorder;
    recorder.InitBitmapHeaders();
    recorder.InitCompressOptions(320, 240, 1);
    recorder.OpenFile(25.0f, folder + "/", "recorded.avi", 1, 1, kRate);
    for (int i = 0; i < pictures; ++i) {
        const std::vector<uint8_t> frame = playback_testing::NumberedFrame(320, 240, i);
        EXPECT_TRUE(recorder.WriteFrame(frame.data(), 1, long(frame.size())));
        if (i == 4) {
            EXPECT_TRUE(recorder.RepeatFrame(1, 2));
        }
    }
    recorder.CloseFile(1);
    return folder + "/recorded.avi";
}

// Rewrites the chunk offsets of the file's idx1 index: entry i gets offset(all offsets, i).
using OffsetDamage = std::function<uint32_t(const std::vector<uint32_t>&, size_t)>;
void DamageIndexOffsets(const std::string& path, const OffsetDamage& offset) {
    std::string bytes = testing_support::ReadFileBytes(path);
    // Uses the last "idx1" in the file. The four bytes after the tag hold the index's byte size,
    // and each entry is 16 bytes with its offset at byte 8, so entry 2's offset sits at index + 8
    // + 32 + 8.
    const size_t index = bytes.rfind("idx1");
    ASSERT_NE(index, std::string::npos);
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + index + 4, 4);
    const size_t entries = size / 16;
    // All offsets are read before any is written, so a damage that takes another entry's value,
    // such as the reverse, sees the intact ones.
    std::vector<uint32_t> offsets(entries);
    for (size_t i = 0; i < entries; ++i) {
        std::memcpy(&offsets[i], bytes.data() + index + 8 + i * 16 + 8, 4);
    }
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t value = offset(offsets, i);
        std::memcpy(bytes.data() + index + 8 + i * 16 + 8, &value, 4);
    }
    testing_support::WriteFileBytes(path, bytes);
}

// A recording whose index points at the wrong places still plays: the player walks the frames
// themselves instead of staying on the first picture. Stepping and playing show every picture
// in the order the intact file shows them, a repeat as the picture before it for its time.
TEST_F(PlayerDialog, ARecordingWhoseIndexPointsAtWrongOffsetsPlaysEveryFrame) {
    constexpr int kPictures = 10;
    const std::string intact = RecordNumberedFile(tree.str(), kPictures);
    // What one file shows: played through from its first frame, then stepped with "+".
    const auto shows = [&](const std::string& path) {
        // Loads the file through Load, then plays it at one frame time per tick, recording each
        // picture for up to 30 ticks while it keeps playing. It then steps forward TotalFrames - 1
        // times from where playing stopped.
        openPath = path;
        auto dialog = Open();
        Button(*dialog, IDC_PLAYER_LOAD)->click();
        std::vector<int> played{ShownNumber(*dialog)};
        Button(*dialog, IDC_PLAYER_PLAY)->click();
        for (int i = 0; i < 30 && dialog->State() == PlaybackState::Playing; ++i) {
            host.clock.AdvanceMonotonic(1.0 / kRate);
            dialog->OnTimer(IDT_PLAYBACK_PICTURE);
            played.push_back(ShownNumber(*dialog));
            if (dialog->State() == PlaybackState::Playing) {
                dialog->OnTimer(IDT_PLAYBACK);
            }
        }
        std::vector<int> stepped{ShownNumber(*dialog)};
        for (int i = 1; i < dialog->TotalFrames(); ++i) {
            Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
            stepped.push_back(ShownNumber(*dialog));
        }
        return std::make_pair(stepped, played);
    };
    // The intact file's steps and plays are the reference each damaged copy must match.
    const auto [steps, plays] = shows(intact);
    // The intact file shows every picture, stepping and playing; the repeated one for three
    // frame times.
    ASSERT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 4, 4, 5, 6, 7, 8, 9}));
    // Played at the file's rate, a frame time a tick: the same pictures, the last one too, and
    // then back at the start.
    std::vector<int> playedThrough = steps;
    playedThrough.push_back(0);
    ASSERT_EQ(plays, playedThrough);

    struct Damage {
        const char* name;
        OffsetDamage offset;
    };
    const Damage damages[] = {
        {"every offset 0", [](const auto&, size_t) { return 0u; }},
        {"every offset past the end",
         [](const auto&, size_t i) { return uint32_t(0x7000000 + i); }},
        {"each offset a little off",
         [](const auto& offsets, size_t i) { return uint32_t(offsets[i] + 8 + 2 * i); }},
        {"the offsets in reverse",
         [](const auto& offsets, size_t i) { return offsets[offsets.size() - 1 - i]; }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const std::string damaged = tree.file(std::string(damage.name) + ".avi");
        // Overwriting gives each damage a fresh copy of the intact file.
        fs::copy_file(intact, damaged, fs::copy_options::overwrite_existing);
        DamageIndexOffsets(damaged, damage.offset);
        const auto [dsteps, dplays] = shows(damaged);
        EXPECT_EQ(dsteps, steps);
        EXPECT_EQ(dplays, plays);
    }
}

TEST_F(PlayerDialog, FullScreenAndBackKeepThePicture) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    // Full screen makes the picture view a window of its own, and its menu then holds only the
    // full-screen command.
    dialog->OnMenuCommand(ID_PLAYER_FULL_SCREEN);
    ASSERT_TRUE(dialog->FullScreen());
    EXPECT_TRUE(dialog->View()->isWindow());
    EXPECT_TRUE(dialog->View()->isFullScreen());
    const std::unique_ptr<QMenu> menu = dialog->BuildPictureMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->data().toInt(), ID_PLAYER_FULL_SCREEN);
    // Escape in the view puts it back in the dialog at kPlayerPictureRect, still holding its
    // picture.
    Key(dialog->View(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->FullScreen());
    EXPECT_FALSE(dialog->View()->isWindow());
    EXPECT_EQ(dialog->View()->parentWidget(), dialog.get());
    EXPECT_EQ(dialog->View()->geometry(), kPlayerPictureRect);
    EXPECT_FALSE(dialog->View()->Picture().isNull());
    // Escape in the window itself never closes it.
    Key(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PlayerDialog, DeletingRemovesExactlyTheChosenFilesAndLogsOnce) {
    auto dialog = Open();
    Search(*dialog);
    const std::vector<std::string> before = Titles(*dialog);
    const std::string first =
        (tree.path() / "rec" / "2026120905" / "CH1" / RecordingName("2026120905", 20, 'S'))
            .string();
    const std::string third =
        (tree.path() / "rec" / "2026120904" / "CH1" / RecordingName("2026120904", 5, 'M')).string();
    // Clears the selection first, so only the listed rows are chosen.
    const auto choose = [&](std::initializer_list<int> rows) {
        dialog->List()->clearSelection();
        for (int row : rows) {
            ChooseRow(*dialog->List(), row);
        }
    };

    // The password refused, then No: nothing goes.
    choose({0, 2});
    host.passwordGiven = false;
    // Delete on the list asks the host for the password first. With it refused, no question box is
    // shown and nothing is removed.
    Key(dialog->List(), Qt::Key_Delete);
    EXPECT_EQ(host.passwordAsked, 1);
    EXPECT_TRUE(boxes.empty());
    host.passwordGiven = true;
    answer = platform::IDNO;
    // With the password given, the question appears, and No leaves both files, the rows and the
    // event log untouched.
    Key(dialog->List(), Qt::Key_Delete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to delete the selected file?");
    EXPECT_EQ(boxes[0].caption, "Deletion files");
    EXPECT_TRUE(fs::exists(first) && fs::exists(third));
    EXPECT_EQ(Titles(*dialog), before);
    EXPECT_TRUE(host.events.empty());

    answer = platform::IDYES;
    choose({0, 2});
    Key(dialog->List(), Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(third));
    EXPECT_EQ(Titles(*dialog), (std::vector<std::string>{before[1], before[3]}));
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), "Total : 2 .");
    // Deleting two files writes one log event, not one per file.
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0],
              std::make_pair(int(kEventVideoDeletion), std::string(" Recording video deletion")));
    // The row now first is opened.
    EXPECT_EQ(dialog->CurrentRow(), 0);
    EXPECT_EQ(dialog->State(), PlaybackState::Paused);

    // A row whose file went meanwhile leaves the list, but nothing was deleted: no log line.
    fs::remove(tree.path() / "rec" / "2026120903" / "CH1" / RecordingName("2026120903", 10, 'S'));
    // Row 1 is now the 03:10 recording whose file was just removed.
    choose({1});
    Key(dialog->List(), Qt::Key_Delete);
    EXPECT_EQ(ListRows(*dialog->List()), 1);
    EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(PlayerDialog, StillCaptureWritesThePausedPictureAsJpeg) {
    auto dialog = Open();
    Search(*dialog);
    ClickRow(*dialog, 0);
    // Two steps leave frame 2 paused on show, and the still is written to the path the
    // saveStillPath prompt returns.
    Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
    Button(*dialog, IDC_PLAYER_STEP_FORWARD)->click();
    stillPath = tree.file("still.jpg");
    Button(*dialog, IDC_PLAYER_STILL)->click();
    EXPECT_TRUE(boxes.empty());
    QImage still(QString::fromStdString(stillPath), "JPG");
    ASSERT_FALSE(still.isNull());
    ASSERT_EQ(still.size(), QSize(320, 240));
    // The JPEG shows frame 2, the right way up: back to a bottom-up frame and read.
    const QImage rows = still.convertToFormat(QImage::Format_BGR888).mirrored();
    // Each picture row is 320 pixels * 3 bytes = 960 bytes, copied into one buffer row.
    std::vector<uint8_t> bits(size_t(320 * 3 * 240));
    for (int y = 0; y < 240; ++y) {
        std::memcpy(&bits[size_t(y) * 960], rows.constScanLine(y), 960);
    }
    EXPECT_EQ(ReadFrameNumber(bits, 320, 240), 2);
    // Cancelling the file dialog writes nothing.
    stillPath.clear();
    dialog->OnMenuCommand(ID_PLAYER_STILL_CAPTURE);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PlayerDialog, StillCaptureIsRefusedWhilePlaying) {
    auto dialog = Open();
    dialog->OnSaveJpeg();  // nothing loaded: nothing happens
    EXPECT_TRUE(boxes.empty());
    Search(*dialog);
    ClickRow(*dialog, 0);
    Button(*dialog, IDC_PLAYER_PLAY)->click();
    stillPath = tree.file("still.jpg");
    Button(*dialog, IDC_PLAYER_STILL)->click();
    // While playing, the still button shows an information box and writes no file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Frist please stop the video replaying.");
    EXPECT_EQ(boxes[0].caption, "Pause");
    EXPECT_EQ(boxes[0].icon, platform::MB_ICONINFORMATION);
    EXPECT_FALSE(fs::exists(stillPath));
}

TEST_F(PlayerDialog, TheProgressDialogShowsForLongSearchesAndItsStopKeepsTheRows) {
    // Enough hours that the walk is still going when the second is up.
    for (int day = 1; day <= 28; ++day) {
        for (int hour = 0; hour < 24; ++hour) {
            char name[16];
            std::snprintf(name, sizeof name, "202611%02d%02d", day, hour);
            for (const char* ch : {"CH1", "CH2", "CH3", "CH4"}) {
                fs::create_directories(tree.path() / "rec" / name / ch);
                testing_support::WriteFileBytes(
                    (tree.path() / "rec" / name / ch / RecordingName(name, 1, 'S')).string(), "");
            }
        }
    }
    auto dialog = Open();
    pickedDate = "2026-11-01";
    Button(*dialog, IDC_PLAYER_FROM_CALENDAR)->click();
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(0);
    Button(*dialog, IDC_PLAYER_SEARCH)->click();
    // The show timer is armed at the click, and firing it by hand stands for the second passing
    // while the walk still runs.
    EXPECT_TRUE(dialog->Timers().IsSet(IDT_BUSY_SHOW));
    dialog->OnTimer(IDT_BUSY_SHOW);  // the second is up while the walk runs
    QPointer<CBusyDlg> busy = dialog->BusyDialog();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->Mode(), kBusyFileSearch);
    EXPECT_EQ(busy->windowTitle(), "Search");
    EXPECT_EQ(busy->Text(), "Recording video is uploading.\nPlease wait a bit.");
    // Stop sets the dialog's mode to none, ends the walk and closes the dialog. The rows found so
    // far stay, and the total matches them.
    busy->OnStop();
    EXPECT_EQ(busy->Mode(), kBusyNone);
    ASSERT_TRUE(WaitFor([&] { return dialog->SearchesFinished() == 1 && !busy; }));
    const int kept = ListRows(*dialog->List());
    EXPECT_LT(kept, 28 * 24 * 4 + 4);
    EXPECT_EQ(LabelText(*dialog, IDC_PLAYER_TOTAL), QString("Total : %1 .").arg(kept));
    dialog->OnTimer(IDT_BUSY_CLOSE);  // the late close leaves the closed dialog alone

    // A search that ends within the second never shows it.
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(3);
    pickedDate = "";
    Button(*dialog, IDC_PLAYER_FROM_CALENDAR)->click();
    Search(*dialog);
    ASSERT_TRUE(WaitFor([&] { return !dialog->Timers().IsSet(IDT_BUSY_SHOW); }, 2000));
    EXPECT_EQ(dialog->BusyDialog(), nullptr);
}

TEST_F(PlayerDialog, ClosingDuringASearchEndsTheWalkFirst) {
    // 24 hours * 40 empty channel folders give the walk enough to do that it is still running when
    // close is called.
    for (int hour = 0; hour < 24; ++hour) {
        char name[16];
        std::snprintf(name, sizeof name, "20261209%02d", hour);
        for (int ch = 1; ch <= 40; ++ch) {
            fs::create_directories(tree.path() / "rec" / name / ("C" + std::to_string(ch)));
        }
    }
    auto dialog = Open();
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(0);
    static_cast<QComboBox*>(dialog->Control(IDC_PLAYER_TO_HOUR))->setCurrentIndex(23);
    Button(*dialog, IDC_PLAYER_SEARCH)->click();
    // close ends the walk before it returns, so SearchRunning is already false on the next line.
    dialog->close();
    EXPECT_FALSE(dialog->SearchRunning());
    // What the walk posted before it ended never reaches the closed window's list.
    const int rows = ListRows(*dialog->List());
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(ListRows(*dialog->List()), rows);
    EXPECT_EQ(dialog->SearchesFinished(), 0);
}

TEST(BusyDialog, StopSendsTheMessageOfItsModeOnceAndCloses) {
    // Records each stop message the busy dialog sends to its owner.
    struct Owner : BusyOwner {
        std::vector<int> messages;
        void OnBusyStop(int message) override { messages.push_back(message); }
    };
    const std::pair<int, int> modes[] = {{kBusyLogSearch, WM_STOP_LOG_SEARCH},
                                         {kBusyFileSearch, WM_STOP_FILE_SEARCH},
                                         {kBusyDelete, WM_STOP_FILE_DELETE}};
    for (const auto& [mode, message] : modes) {
        Owner owner;
        // QPointer goes null once the dialog deletes itself after Stop.
        QPointer<CBusyDlg> busy = new CBusyDlg(&owner);
        busy->SetMode(mode);
        busy->SetText("text");
        busy->Create();
        EXPECT_TRUE(busy->isVisible());
        if (mode == kBusyFileSearch) {
            // A file-search dialog at 3 of 10 is saved as a screenshot.
            busy->SetProgress(3, 10);
            ASSERT_TRUE(busy->grab().save(ScreenshotPath("busy_dialog.png")));
        }
        EXPECT_EQ(busy->size(), QSize(340, 180));
        busy->OnStop();
        // A second Stop sends nothing more: the owner gets exactly one message, the one that
        // matches the mode.
        busy->OnStop();
        EXPECT_EQ(owner.messages, std::vector<int>{message});
        ASSERT_TRUE(WaitFor([&] { return busy.isNull(); }));
    }
}

}  // namespace
}  // namespace dvr
