// Slows password guessing per peer host (see PeerHost), however many connections it opens: after a
// wrong password the address waits a delay that doubles with each further failure (up to a
// most), and no sign-in from it is checked before the delay is over. Failures close together
// form one burst, which the caller logs once. A right password forgets the address's failures.
// An address that failed within the failure memory counts as one that has failed: the caller
// puts the sign-ins of addresses that have not ahead of theirs.
//
// Across addresses: sign-ins are checked one at a time, at most one per spacing, whatever the
// address, so many addresses guess no faster together than one does. While failures are
// recent the throttle is in force: a right password is then answered after the wait a wrong
// one would get, so an early hang-up tells nothing.
// Times are seconds on a monotonic clock, handed in by the caller.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "dvr/remote/remote_timings.h"

namespace dvr {

class SignInThrottle {
public:
    static constexpr std::size_t kMostAddresses = 4096;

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
    // True when address has a failure within the failure memory.
    bool FailedRecently(const std::string& address, double now) const;
    std::size_t Addresses() const { return addresses_.size(); }

    // Milliseconds before the next sign-in of any address may be checked (0: now).
    int SpacingWaitMs(double now) const;
    // A sign-in was checked now: the next one waits the spacing.
    void Checked(double now);
    // True while a failure of any address is recent, or this address has a burst under way.
    bool InForce(const std::string& address, double now) const;
    // The delay a failure from address would get now (what a right password waits while the
    // throttle is in force).
    int NextDelayMs(const std::string& address, double now) const;

private:
    struct Record {
        int failures = 0;
        double lastFailure = 0;
        double blockedUntil = 0;
    };
    void MakeRoom(double now);
    bool BurstOver(const Record& record, double now) const;
    bool Remembered(const Record& record, double now) const;
    // The delay of the burst's nth failure.
    int DelayOf(int failures) const;

    RemoteTimings timings_;
    std::map<std::string, Record> addresses_;
    bool anyFailure_ = false;
    double lastFailure_ = 0;  // of any address
    bool anyCheck_ = false;
    double nextCheck_ = 0;
};

}  // namespace dvr
