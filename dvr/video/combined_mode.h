// Motion detection while recording (the combined mode, M/R): its flags switch together, and the
// motion reference and the quiet time after an alarm start over either way.
#pragma once

#include "dvr/core/main_dialog_state.h"

namespace dvr {

void SetCombinedMode(ChannelState& channels, int ch, bool on);

}  // namespace dvr
