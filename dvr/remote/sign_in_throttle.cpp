#include "dvr/remote/sign_in_throttle.h"

#include <algorithm>
#include <cmath>

namespace dvr {

int SignInThrottle::WaitMs(const std::string& address, double now) const {
    auto found = addresses_.find(address);
    if (found == addresses_.end() || found->second.blockedUntil <= now) {
        return 0;
    }
    return int(std::ceil((found->second.blockedUntil - now) * 1000.0));
}

SignInThrottle::Failure SignInThrottle::Failed(const std::string& address, double now) {
    if (addresses_.find(address) == addresses_.end()) {
        MakeRoom(now);
    }
    Record& record = addresses_[address];
    const bool newBurst =
        record.failures == 0 || (now - record.lastFailure) * 1000.0 > timings_.signInBurstGapMs;
    if (newBurst) {
        record.failures = 0;
    }
    ++record.failures;
    long long delay = timings_.signInDelayMs;
    for (int i = 1; i < record.failures && delay < timings_.signInDelayMostMs; ++i) {
        delay *= 2;
    }
    delay =
        std::min<long long>(delay, std::max(timings_.signInDelayMs, timings_.signInDelayMostMs));
    record.lastFailure = now;
    record.blockedUntil = now + double(delay) / 1000.0;
    return {int(delay), record.failures, newBurst};
}

// Keeps the table bounded when many addresses fail: the quiet ones go first, then the oldest.
void SignInThrottle::MakeRoom(double now) {
    if (addresses_.size() < kMostAddresses) {
        return;
    }
    std::erase_if(addresses_, [&](const auto& entry) {
        return entry.second.blockedUntil <= now &&
               (now - entry.second.lastFailure) * 1000.0 > timings_.signInBurstGapMs;
    });
    while (addresses_.size() >= kMostAddresses) {
        auto oldest = std::min_element(addresses_.begin(), addresses_.end(),
                                       [](const auto& a, const auto& b) {
                                           return a.second.lastFailure < b.second.lastFailure;
                                       });
        addresses_.erase(oldest);
    }
}

}  // namespace dvr
