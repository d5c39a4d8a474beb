// The tip of the notification-area icon: the program's name, then one line per channel with
// what it does, in the order the states outrank each other. The icon's data holds 63
// characters, so the tip is cut there.
#pragma once

#include <string>

#include "dvr/core/main_dialog_state.h"

namespace dvr {

constexpr std::size_t kTrayTipBytes = 63;

std::string TrayToolTip(const ChannelState& channels);

}  // namespace dvr
