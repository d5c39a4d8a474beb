/*
 * Builds two 256-entry byte tables at compile time from the paired strings and maps text through
 * them one byte at a time. Encode uses the source-to-code table and Decode uses the table built
 * with the strings swapped.
 */
#include "dvr/core/char_mapper.h"

#include <array>
#include <string_view>

namespace dvr {

namespace {
// Each source character at position i is stored as the code character at position i.
constexpr std::string_view kSources =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kCodes =
    "Cwt4UAPSMTrXeo06cbjQLVYZnglqhH159Jd3piaBNGkyz2OE8R7mDxvsIKWFfu";
// Equal lengths ensure that every source character has a code at the same position.
static_assert(kSources.size() == 62 && kCodes.size() == 62);

using ByteMap = std::array<char, 256>;

constexpr ByteMap MakeMap(std::string_view from, std::string_view to) {
    ByteMap map{};
    for (int i = 0; i < 256; ++i) {
        // The identity mapping comes first, so bytes that are not in the table come out unchanged.
        map[i] = static_cast<char>(i);
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        // Indexing through unsigned char keeps bytes of 128 and above from giving a negative
        // index.
        map[static_cast<unsigned char>(from[i])] = to[i];
    }
    return map;
}

constexpr ByteMap kEncode = MakeMap(kSources, kCodes);
// The decoding table is built by swapping the roles of the two strings.
constexpr ByteMap kDecode = MakeMap(kCodes, kSources);

std::string Apply(const ByteMap& map, const std::string& text) {
    // The output always has the input's length; an empty input gives an empty output.
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[i] = map[static_cast<unsigned char>(text[i])];
    }
    return out;
}
}  // namespace

std::string CCharMapper::Encode(const std::string& plain) const {
    return Apply(kEncode, plain);
}

std::string CCharMapper::Decode(const std::string& stored) const {
    return Apply(kDecode, stored);
}

}  // namespace dvr
