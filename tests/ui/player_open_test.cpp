// The main window's Med button opens the player once and shows it on every press, Log the
// event-log viewer; the lock keeps them shut. A deletion in the player stands in the main
// window's event list under the header every system event has.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTableView>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/list_rows.h"

namespace dvr {
namespace {

// The fixture also records message boxes: the tests read the shown ones from boxes and set the
// reply that a box returns through answer.
class MainWindowPlayer : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Each call builds a fresh environment over this fixture's temporary folders, fake storage and
    // fixed clock, so the two tests share no settings or recordings.
    DvrEnvironment Environment() {
        DvrEnvironment env(program.str() + "/", platform::RegistryStore(config.file("reg.ini")));
        env.storage = &storage;
        env.clock = &clock;
        env.askPassword = []() -> std::optional<std::string> { return "plumo"; };
        env.claimCaption = false;
        return env;
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir program;
    testing_support::TempDir config;
    testing_support::FakeStorage storage;
    // The clock stays at 05:30:00 on 9 December 2026, which is the time expected in the event
    // header and in the hour folder of the second test.
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 9, 5, 30, 0)};
    // Any program launch returns 0 at once, so no real process starts.
    platform::ScopedProgramLauncher launcher{[](const std::string&) { return 0L; }};
};

TEST_F(MainWindowPlayer, MedOpensThePlayerOnceAndTheLockRefusesIt) {
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    auto* med = dialog.Button(IDC_PLAYER);
    ASSERT_NE(med, nullptr);
    med->click();
    // A QPointer clears itself when the widget is deleted, and the close check below relies on
    // that.
    QPointer<QWidget> player = dialog.PlayerWindow();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->windowTitle(), "VEXO PLAYER");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(static_cast<CPlayerDlg*>(player.data())->SearchRoot(), dialog.m_paths.recordRoot);
    med->click();
    // The second press brings back the same window instead of building another one.
    EXPECT_EQ(dialog.PlayerWindow(), player.data());

    // Closing the player deletes it; the next press makes a new one.
    player->close();
    // Posted deferred deletions are flushed at most five times, stopping as soon as the pointer
    // clears, so the test cannot loop forever if deletion never happens.
    for (int i = 0; i < 5 && player; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(player.isNull());
    EXPECT_EQ(dialog.PlayerWindow(), nullptr);

    // Log opens the event-log viewer the same way.
    dialog.Button(IDC_EVENT_LOG)->click();
    ASSERT_NE(dialog.EventLogWindow(), nullptr);
    EXPECT_TRUE(dialog.EventLogWindow()->isVisible());
    EXPECT_EQ(dialog.EventLogWindow()->windowTitle(), "Viewing situation records");
    dialog.EventLogWindow()->close();

    // Once locked, a press opens nothing, and exactly one box with the locking caption is
    // recorded.
    dialog.OnLock();
    med->click();
    EXPECT_EQ(dialog.PlayerWindow(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Program locking.");
    dialog.close();
}

TEST_F(MainWindowPlayer, ADeletionInThePlayerIsListedAsEverySystemEvent) {
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    // The folder name is the clock's date and hour, 2026120905, under channel CH1, so the player's
    // search under the record root finds this one recording.
    const std::filesystem::path hour =
        std::filesystem::path(dialog.m_paths.recordRoot) / "2026120905" / "CH1";
    std::filesystem::create_directories(hour);
    const std::string recording =
        (hour / playback_testing::RecordingName("2026120905", 10, 'S')).string();
    ASSERT_TRUE(playback_testing::WriteNumberedRecording(recording, 320, 240, 5, 3));

    dialog.Button(IDC_PLAYER)->click();
    auto* player = static_cast<CPlayerDlg*>(dialog.PlayerWindow());
    ASSERT_NE(player, nullptr);
    static_cast<QAbstractButton*>(player->Control(IDC_PLAYER_SEARCH))->click();
    // Events are pumped until at least one search has finished, giving up after ten seconds.
    ASSERT_TRUE(testing_support::PumpUntil([&] { return player->SearchesFinished() > 0; },
                                           std::chrono::seconds(10)));
    ASSERT_EQ(testing_support::ListRows(*player->List()), 1);
    testing_support::ChooseRow(*player->List(), 0);
    // The delete confirmation gets a yes reply, so the file is actually removed.
    answer = platform::IDYES;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(player->List(), &del);
    ASSERT_FALSE(std::filesystem::exists(recording));

    // On the screen as in the list box: the header's blank before SYS, the text under it.
    auto* list = qobject_cast<QListWidget*>(dialog.Control(IDC_EVENT_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->count(), 2);
    // The header carries the clock's time, 12/09 05:30:00, because the clock never advanced.
    EXPECT_EQ(list->item(0)->text().toStdString(), " [12/09 05:30:00] SYS");
    EXPECT_EQ(list->item(1)->text().toStdString(), " Recording video deletion");
    player->close();
    dialog.close();
}

}  // namespace
}  // namespace dvr
