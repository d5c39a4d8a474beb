/*
 * Switching the combined mode sets both motion flags together and clears the reference count, the
 * quiet-time state and the logged flag, whether turning it on or off.
 */
#include "dvr/video/combined_mode.h"

namespace dvr {

void SetCombinedMode(ChannelState& channels, int ch, bool on) {
    channels.motionDuringRecording[ch] = on ? 1 : 0;
    channels.motionOn[ch] = on ? 1 : 0;
    channels.motionReferenceCount[ch] = 0;
    channels.motionHoldOff[ch] = 0;
    channels.holdOffStart[ch] = 0.0;
    channels.holdOffElapsed[ch] = 0.0;
    channels.motionLogged[ch] = 0;
}

}  // namespace dvr
