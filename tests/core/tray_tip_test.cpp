// The tip of the notification-area icon says what every channel does, in the order the states
// outrank each other, and fits the icon's 63 characters.
#include "dvr/core/tray_tip.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace dvr {
namespace {

// A camera that is off but can be turned on says "OFF"; "error" is for a failed capture and a
// channel without a camera.
TEST(TrayTip, OnlyAFailedOrMissingCameraIsAnError) {
    testing_support::ScopedEnglishTexts english;
    ChannelState c;
    c.devicePresent[1] = c.devicePresent[2] = c.devicePresent[3] = 1;
    c.cameraOn[1] = 1;       // live
    c.captureFailed[3] = 1;  // its capture did not start
    EXPECT_EQ(TrayToolTip(c), "VEXO DVR\nCH1 : ON\nCH2 : OFF\nCH3 : error\nCH4 : error");
}

TEST(TrayTip, EachChannelSaysWhatItDoesAndTheTipFitsTheIcon) {
    testing_support::ScopedEnglishTexts english;
    ChannelState c;
    c.cameraOn[1] = c.recording[1] = 1;  // recording
    c.cameraOn[2] = 1;                   // live
    c.frameSeen[3] = 1;                  // switched off
    EXPECT_EQ(TrayToolTip(c), "VEXO DVR\nCH1 : Record\nCH2 : ON\nCH3 : OFF\nCH4 : error");

    c.motionOn[1] = 1;  // motion outranks recording, the combined mode outranks both
    c.motionOn[2] = 1;
    c.motionDuringRecording[2] = 1;
    const std::string tip = TrayToolTip(c);
    EXPECT_EQ(tip, "VEXO DVR\nCH1 : Motion\nCH2 : Recording detecting\nCH3 : OFF\nCH4 :");
    EXPECT_EQ(tip.size(), kTrayTipBytes);
}

}  // namespace
}  // namespace dvr
