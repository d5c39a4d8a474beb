// Slows password guessing per peer address, however many connections the peer opens: after a
// wrong password the address waits a delay that doubles with each further failure (up to a
// most), and no sign-in from it is checked before the delay is over. Failures close together
// form one burst, which the caller logs once. A right password forgets the address's failures.
// Times are seconds on a monotonic clock, handed in by the caller.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "dvr/remote/remote_timings.h"

namespace dvr {

class SignInThrottle {
public:
    static constexpr std::size_t kMostAddresses = 1024;

    explicit SignInThrottle(const RemoteTimings& timings) : timings_(timings) {}

    // Milliseconds before a sign-in from address may be checked (0: now).
    int WaitMs(const std::string& address, double now) const;

    struct Failure {
        int delayMs;    // before the refusal is answered
        int failures;   // of this burst, this one included
        bool newBurst;  // the first of a burst: log it
    };
    Failure Failed(const std::string& address, double now);
    void Succeeded(const std::string& address) { addresses_.erase(address); }
    std::size_t Addresses() const { return addresses_.size(); }

private:
    struct Record {
        int failures = 0;
        double lastFailure = 0;
        double blockedUntil = 0;
    };
    void MakeRoom(double now);

    RemoteTimings timings_;
    std::map<std::string, Record> addresses_;
};

}  // namespace dvr
