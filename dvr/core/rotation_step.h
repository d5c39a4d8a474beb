// One step of the channel rotation: the next channel whose camera is on is shown alone.
#pragma once

#include "dvr/core/main_dialog_state.h"

namespace dvr {

// The channel after `current` in the cyclic order 1, 2, 3, 4 whose camera is on, looking at the
// three others only; 0 when none is on or `current` is no channel (0 before the rotation button
// chose a start).
int NextRotationChannel(const PerChannel<bool>& cameraOn, int current);

// The whole step on the screen state: every enlarged flag cleared, the chosen channel's set and
// remembered as the rotation channel (0 when none). Returns the chosen channel, which the
// window then lays out alone.
int RotationStep(ScreenMode& screen, const PerChannel<bool>& cameraOn);

}  // namespace dvr
