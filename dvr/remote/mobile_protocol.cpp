/*
 * Reads and checks the phone's three-digit codes and builds its mode digits and digit replies.
 */
#include "dvr/remote/mobile_protocol.h"

namespace dvr {

int ParseMobileCode(std::string_view command) {
    int value = 0;
    // Reading stops at the first non-digit or after three characters, so "7a" gives 7 and "1234"
    // gives 123.
    for (std::size_t i = 0; i < command.size() && i < kMobileCommandLength; ++i) {
        const char c = command[i];
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsMobileCommand(int code) {
    struct Range {
        int first;
        int last;
    };
    static constexpr Range kCommands[] = {
        {100, 100}, {176, 176}, {200, 200}, {240, 240}, {301, 304}, {400, 403},
        {500, 500}, {600, 616}, {700, 716}, {800, 801}, {900, 904},
    };
    for (const Range& range : kCommands) {
        if (code >= range.first && code <= range.last) {
            return true;
        }
    }
    return false;
}

int ChannelModeDigit(const ChannelActivity& channel) {
    // The tests run in this order, so a channel with several flags set takes the first one's
    // digit.
    if (channel.motionDuringRecording) {
        return 2;
    }
    if (channel.motion) {
        return 1;
    }
    if (channel.recording) {
        return 3;
    }
    return channel.cameraOn ? 0 : 9;
}

std::string DigitsReply(int prefix, const int (&digits)[4]) {
    // With prefix 600 and digits 1, 0, 1, 1 the reply is "6001011\n".
    std::string reply = std::to_string(prefix);
    for (int digit : digits) {
        reply += std::to_string(digit);
    }
    reply += '\n';
    return reply;
}

}  // namespace dvr
