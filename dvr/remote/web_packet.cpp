#include "dvr/remote/web_packet.h"

#include <algorithm>

namespace dvr {

std::string WebPacket::Field(std::size_t at) const {
    const char* begin = reinterpret_cast<const char*>(bytes_.data() + at);
    const char* end = std::find(begin, begin + kTextSize, '\0');
    return std::string(begin, end);
}

void WebPacket::SetField(std::size_t at, std::string_view text) {
    const std::size_t length = std::min(text.size(), kTextSize - 1);
    std::fill(bytes_.begin() + long(at), bytes_.begin() + long(at + kTextSize), 0);
    std::copy(text.begin(), text.begin() + long(length), bytes_.begin() + long(at));
}

uint32_t WebPacket::Word(std::size_t at) const {
    return uint32_t(bytes_[at]) | uint32_t(bytes_[at + 1]) << 8 | uint32_t(bytes_[at + 2]) << 16 |
           uint32_t(bytes_[at + 3]) << 24;
}

void WebPacket::SetWord(std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes_[at + std::size_t(i)] = uint8_t(value >> (8 * i));
    }
}

std::string WebChannelName(std::string_view name) {
    std::size_t length = std::min<std::size_t>(name.size(), WebPacket::kTextSize - 1);
    // Back off continuation bytes so the cut falls before a character, not inside it.
    while (length > 0 && length < name.size() && (uint8_t(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return std::string(name.substr(0, length));
}

}  // namespace dvr
