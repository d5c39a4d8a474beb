// The main window's Med button opens the player once and shows it on every press, Log the
// event-log viewer; the lock keeps them shut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>

#include "dvr/core/control_ids.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace dvr {
namespace {

class MainWindowPlayer : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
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
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 9, 5, 30, 0)};
    platform::ScopedProgramLauncher launcher{[](const std::string&) { return 0L; }};
};

TEST_F(MainWindowPlayer, MedOpensThePlayerOnceAndTheLockRefusesIt) {
    CDvrMainDlg dialog(Environment());
    ASSERT_TRUE(dialog.OnInitDialog());
    auto* med = dialog.Button(IDC_PLAYER);
    ASSERT_NE(med, nullptr);
    med->click();
    QPointer<QWidget> player = dialog.PlayerWindow();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->windowTitle(), "VEXO PLAYER");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(static_cast<CPlayerDlg*>(player.data())->SearchRoot(), dialog.m_paths.recordRoot);
    med->click();
    EXPECT_EQ(dialog.PlayerWindow(), player.data());

    // Closing the player deletes it; the next press makes a new one.
    player->close();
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

    dialog.OnLock();
    med->click();
    EXPECT_EQ(dialog.PlayerWindow(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Program locking.");
    dialog.close();
}

}  // namespace
}  // namespace dvr
