// What each channel is doing at one moment, read once from the shared flags so that a decision
// made from it sees one consistent picture while the worker threads go on changing the flags.
#pragma once

#include "dvr/core/main_dialog_state.h"

namespace dvr {

struct ChannelActivity {
    bool cameraOn = false;
    bool recording = false;
    bool motion = false;
    bool motionDuringRecording = false;
};

using ChannelActivities = PerChannel<ChannelActivity>;

inline ChannelActivities ReadChannelActivities(const ChannelState& channels) {
    ChannelActivities activities{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        activities[ch].cameraOn = channels.cameraOn[ch] != 0;
        activities[ch].recording = channels.recording[ch] != 0;
        activities[ch].motion = channels.motionOn[ch] != 0;
        activities[ch].motionDuringRecording = channels.motionDuringRecording[ch] != 0;
    }
    return activities;
}

inline PerChannel<bool> CamerasOn(const ChannelActivities& activities) {
    PerChannel<bool> on{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        on[ch] = activities[ch].cameraOn;
    }
    return on;
}

}  // namespace dvr
