// The recorder closed while a command's box waits for the user (a termination signal, the
// scheduled exit): once the box returns, the command behind it does nothing. REC, MOTION and
// M/R on a channel reserved for later today each show the reservation notice first; SETUP
// waits in the camera's settings dialog.
#include <gtest/gtest.h>

#include <QTimer>
#include <optional>
#include <vector>

#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"
#include "tests/support/ended_at_box.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kTuesday = 3;  // 2024-03-05

TEST(CloseBehindBox, TheCommandWhoseBoxTheCloseEndedDoesNothing) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "3");
    struct Row {
        const char* name;
        int channel;
        void (dvr::CDvrMainDlg::*command)();
        bool box;  // else a dialog is open
    };
    const Row rows[] = {
        {"REC", 1, &dvr::CDvrMainDlg::OnRecord, true},
        {"MOTION", 2, &dvr::CDvrMainDlg::OnMotion, true},
        {"M/R", 3, &dvr::CDvrMainDlg::OnRecordMotion, true},
        {"SETUP", 1, &dvr::CDvrMainDlg::OnCameraSetup, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::TempDir program;
        const std::string d = std::to_string(kTuesday);
        const std::string section = "CH" + std::to_string(row.channel);
        {
            platform::ProfileFile file(program.file("DERUDUZI.dll"));
            file.WriteString(section, "FUNCTION" + d, "1");
            file.WriteString(section, "STARTTIME-" + d, "22");
            file.WriteString(section, "ENDTIME1-" + d, "100");
            file.WriteString(section, "ENDTIME2-" + d, "23");
        }
        platform::ManualClock clock{platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9)};
        testing_support::FakeStorage storage;
        dvr::DvrEnvironment env{program.str() + "/",
                                platform::RegistryStore(program.file("r.ini"))};
        env.clock = &clock;
        env.storage = &storage;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        dvr::CDvrMainDlg dialog(std::move(env));
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.OnChannel(row.channel);
        dialog.OnCameraOn();

        std::vector<platform::MessageBoxCall> boxes;
        // The close comes while the notice is open, as the termination signal's does.
        platform::ScopedMessageBoxAnswerer user([&](const platform::MessageBoxCall& call) {
            boxes.push_back(call);
            dialog.CloseInOrder();
            return platform::IDOK;
        });
        if (!row.box) {
            // The close comes while the dialog waits, from the event loop it turns.
            QTimer::singleShot(300, &dialog, [&dialog] { dialog.CloseInOrder(); });
        }
        std::optional<int> endedWith;
        try {
            (dialog.*row.command)();
        } catch (const testing_support::EndedAtBox& ended) {
            endedWith = ended.exitCode;
        }
        if (row.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, std::to_string(row.channel) + "Ch");
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(endedWith, std::optional<int>(0)) << "the command went on after the close";
        EXPECT_TRUE(dialog.ShutDownDone());
        testing_support::PumpFor(std::chrono::milliseconds(300));
        EXPECT_EQ(dialog.m_channels.recording[row.channel], 0);
        EXPECT_EQ(dialog.m_channels.motionOn[row.channel], 0);
        EXPECT_EQ(dialog.m_channels.motionDuringRecording[row.channel], 0);
        // "program exit" stays the last line, and no recording was begun.
        const std::string log = testing_support::ReadFileBytes(program.file("LOG/20240305.dat"));
        const std::string exit = ":SYS- program exit\r\n";
        ASSERT_GE(log.size(), exit.size());
        EXPECT_EQ(log.substr(log.size() - exit.size()), exit) << log;
        // Nothing began, so nothing is said to have begun or stopped either.
        for (const int text : {dvr::IDS_RECORD_START, dvr::IDS_RECORD_STOP, dvr::IDS_MOTION_START,
                               dvr::IDS_MOTION_OFF, dvr::IDS_MR_START, dvr::IDS_MR_STOP}) {
            EXPECT_EQ(log.find(platform::Strings::Get(text)), std::string::npos) << log;
        }
        EXPECT_TRUE(testing_support::FilesBelow(program.str() + "/Media_Data").empty());
    }
}

}  // namespace
