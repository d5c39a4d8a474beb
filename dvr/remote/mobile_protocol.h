// The phone's wire format on TCP 7612: every request is exactly three ASCII characters, a
// decimal code; every reply is decimal text, numbers run together, ending in a line feed
// (except the three characters "905"). Commands are cut out by a MobileCommandReader.
#pragma once

#include <string>
#include <string_view>

#include "dvr/core/channel_activity.h"

namespace dvr {

constexpr std::size_t kMobileCommandLength = 3;

// The number the three characters start with, read as leading decimal digits (no digit: 0).
int ParseMobileCode(std::string_view command);

// True for the codes the phone server answers or acts on; any other number is ignored.
bool IsMobileCommand(int code);

// The channel's mode digit: 2 motion-triggered recording, 1 motion detection, 3 recording,
// 0 camera on and idle, 9 camera off (first match).
int ChannelModeDigit(const ChannelActivity& channel);

// prefix followed by the four channels' digits and a line feed, for example "6001100\n".
std::string DigitsReply(int prefix, const int (&digits)[4]);

}  // namespace dvr
