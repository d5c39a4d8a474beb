#include "dvr/remote/mobile_command_reader.h"

#include "dvr/remote/mobile_protocol.h"

namespace dvr {

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Some known command starts with these one or two digits.
bool StartsAKnownCommand(std::string_view digits) {
    int first = ParseMobileCode(digits);
    int last = first;
    for (std::size_t i = digits.size(); i < kMobileCommandLength; ++i) {
        first *= 10;
        last = last * 10 + 9;
    }
    for (int code = first; code <= last; ++code) {
        if (IsMobileCommand(code)) {
            return true;
        }
    }
    return false;
}

// Every run of digits in bytes cuts into whole known commands (the bytes between runs being
// line ends or noise), but for a last run that ends the bytes: it may end in the start of a
// known command, the rest of which comes with a later receive.
bool ParsesWhole(std::string_view bytes) {
    std::size_t run = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && IsDigit(bytes[i])) {
            ++run;
            continue;
        }
        const std::size_t rest = run % kMobileCommandLength;
        if (rest != 0 && (i < bytes.size() || !StartsAKnownCommand(bytes.substr(i - rest)))) {
            return false;
        }
        for (std::size_t at = i - run; at + kMobileCommandLength <= i; at += kMobileCommandLength) {
            if (!IsMobileCommand(ParseMobileCode(bytes.substr(at, kMobileCommandLength)))) {
                return false;
            }
        }
        run = 0;
    }
    return true;
}
}  // namespace

void MobileCommandReader::Feed(std::string_view bytes, double now) {
    if (!partial_.empty() && now - partialSince_ > partialSeconds_) {
        partial_.clear();  // left too long: whatever comes now starts afresh
    }
    // The new receive reads whole on its own and would not with the part before it: that part
    // was stray. When both read whole, the part is taken for the front of a split command.
    if (!partial_.empty() && ParsesWhole(bytes) && !ParsesWhole(partial_ + std::string(bytes))) {
        partial_.clear();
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
