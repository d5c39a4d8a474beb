// A whole number as our programs write one with "%d": decimal digits with no leading zero, after
// a '-' for a number below zero. "", "abc", "7x", "0x5", "1.5", "+5", "05", "-0" and " 7" are
// none, so a value a user or a damaged file left is never read as a number near it. Digits beyond
// int's range give INT_MAX or INT_MIN: still a whole number, one no bound allows.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

std::optional<int> WholeNumber(std::string_view text);

}  // namespace platform
