/*
 * Tests motion handling in two ways. TintMotionArea is checked directly on bottom-up three-byte
 * frames of two sizes. A whole main dialog also runs with synthetic cameras, a manual clock and
 * scripted prompts, until movement opens a clip and the quiet time closes it. The one file written
 * under Media_Data is then checked by its folders, its name, its decoded frames and the two log
 * lines. The dialog steps must run in order: OnInitDialog, then the channel, camera on and motion
 * on. Progress is awaited by polling the log file while Qt events are pumped.
 */
#include "dvr/video/motion_processing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dvr/shell/main_dialog.h"
#include "dvr/video/frame_format.h"
#include "platform/message_box.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;

namespace {

// The frame is filled with 200, so any byte TintMotionArea clears shows up as 0 and any byte it
// leaves alone still reads 200.
TEST(TintMotionAreaTest, ClearsRedInsideTheAreaOnly) {
    std::vector<uint8_t> frame(dvr::kSmallFrameBytes, 200);
    // The third value acts as an excluded right edge, as column 30 below shows, so the area spans
    // columns 10 to 29.
    const dvr::MotionArea area{10, 20, 30, 40};  // picture coordinates, y from the top
    dvr::MotionProcessing::TintMotionArea(frame.data(), 320, 240, area);
    // Picture row r sits at buffer row 239 - r, and byte 2 of each three-byte pixel is the one
    // cleared. Column 10, picture row 21 gives (218 * 320 + 10) * 3 + 2 = 209312.
    auto red = [&](int column, int pictureRow) {
        return frame[(std::size_t(239 - pictureRow) * 320 + column) * 3 + 2];
    };
    EXPECT_EQ(red(10, 21), 0);
    EXPECT_EQ(red(29, 39), 0);
    EXPECT_EQ(red(30, 30), 200);  // right edge excluded
    EXPECT_EQ(red(9, 30), 200);
    // Byte 1 of the same pixel keeps its 200, so only the one channel is touched.
    EXPECT_EQ(frame[(std::size_t(239 - 30) * 320 + 15) * 3 + 1], 200);  // green untouched
    std::vector<uint8_t> large(dvr::kLargeFrameBytes, 200);
    // On a 640x480 frame, the area {0, 0, 320, 240} clears one byte in every one of the 640 * 480
    // = 307200 pixels, not in 320 * 240 of them. The area is therefore scaled by two in each
    // direction onto the large frame.
    dvr::MotionProcessing::TintMotionArea(large.data(), 640, 480, dvr::MotionArea{0, 0, 320, 240});
    EXPECT_EQ(std::count(large.begin(), large.end(), 0), 640 * 480);
}

// A synthetic camera whose square moves for a few seconds, then stands still: one motion clip,
// named after its start and end, that plays, with both log lines.
TEST(MotionClipTest, MovementMakesOneClipThatPlays) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras("NORVI_SYNTHETIC_CAMERAS", "1");
    testing_support::ScopedEnv motion("NORVI_SYNTHETIC_MOTION", "1:1-3");
    // Every message box is answered with 1 at once, so no modal box stops the run.
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    testing_support::TempDir program;
    // The manual clock's start time feeds the log file's name, the hour folder and the start
    // written into the clip's name.
    platform::ManualClock clock(platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9));
    dvr::DvrEnvironment env(program.str() + "/",
                            platform::RegistryStore(program.file("registry.ini")));
    env.clock = &clock;
    // This answers the password asked while the dialog starts up.
    env.askPassword = [] { return std::optional<std::string>("plumo"); };
    env.claimCaption = false;
    dvr::CDvrMainDlg dialog(std::move(env));
    // The channel, camera and motion commands below depend on a dialog that has finished
    // initialising.
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(1);
    dialog.OnCameraOn();
    dialog.OnMotion();
    ASSERT_EQ(dialog.m_channels.motionOn[1], 1);

    const std::string log = program.str() + "/LOG/20240305.dat";
    // Polls every 20 ms while processing Qt events, so that work the dialog queues runs on this
    // thread. It returns the condition's last value, so a timeout reads as false.
    auto pumpUntil = [&](auto condition, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    };
    ASSERT_TRUE(pumpUntil(
        [&] { return ReadFileBytes(log).find("Motion is detected") != std::string::npos; }, 20));
    EXPECT_EQ(dialog.m_channels.recording[1], 1);  // the clip is open
    // Let the square stop, then let the quiet time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // Moves the manual clock forward by 32, so the dialog sees the quiet period as over even
    // though little real time has passed.
    clock.Advance(32);
    ASSERT_TRUE(pumpUntil(
        [&] { return ReadFileBytes(log).find("motion detection stop") != std::string::npos; }, 20));
    // Recording going back to 0 is awaited on its own, apart from the stop line in the log.
    ASSERT_TRUE(pumpUntil([&] { return dialog.m_channels.recording[1] == 0; }, 5));
    dialog.OnMotion();  // off again
    EXPECT_EQ(dialog.m_channels.motionOn[1], 0);

    // Collects every regular file under Media_Data recursively, so exactly one means motion wrote
    // one clip and nothing else.
    std::vector<fs::path> clips;
    for (const auto& entry : fs::recursive_directory_iterator(program.str() + "/Media_Data")) {
        if (entry.is_regular_file()) {
            clips.push_back(entry.path());
        }
    }
    ASSERT_EQ(clips.size(), 1u);
    const std::string name = clips[0].filename().string();
    EXPECT_EQ(clips[0].parent_path().filename(), "CH1");
    // The hour folder is named from the clock's start as year, month, day and hour.
    EXPECT_EQ(clips[0].parent_path().parent_path().filename(), "2024030514");
    // The prefix fixes the start exactly but the end only to the tens of seconds, because the end
    // depends on how long the run took.
    EXPECT_EQ(name.rfind("2024-03-05 14h07m09s-03-05 14h07m4", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 6), "M.VEXO");
    EXPECT_GT(avi_testing::DecodeFile(clips[0].string()).frames.size(), 3u);
    // Probe may give no result, in which case only the decode check above stands.
    if (const auto probed = avi_testing::Probe(clips[0].string())) {
        EXPECT_TRUE(probed->ok) << probed->errors;
    }
    const std::string lines = ReadFileBytes(log);
    EXPECT_NE(lines.find(":CH1-Motion is detected\r\n"), std::string::npos);
    EXPECT_NE(lines.find(":CH1-motion detection stop\r\n"), std::string::npos);
}

}  // namespace
