#include "dvr/remote/mobile_command_reader.h"

#include "dvr/remote/mobile_protocol.h"

namespace dvr {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The receive begins with three digits that make a command the phone server knows.
bool StartsWithKnownCommand(std::string_view bytes) {
    if (bytes.size() < kMobileCommandLength) {
        return false;
    }
    for (std::size_t i = 0; i < kMobileCommandLength; ++i) {
        if (!IsDigit(bytes[i])) {
            return false;
        }
    }
    return IsMobileCommand(ParseMobileCode(bytes.substr(0, kMobileCommandLength)));
}
}  // namespace

void MobileCommandReader::Feed(std::string_view bytes, double now) {
    if (!partial_.empty() && now - partialSince_ > partialSeconds_) {
        partial_.clear();  // left too long: whatever comes now starts afresh
    }
    if (!partial_.empty() && StartsWithKnownCommand(bytes)) {
        partial_.clear();  // the new receive is a command of its own: what came before was stray
    }
    bool carried = !partial_.empty();  // the part in hand began in an earlier receive
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at++];
        if (!IsDigit(c)) {
            partial_.clear();
            carried = false;
            continue;
        }
        if (partial_.empty()) {
            partialSince_ = now;
        }
        partial_ += c;
        if (partial_.size() < kMobileCommandLength) {
            continue;
        }
        const int code = ParseMobileCode(partial_);
        partial_.clear();
        if (carried && !IsMobileCommand(code)) {
            // Joined into nothing the phone can have meant: the earlier bytes were stray, and
            // this receive is read again from its start.
            carried = false;
            at = 0;
            continue;
        }
        carried = false;
        ready_.push_back(code);
    }
}

std::optional<int> MobileCommandReader::Next() {
    if (ready_.empty()) {
        return std::nullopt;
    }
    const int code = ready_.front();
    ready_.pop_front();
    return code;
}

void MobileCommandReader::Clear() {
    partial_.clear();
    ready_.clear();
}

}  // namespace dvr
