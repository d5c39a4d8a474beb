/*
 * Reads and writes a WebPacket's ten-byte text fields and little-endian words at given offsets,
 * and cuts channel names to fit a name field.
 */
#include "dvr/remote/web_packet.h"

#include <algorithm>

#include "dvr/remote/little_endian.h"

namespace dvr {

std::string WebPacket::Field(std::size_t at) const {
    const char* begin = reinterpret_cast<const char*>(bytes_.data() + at);
    // No NUL in the ten bytes returns all ten.
    const char* end = std::find(begin, begin + kTextSize, '\0');
    return std::string(begin, end);
}

void WebPacket::SetField(std::size_t at, std::string_view text, std::size_t longest) {
    const std::size_t length = std::min({text.size(), longest, kTextSize});
    // Zeroing the whole field first keeps no tail of an earlier, longer text.
    std::fill(bytes_.begin() + long(at), bytes_.begin() + long(at + kTextSize), 0);
    std::copy(text.begin(), text.begin() + long(length), bytes_.begin() + long(at));
}

uint32_t WebPacket::Word(std::size_t at) const {
    return GetU32(bytes_.data() + at);
}

void WebPacket::SetWord(std::size_t at, uint32_t value) {
    PutU32(bytes_.data() + at, value);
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
