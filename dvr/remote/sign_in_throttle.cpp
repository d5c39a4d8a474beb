/*
 * Keeps one record per address for its current burst and blocked-until time, plus two shared
 * stamps: the last failure of any address and the earliest next check. Failed and Checked change
 * this state; the other queries only read it.
 */
#include "dvr/remote/sign_in_throttle.h"

#include <algorithm>
#include <cmath>

namespace dvr {

namespace {
int CeilMs(double seconds) {
    // Rounding up means a positive remaining time never reports 0; for example, 0.0004 s gives 1
    // ms.
    return int(std::ceil(seconds * 1000.0));
}
}  // namespace

int SignInThrottle::WaitMs(const std::string& address, double now) const {
    auto found = addresses_.find(address);
    if (found == addresses_.end() || found->second.blockedUntil <= now) {
        return 0;
    }
    return CeilMs(found->second.blockedUntil - now);
}

bool SignInThrottle::BurstOver(const Record& record, double now) const {
    // A record with no failures, or whose last failure is older than the gap, starts a new burst;
    // with the default 60000 ms, a failure 61 s after the last one resets the count.
    return record.failures == 0 || (now - record.lastFailure) * 1000.0 > timings_.signInBurstGapMs;
}

int SignInThrottle::DelayOf(int failures) const {
    long long delay = timings_.signInDelayMs;
    // Doubling stops once the most is reached, so long bursts cannot overflow; with the defaults,
    // failures 1 to 6 give 1000, 2000, 4000, 8000, 16000 and 32000, and the last is clamped to
    // 30000.
    for (int i = 1; i < failures && delay < timings_.signInDelayMostMs; ++i) {
        delay *= 2;
    }
    // The max keeps the first delay whole when the most is set below it.
    return int(
        std::min<long long>(delay, std::max(timings_.signInDelayMs, timings_.signInDelayMostMs)));
}

SignInThrottle::Failure SignInThrottle::Failed(const std::string& address, double now) {
    // Room is made only before a new address is inserted, so a known address is never evicted by
    // its own failure.
    if (addresses_.find(address) == addresses_.end()) {
        MakeRoom(now);
    }
    Record& record = addresses_[address];
    const bool newBurst = BurstOver(record, now);
    if (newBurst) {
        record.failures = 0;
    }
    ++record.failures;
    const int delay = DelayOf(record.failures);
    record.lastFailure = now;
    record.blockedUntil = now + double(delay) / 1000.0;
    anyFailure_ = true;
    lastFailure_ = now;
    return {delay, record.failures, newBurst};
}

bool SignInThrottle::FailedRecently(const std::string& address, double now) const {
    auto found = addresses_.find(address);
    return found != addresses_.end() && Remembered(found->second, now);
}

bool SignInThrottle::Remembered(const Record& record, double now) const {
    return (now - record.lastFailure) * 1000.0 <= timings_.signInFailureMemoryMs;
}

int SignInThrottle::SpacingWaitMs(double now) const {
    if (!anyCheck_ || nextCheck_ <= now) {
        return 0;
    }
    return CeilMs(nextCheck_ - now);
}

void SignInThrottle::Checked(double now) {
    anyCheck_ = true;
    nextCheck_ = now + double(std::max(0, timings_.signInCheckSpacingMs)) / 1000.0;
}

bool SignInThrottle::InForce(const std::string& address, double now) const {
    // A failure of any address within the burst gap puts every address under the throttle, not
    // only the one that failed.
    if (anyFailure_ && (now - lastFailure_) * 1000.0 <= timings_.signInBurstGapMs) {
        return true;
    }
    auto found = addresses_.find(address);
    return found != addresses_.end() && !BurstOver(found->second, now);
}

int SignInThrottle::NextDelayMs(const std::string& address, double now) const {
    auto found = addresses_.find(address);
    if (found == addresses_.end() || BurstOver(found->second, now)) {
        return DelayOf(1);
    }
    return DelayOf(found->second.failures + 1);
}

// Keeps the table bounded when many addresses fail: the forgotten ones go first, then the oldest.
void SignInThrottle::MakeRoom(double now) {
    if (addresses_.size() < kMostAddresses) {
        return;
    }
    // First drops records that are not blocked, not remembered and not in a burst; if that frees
    // nothing, the loop below evicts by the oldest last failure.
    std::erase_if(addresses_, [&](const auto& entry) {
        return entry.second.blockedUntil <= now && !Remembered(entry.second, now) &&
               BurstOver(entry.second, now);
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
