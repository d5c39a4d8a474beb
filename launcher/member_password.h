// The member's password as the added service's member table keeps it: the MD5 digest of the
// password's UTF-8 bytes, blanks at either end left out, written as 32 upper-case hexadecimal
// digits in digest order.
#pragma once

#include <string>
#include <string_view>

namespace lumvik {

// text without the blanks and control characters (bytes up to 0x20) at its ends.
std::string TrimBlanks(std::string_view text);

// The digest of the typed password (UTF-8), trimmed first.
std::string MemberPasswordDigest(std::string_view typedPassword);

}  // namespace lumvik
