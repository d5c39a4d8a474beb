// The player window of a test: a small recording tree under the record and the backup root
// (real recordings of numbered frames), a main window of the test's own, the prompts answered
// by the test, and the ways a user works the window.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/player_dlg.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_playback_host.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/list_rows.h"

namespace dvr::player_testing {

namespace fs = std::filesystem;
using playback_testing::ReadFrameNumber;
using playback_testing::RecordingName;
using playback_testing::WriteNumberedRecording;
using testing_support::CellText;
using testing_support::ListRows;

// Every test recording has kFrames numbered frames at kRate frames a second, so one second of
// playing moves 5 frames.
inline constexpr int kFrames = 12;
inline constexpr int kRate = 5;

// Pumps events until done holds or ms milliseconds pass (10 seconds by default), and returns
// whether done held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    return testing_support::PumpUntil(done, std::chrono::milliseconds(ms));
}

class PlayerDialog : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    // Recorded boxes answer Yes by default, so deletion questions go ahead unless a test sets
    // answer.
    PlayerDialog() : RecordedMessageBoxes(platform::IDYES) {}
    // Builds four recordings under the record root across three hour folders and one under the
    // backup root, which only a backup search finds. Channel 4 gets a long name so the tab text
    // has to be cut.
    void SetUp() override {
        host.recordRoot = (tree.path() / "rec").string();
        host.backupRoot = (tree.path() / "bak").string();
        host.names[1] = "CH1";
        host.names[4] = "Entrance Hall";
        Record("rec", "2026120903", "CH1", 10, 'S');
        Record("rec", "2026120904", "CH1", 5, 'M');
        Record("rec", "2026120905", "CH2", 1, 'S');
        Record("rec", "2026120905", "CH1", 20, 'S');
        Record("bak", "2026120905", "CH1", 30, 'S');
    }
    std::string Record(const std::string& root, const std::string& hour, const std::string& ch,
                       int minute, char kind) {
        const fs::path folder = tree.path() / root / hour / ch;
        fs::create_directories(folder);
        const std::string path = (folder / RecordingName(hour, minute, kind)).string();
        EXPECT_TRUE(WriteNumberedRecording(path, 320, 240, kRate, kFrames));
        return path;
    }
    // The prompts read the fixture's fields when they are called, not when they are made. A test
    // therefore sets stillPath, openPath, roots or pickedDate before the click that asks for them.
    std::unique_ptr<CPlayerDlg> Open() {
        PlayerPrompts prompts;
        prompts.saveStillPath = [this](QWidget*) { return stillPath; };
        prompts.openFilePath = [this](QWidget*) { return openPath; };
        prompts.chooseRoots = [this](QWidget*, const std::string&, const std::string&) {
            return roots;
        };
        prompts.pickDate = [this](QWidget*, const std::string& today) {
            // An empty pickedDate keeps the date the dialog offers.
            return pickedDate.empty() ? today : pickedDate;
        };
        auto dialog = std::make_unique<CPlayerDlg>(host, nullptr, prompts);
        // The unique_ptr owns the dialog, so closing it must not delete it.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        return dialog;
    }
    void Search(CPlayerDlg& dialog) {
        // The search runs away from this thread, so the count from before the click is kept and
        // the wait lasts until it rises.
        const int before = dialog.SearchesFinished();
        Button(dialog, IDC_PLAYER_SEARCH)->click();
        ASSERT_TRUE(WaitFor([&] { return dialog.SearchesFinished() > before; }));
    }
    static QAbstractButton* Button(CPlayerDlg& dialog, int id) {
        return static_cast<QAbstractButton*>(dialog.Control(id));
    }
    static QString LabelText(CPlayerDlg& dialog, int id) {
        return static_cast<QLabel*>(dialog.Control(id))->text();
    }
    static std::vector<std::string> Titles(CPlayerDlg& dialog) {
        // Joins the name and channel columns of each row, top to bottom, in the order the list
        // shows them.
        std::vector<std::string> titles;
        for (int i = 0; i < ListRows(*dialog.List()); ++i) {
            titles.push_back(CellText(*dialog.List(), i, 0).toStdString() + " " +
                             CellText(*dialog.List(), i, 1).toStdString());
        }
        return titles;
    }
    static void ClickRow(CPlayerDlg& dialog, int row) {
        ASSERT_GE(row, 0);
        ASSERT_LT(row, ListRows(*dialog.List()));
        testing_support::ClickListRow(*dialog.List(), row);
    }
    static void Key(QWidget* to, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &press);
    }
    static int ShownNumber(CPlayerDlg& dialog) {
        // Each frame carries its own index in its pixels, and this reads it back from what the
        // dialog last decoded.
        return ReadFrameNumber(dialog.FrameBuffer(), 320, 240);
    }
    // Lets the clock run and the picture timer fire once.
    void PlayFor(CPlayerDlg& dialog, double seconds) {
        // Moves the monotonic clock first so the picture timer finds the time passed. The playback
        // timer fires only while still playing, since reaching the end pauses.
        host.clock.AdvanceMonotonic(seconds);
        dialog.OnTimer(IDT_PLAYBACK_PICTURE);
        if (dialog.State() == PlaybackState::Playing) {
            dialog.OnTimer(IDT_PLAYBACK);
        }
    }
    static std::string Title(const std::string& hour, int minute, char kind) {
        // The first 37 characters of a recording's name, compared with the name column.
        return RecordingName(hour, minute, kind).substr(0, 37);
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir tree;
    testing_support::FakePlaybackHost host;
    std::string stillPath;
    std::string openPath;
    std::string pickedDate;
    // The roots "All File deletion" empties (record, backup); none when the choice is cancelled.
    std::optional<std::pair<bool, bool>> roots = std::make_pair(true, true);
};

}  // namespace dvr::player_testing
