// Every dialog opened in English, Korean and Japanese with rows in its lists: no button,
// label, heading or cell may be cut, and no list may need sideways scrolling.
#include "tests/ui/clipped_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPrinter>
#include <QTableView>
#include <filesystem>
#include <string>
#include <vector>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/ui/reservation_dlg.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/calendar_dlg.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/file_delete_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/playback/ui/print_job_base.h"
#include "dvr/playback/ui/print_option_dlg.h"
#include "dvr/shell/about_dlg.h"
#include "dvr/shell/user_confirm_dlg.h"
#include "platform/strings.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/list_rows.h"

namespace dvr {
namespace {

namespace fs = std::filesystem;

using testing_support::ExpectNothingCut;

// Builds a recording tree, a backup root and one day of the event log in a temporary folder for
// each test, with channel names in the tested language, so that every dialog has rows to measure.
class ClippedText : public ::testing::TestWithParam<platform::Language>,
                    public testing_support::RecordedMessageBoxes {
protected:
    void SetUp() override {
        host.recordRoot = (tree.path() / "rec").string();
        host.backupRoot = (tree.path() / "bak").string();
        host.programFolder = tree.str() + "/";
        // Channel 4 keeps an English name in every language, and its recording folder is named
        // after it.
        host.names[4] = "Entrance Hall";
        // Channel names of eight letters in the interface's own script, the widest it writes.
        if (GetParam() == platform::Language::Korean) {
            host.names[1] = "정문주차장카메라";
            host.names[2] = "후문출입구카메라";
        } else if (GetParam() == platform::Language::Japanese) {
            host.names[1] = "正面玄関駐車場前";
            host.names[2] = "裏口通用門カメラ";
        }
        // Recordings of every size class, a motion clip and a twin.
        const struct {
            const char* hour;
            const char* channel;
            int minute;
            char kind;
            int kilobytes;
        } files[] = {{"2026120904", "CH1", 5, 'M', 9},
                     {"2026120905", "CH1", 20, 'S', 1200},
                     {"2026120905", "Entrance Hall", 1, 'S', 35000}};
        // Each file holds exactly kilobytes times 1024 bytes, so 1200 KB gives 1,228,800 bytes.
        for (const auto& file : files) {
            const fs::path folder = tree.path() / "rec" / file.hour / file.channel;
            fs::create_directories(folder);
            const std::string name =
                playback_testing::RecordingName(file.hour, file.minute, file.kind);
            testing_support::WriteFileBytes((folder / name).string(),
                                            std::string(size_t(file.kilobytes) * 1024, 'x'));
        }
        // A day of the event log.
        fs::create_directories(tree.path() / "LOG");
        std::string day;
        std::tm local{};
        local.tm_year = 126;
        local.tm_mon = 11;
        local.tm_mday = 9;
        local.tm_hour = 5;
        // Writes one line for each of channels 0, 1 and 4, which gives the event viewer the three
        // rows its test asserts.
        for (int channel : {0, 1, 4}) {
            day += EventLogWriter::FormatLine(12, channel, " program start", local) + "\r\n";
        }
        testing_support::WriteFileBytes(tree.str() + "/LOG/20261209.dat", day);
    }
    // The members are destroyed in reverse order, so the language is restored before the texts
    // are.
    testing_support::ScopedEnglishTexts tables;  // the recorder's tables, then the language
    testing_support::ScopedLanguage language{GetParam()};
    testing_support::TempDir tree;
    testing_support::FakePlaybackHost host;
};

TEST_P(ClippedText, ThePlayerAndItsDialogs) {
    PlayerPrompts prompts;
    CPlayerDlg player(host, nullptr, prompts);
    player.setAttribute(Qt::WA_DeleteOnClose, false);
    player.show();
    // The search finishes asynchronously. Counting from the value before the click keeps an
    // earlier search from satisfying the wait, and the wait gives up after 10 seconds.
    const int before = player.SearchesFinished();
    static_cast<QAbstractButton*>(player.Control(IDC_PLAYER_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return player.SearchesFinished() > before; },
                                           std::chrono::seconds(10)));
    // Three rows match the three recording files written in SetUp.
    ASSERT_EQ(testing_support::ListRows(*player.List()), 3);
    ExpectNothingCut(player, "player");

    std::vector<RecordingRow> rows;
    for (int row = 0; row < testing_support::ListRows(*player.List()); ++row) {
        rows.push_back(player.RowAt(row));
    }
    // The backup dialog gets the rows the player found, so it lists the same three recordings.
    CBackupDlg backup(host, host.recordRoot, rows, nullptr);
    ExpectNothingCut(backup, "backup");
    CCalendarDlg calendar;
    ExpectNothingCut(calendar, "calendar");
    CFileDeleteDlg deletion(host.recordRoot, host.backupRoot);
    ExpectNothingCut(deletion, "all file deletion");
    player.close();
}

TEST_P(ClippedText, TheEventLogViewerAndPrintOptions) {
    CEventLogDlg viewer(host, nullptr);
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.show();
    static_cast<QAbstractButton*>(viewer.Control(IDC_LOG_SEARCH))->click();
    ASSERT_TRUE(testing_support::PumpUntil([&] { return viewer.SearchesFinished() > 0; },
                                           std::chrono::seconds(10)));
    ASSERT_EQ(viewer.List()->model()->rowCount(), 3);
    ExpectNothingCut(viewer, "event log viewer");

    QPrinter printer;
    CPrintOptionDlg options(PrintOptions(), &printer);
    ExpectNothingCut(options, "print options");
    // The first tab was checked above as opened, so this loop starts at the second tab and names
    // its pictures from 2.
    for (int tab = 1; tab < options.Tabs()->count(); ++tab) {
        options.Tabs()->setCurrentIndex(tab);
        ExpectNothingCut(options, "print options tab " + std::to_string(tab + 1));
    }
    viewer.close();
}

TEST_P(ClippedText, TheReservationDialogShowsTheWholeWeek) {
    platform::ProfileFile file{tree.file("DERUDUZI.dll")};
    OperatingOptions operating;
    ReservationStore store{file, operating, [](int, const std::string&) {}};
    CReservationDlg dialog{store};
    dialog.show();
    // Reservations on Monday, Wednesday and Friday (days next to each other would overlap).
    qobject_cast<QAbstractButton*>(dialog.Control(IDC_RES_CHANNEL1))->click();
    for (int day : {1, 3, 5}) {
        qobject_cast<QAbstractButton*>(dialog.Control(IDC_RES_SUNDAY + day))->click();
    }
    qobject_cast<QComboBox*>(dialog.Control(IDC_RES_START_HOUR))->setCurrentIndex(8);
    qobject_cast<QComboBox*>(dialog.Control(IDC_RES_END_HOUR))->setCurrentIndex(18);
    qobject_cast<QComboBox*>(dialog.Control(IDC_RES_FUNCTION))->setCurrentIndex(2);
    qobject_cast<QAbstractButton*>(dialog.Control(IDC_RES_APPLY))->click();
    // A message box during apply means the reservation was refused, which would leave the grid
    // with nothing to measure.
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    // Row 6 is day index 5 plus one, the Friday clicked above.
    ASSERT_FALSE(dialog.CellText(6, 1).isEmpty());  // Friday, channel 1
    ExpectNothingCut(dialog, "reservation");
}

TEST_P(ClippedText, TheRecordersSmallDialogs) {
    CAboutDlg about;
    ExpectNothingCut(about, "about");
    CUserConfirmDlg password;
    ExpectNothingCut(password, "password");
    CPrintProgressDlg printing(nullptr);
    ExpectNothingCut(printing, "printing");
}

// The test names end in English, Korean or Japanese.
INSTANTIATE_TEST_SUITE_P(Languages, ClippedText,
                         ::testing::Values(platform::Language::English, platform::Language::Korean,
                                           platform::Language::Japanese),
                         [](const auto& info) {
                             return testing_support::LanguageName(info.param);
                         });

}  // namespace
}  // namespace dvr
