/*
 * Picks the next channel whose camera is on, in cyclic order, and applies it to the screen state
 * as the only enlarged channel.
 */
#include "dvr/core/rotation_step.h"

namespace dvr {

int NextRotationChannel(const PerChannel<bool>& cameraOn, int current) {
    if (current < 1 || current > kChannels) {
        return 0;
    }
    for (int step = 1; step < kChannels; ++step) {
        // Wraps past the last channel: with four channels and current 3, steps 1 to 3 give
        // channels 4, 1 and 2. Current itself is never checked, so if it is the only channel on,
        // the result is 0.
        const int ch = (current - 1 + step) % kChannels + 1;
        if (cameraOn[ch]) {
            return ch;
        }
    }
    return 0;
}

int RotationStep(ScreenMode& screen, const PerChannel<bool>& cameraOn) {
    for (auto& flag : screen.enlarged) {
        flag = 0;
    }
    const int chosen = NextRotationChannel(cameraOn, screen.rotationChannel);
    if (chosen != 0) {
        screen.enlarged[chosen] = 1;
    }
    screen.rotationChannel = chosen;
    return chosen;
}

}  // namespace dvr
