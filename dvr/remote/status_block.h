// The status clients' record on TCP 3031: 64 bytes, little-endian, the same in both
// directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dvr/core/channel_activity.h"
#include "dvr/remote/alert_options.h"

namespace dvr {

constexpr std::size_t kStatusBlockSize = 64;
constexpr uint16_t kStatusSet = 1;
constexpr uint16_t kStatusQuery = 2;

struct StatusBlock {
    uint16_t type = 0;
    uint32_t length = 0;
    std::array<uint32_t, 4> alertCodes{};  // channels 1-4
    std::array<uint32_t, 4> states{};      // channels 1-4

    // Every byte not listed above is 0.
    std::array<uint8_t, kStatusBlockSize> Encode() const;
    static StatusBlock Decode(const uint8_t* bytes);
};

// A channel's state number on the wire (shared with the web record): 0 camera off, 1 camera
// on, then the first of 4 motion-triggered recording, 3 motion detection, 2 recording.
uint32_t WireChannelState(const ChannelActivity& channel);

// The alert option code of a channel: 0 camera off; else 6 / 4 for VMS (with / without the
// sound), 5 / 3 for SMS, 2 / 1 for neither.
uint32_t StatusAlertCode(const AlertOptions& options, bool cameraOn);
// The options a code 1-6 asks for: 1 none, 2 sound, 3 SMS, 4 VMS, 5 sound and SMS, 6 sound
// and VMS. Each option that changes forgets its suspension. Other codes leave them alone.
void ApplyStatusAlertCode(AlertOptions& options, uint32_t code);

}  // namespace dvr
