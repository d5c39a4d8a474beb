// Motion detection while recording (the combined mode) of one channel: its two flags are
// switched together, and the motion reference and the quiet time after an alarm start over
// either way, whoever switches it (the buttons, the channel menu, the weekly schedule).
#pragma once

#include "dvr/core/main_dialog_state.h"

namespace dvr {

void SetCombinedMode(ChannelState& channels, int ch, bool on);

}  // namespace dvr
