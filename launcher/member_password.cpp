/*
 * Turns a typed password into the upper-case hex MD5 digest that the member table stores, after
 * trimming blank and control bytes from both ends.
 */
#include "launcher/member_password.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace lumvik {

namespace {
bool IsBlank(char c) {
    // The unsigned comparison keeps UTF-8 bytes above 0x7F counted as text, not as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}
}  // namespace

std::string TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

std::string MemberPasswordDigest(std::string_view typedPassword) {
    const std::string password = TrimBlanks(typedPassword);
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(password.data(), static_cast<qsizetype>(password.size())),
        QCryptographicHash::Md5);
    // The 16 digest bytes become 32 hex digits.
    return digest.toHex().toUpper().toStdString();
}

}  // namespace lumvik
