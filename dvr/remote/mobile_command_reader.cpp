#include "dvr/remote/mobile_command_reader.h"

#include "dvr/remote/mobile_protocol.h"

namespace dvr {

void MobileCommandReader::Feed(std::string_view bytes, double now) {
    if (!partial_.empty() && now - partialSince_ > partialSeconds_) {
        partial_.clear();  // left too long: whatever comes now starts afresh
    }
    for (const char c : bytes) {
        if (c < '0' || c > '9') {
            partial_.clear();
            continue;
        }
        if (partial_.empty()) {
            partialSince_ = now;
        }
        partial_ += c;
        if (partial_.size() == kMobileCommandLength) {
            ready_.push_back(ParseMobileCode(partial_));
            partial_.clear();
        }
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
