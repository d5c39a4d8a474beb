// The recorder's Alarm button starts the settings program, a second press brings the running
// one forward, and the shut-down ends it: the real program, started as a child.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProcess>
#include <filesystem>

#include "dvr/core/control_ids.h"
#include "dvr/core/program_names.h"
#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/window_directory.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;

// The built settings program, beside the recorder's test program's build folder.
std::string BuiltSettingsProgram() {
    // For a test program in "build/tests", this gives "build/program/<settings file>" once ".." is
    // folded away; InstallProgram and the single-instance test copy the program from here.
    return (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / ".." /
            "program" / dvr::kSettingsProgramFile)
        .lexically_normal()
        .string();
}

// Signal 0 only checks that the process exists and may be signalled. A pid of 0 or below is
// refused because kill would then address process groups. A zombie still counts as alive, so the
// waiting loop below passes only if the recorder reaps its child.
bool Alive(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

class SettingsProgramStart : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    void InstallProgram() {
        // Without this copy the recorder's folder holds no settings program, which is the case the
        // second test relies on for its error box.
        std::filesystem::copy_file(BuiltSettingsProgram(), program.file(dvr::kSettingsProgramFile));
    }
    void PressAlarm(dvr::CDvrMainDlg& dialog) { dialog.Button(dvr::IDC_ALARM_SETUP)->click(); }

    testing_support::ScopedEnglishTexts texts;
    // Lets the recorder and the settings program it starts create windows without a display; the
    // child inherits this environment variable.
    testing_support::ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
    TempDir program;
    dvr::DvrEnvironment Environment() {
        dvr::DvrEnvironment env(program.str() + "/",
                                platform::RegistryStore(program.file("r.ini")));
        env.claimCaption = false;
        return env;
    }
};

TEST_F(SettingsProgramStart, AlarmStartsItASecondPressBringsItForwardAndShutDownEndsIt) {
    InstallProgram();
    dvr::CDvrMainDlg dialog(Environment());
    // Only channel 2's camera is on, so the snapshot reset checked below applies to channel 2 and
    // not to channel 3.
    dialog.m_channels.cameraOn[2] = 1;
    dialog.m_channels.snapshotCount[2] = 2;
    dialog.m_channels.snapshotCount[3] = 2;

    PressAlarm(dialog);
    ASSERT_NE(dialog.SettingsProgram(), nullptr);
    const long pid = dialog.SettingsProgram()->Pid();
    EXPECT_TRUE(Alive(pid));
    EXPECT_EQ(dialog.m_channels.snapshotCount[2], 0);  // fresh pictures for it
    EXPECT_EQ(dialog.m_channels.snapshotCount[3], 2);  // camera off: nothing to renew
    // It is up once it answers by its name.
    ASSERT_TRUE(platform::WindowDirectory::ActivateExisting(dvr::kSettingsProgramCaption, 10000));

    PressAlarm(dialog);
    EXPECT_EQ(dialog.SettingsProgram()->Pid(), pid);  // no second program
    EXPECT_TRUE(dialog.SettingsProgram()->Running());
    EXPECT_TRUE(boxes.empty());

    // Someone else's program of the same name is none of the recorder's business.
    TempDir elsewhere;
    // A copy of sleep with the same file name but in another folder, so a lookup by name alone
    // would find it; the recorder must end only the child it started itself.
    std::filesystem::copy_file("/bin/sleep", elsewhere.file(dvr::kSettingsProgramFile));
    QProcess other;
    other.start(QString::fromStdString(elsewhere.file(dvr::kSettingsProgramFile)), {"30"});
    ASSERT_TRUE(other.waitForStarted());

    dialog.EndSettingsProgram();
    EXPECT_FALSE(Alive(pid));
    EXPECT_EQ(dialog.SettingsProgram(), nullptr);
    // The foreign program still running shows that EndSettingsProgram ended nothing but its own
    // child.
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST_F(SettingsProgramStart, RefusedWhileLockedAndSaysSoWhenTheProgramIsMissing) {
    dvr::CDvrMainDlg dialog(Environment());
    // The lock field is set directly; the refusal depends only on its value.
    dialog.m_lock.locked = 1;
    PressAlarm(dialog);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The VEXO DVR server is locked, so you cannot change functions. ");
    EXPECT_EQ(dialog.SettingsProgram(), nullptr);

    dialog.m_lock.locked = 0;
    // Unlocked, but no settings program was installed, so starting it fails and the error box
    // follows.
    PressAlarm(dialog);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "The error is found in the alert setup");
    EXPECT_EQ(boxes[1].caption, "error appearance");
    EXPECT_EQ(boxes[1].icon, platform::MB_ICONERROR);
    EXPECT_EQ(dialog.SettingsProgram(), nullptr);
}

TEST_F(SettingsProgramStart, AProgramThatEndedIsWaitedForAndStartedAgain) {
    // A stand-in that ends at once.
    testing_support::WriteFileBytes(program.file(dvr::kSettingsProgramFile), "#!/bin/sh\nexit 0\n");
    // owner_all includes execute permission; without it the script could not start and the test
    // would fail at the first press.
    std::filesystem::permissions(program.file(dvr::kSettingsProgramFile),
                                 std::filesystem::perms::owner_all);
    dvr::CDvrMainDlg dialog(Environment());
    PressAlarm(dialog);
    ASSERT_NE(dialog.SettingsProgram(), nullptr);
    const long first = dialog.SettingsProgram()->Pid();
    // Once it ended it is waited for without being asked: no zombie stays behind.
    for (int i = 0; i < 500 && Alive(first); ++i) {
        QCoreApplication::processEvents();
        ::usleep(10000);
    }
    EXPECT_FALSE(Alive(first));
    PressAlarm(dialog);
    ASSERT_NE(dialog.SettingsProgram(), nullptr);
    // A new pid shows that the ended child was dropped and a fresh one started, rather than an
    // attempt to bring the dead one forward.
    EXPECT_NE(dialog.SettingsProgram()->Pid(), first);
    EXPECT_TRUE(boxes.empty());
}

TEST(SettingsProgramSingleInstance, ASecondStartEndsSilentlyAndTheFirstStays) {
    TempDir program;
    const std::string path = program.file(dvr::kSettingsProgramFile);
    std::filesystem::copy_file(BuiltSettingsProgram(), path);
    testing_support::ScopedEnv offscreen{"QT_QPA_PLATFORM", "offscreen"};
    platform::ChildProcess first;
    ASSERT_TRUE(first.Start(path));
    // The first instance must be up before the second starts; otherwise both could start at the
    // same time and neither would find the other.
    ASSERT_TRUE(platform::WindowDirectory::ActivateExisting(dvr::kSettingsProgramCaption, 10000));
    QProcess second;
    second.start(QString::fromStdString(path), {});
    // The second instance has to exit on its own, with a normal exit, code 0 and no output, while
    // the first keeps running.
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(first.Running());
    first.Terminate();
    EXPECT_FALSE(first.Running());
}

}  // namespace
