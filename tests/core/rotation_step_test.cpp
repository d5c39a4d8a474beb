/*
 * Checks how the rotating enlarged view moves between channels. NextRotationChannel picks the next
 * channel after the current one whose camera is on, wrapping from the last back to the first.
 * RotationStep applies that choice to ScreenMode by enlarging only that channel and storing it as
 * rotationChannel. When no other camera is on, or the current channel is out of range, the result
 * is 0.
 */
#include "dvr/core/rotation_step.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "1010": cameras 1 and 3 on.
dvr::PerChannel<bool> Cameras(const std::string& on) {
    // Value-initialised, so slot 0 stays false; the string needs at least kChannels characters.
    dvr::PerChannel<bool> cameras{};
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        cameras[ch] = on[ch - 1] == '1';
    }
    return cameras;
}

TEST(RotationStep, NextChannelWhoseCameraIsOnAmongTheOtherThree) {
    struct Case {
        const char* on;
        int current;
        int next;
    };
    // Never the current channel itself; nothing from 0 (no start chosen yet) or a bad number.
    const Case cases[] = {
        {"1111", 1, 2}, {"1111", 2, 3}, {"1111", 3, 4}, {"1111", 4, 1},  {"1010", 1, 3},
        {"1010", 3, 1}, {"1010", 2, 3}, {"0001", 1, 4}, {"0001", 4, 0},  {"0100", 2, 0},
        {"0000", 3, 0}, {"1111", 0, 0}, {"1111", 5, 0}, {"1111", -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dvr::NextRotationChannel(Cameras(c.on), c.current), c.next)
            << c.on << " from " << c.current;
    }
}

TEST(RotationStep, EnlargesTheChosenChannelAloneAndRemembersIt) {
    dvr::ScreenMode screen;
    screen.rotationChannel = 1;
    screen.enlarged[1] = 1;
    screen.enlarged[4] = 1;
    // From 1 with cameras 1, 3 and 4 on, channel 2 is skipped: the steps go to 3, then 4, then
    // back to 1.
    EXPECT_EQ(dvr::RotationStep(screen, Cameras("1011")), 3);
    EXPECT_EQ(screen.rotationChannel, 3);
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        EXPECT_EQ(screen.enlarged[ch] != 0, ch == 3) << ch;
    }
    EXPECT_EQ(dvr::RotationStep(screen, Cameras("1011")), 4);
    EXPECT_EQ(dvr::RotationStep(screen, Cameras("1011")), 1);

    // Only channel 2 on and the rotation at 2: nothing is enlarged and the rotation stops at 0.
    screen.rotationChannel = 2;
    screen.enlarged[2] = 1;
    EXPECT_EQ(dvr::RotationStep(screen, Cameras("0100")), 0);
    EXPECT_EQ(screen.rotationChannel, 0);
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        EXPECT_EQ(screen.enlarged[ch], 0) << ch;
    }
    EXPECT_EQ(dvr::RotationStep(screen, Cameras("1111")), 0);
}

}  // namespace
