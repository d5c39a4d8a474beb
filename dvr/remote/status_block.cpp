/*
 * Packs a status block into kStatusBlockSize bytes and back, and maps channel activity and alert
 * options to the wire's state and alert codes. Bytes that Encode does not write stay zero, and
 * Decode reads the same offsets.
 */
#include "dvr/remote/status_block.h"

#include "dvr/remote/little_endian.h"

namespace dvr {

std::array<uint8_t, kStatusBlockSize> StatusBlock::Encode() const {
    std::array<uint8_t, kStatusBlockSize> bytes{};
    bytes[0] = uint8_t(type);
    bytes[1] = uint8_t(type >> 8);
    PutU32(bytes.data() + 4, length);
    for (std::size_t i = 0; i < 4; ++i) {
        // There are four channels: alert codes sit at offsets 12, 16, 20 and 24, and states at 36,
        // 40, 44 and 48.
        PutU32(bytes.data() + 12 + i * 4, alertCodes[i]);
        PutU32(bytes.data() + 36 + i * 4, states[i]);
    }
    return bytes;
}

StatusBlock StatusBlock::Decode(const uint8_t* bytes) {
    StatusBlock block;
    block.type = uint16_t(bytes[0] | bytes[1] << 8);
    block.length = GetU32(bytes + 4);
    for (std::size_t i = 0; i < 4; ++i) {
        block.alertCodes[i] = GetU32(bytes + 12 + i * 4);
        block.states[i] = GetU32(bytes + 36 + i * 4);
    }
    return block;
}

uint32_t WireChannelState(const ChannelActivity& channel) {
    if (!channel.cameraOn) {
        return 0;
    }
    // Motion during recording is checked first, so it wins over plain motion or recording.
    if (channel.motionDuringRecording) {
        return 4;
    }
    if (channel.motion) {
        return 3;
    }
    return channel.recording ? 2 : 1;
}

uint32_t StatusAlertCode(const AlertOptions& options, bool cameraOn) {
    if (!cameraOn) {
        return 0;
    }
    const bool sound = options.sound == 1;
    // VMS takes precedence over SMS: with both on and sound on, the code is 6.
    if (options.vms == 1) {
        return sound ? 6 : 4;
    }
    if (options.sms == 1) {
        return sound ? 5 : 3;
    }
    return sound ? 2 : 1;
}

void ApplyStatusAlertCode(AlertOptions& options, uint32_t code) {
    // Codes outside 1 to 6, including the 0 given for a camera that is off, leave the options
    // unchanged.
    if (code < 1 || code > 6) {
        return;
    }
    const int sound = code == 2 || code == 5 || code == 6 ? 1 : 0;
    const int sms = code == 3 || code == 5 ? 1 : 0;
    const int vms = code == 4 || code == 6 ? 1 : 0;
    // A suspension is cleared only when its option actually changes; SMS and VMS share
    // suspendedMessage.
    if (options.sound != sound) {
        options.sound = sound;
        options.suspendedSound = 0;
    }
    if (options.sms != sms) {
        options.sms = sms;
        options.suspendedMessage = 0;
    }
    if (options.vms != vms) {
        options.vms = vms;
        options.suspendedMessage = 0;
    }
}

}  // namespace dvr
