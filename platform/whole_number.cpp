/*
 * Parses text strictly as an optional '-' followed by digits with no leading zero, and clamps
 * digits beyond the range of int to INT_MIN or INT_MAX.
 */
#include "platform/whole_number.h"

#include <algorithm>
#include <climits>

namespace platform {

std::optional<int> WholeNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    // Rejects "", a lone "-", "05" and "-0", but lets "0" through.
    if (text.empty() || (text.front() == '0' && (text.size() > 1 || negative))) {
        return std::nullopt;
    }
    long long magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The cap at INT_MAX + 1 stops long text from overflowing: "99999999999" stays at
        // 2147483648, which gives INT_MIN after a '-' and INT_MAX otherwise.
        magnitude = std::min(magnitude * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) {
        return static_cast<int>(-magnitude);
    }
    return static_cast<int>(std::min<long long>(magnitude, INT_MAX));
}

}  // namespace platform
