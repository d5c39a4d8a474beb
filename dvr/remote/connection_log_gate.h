// Keeps a flood of connections from filling the day log: within each window (a minute) the
// connection lines of one peer address are logged up to a number, and those of all addresses
// together up to a larger one. Past either, lines are left out until the window is over; the
// first line left out of a window is answered with one notice instead. Times are seconds on a
// monotonic clock, handed in by the caller.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "dvr/remote/remote_timings.h"

namespace dvr {

class ConnectionLogGate {
public:
    static constexpr std::size_t kMostAddresses = 1024;

    enum class Verdict {
        kLog,     // log the line
        kNotice,  // leave the line out; log that lines are being left out
        kSkip,    // leave the line out
    };

    explicit ConnectionLogGate(const RemoteTimings& timings) : timings_(timings) {}

    Verdict Pass(const std::string& address, double now);

    // Writes the line, the notice or nothing, as Pass decides.
    template <typename LogLine, typename LogNotice>
    void Log(const std::string& address, double now, LogLine logLine, LogNotice logNotice) {
        const Verdict verdict = Pass(address, now);
        if (verdict == Verdict::kLog) {
            logLine();
        } else if (verdict == Verdict::kNotice) {
            logNotice();
        }
    }
    std::size_t Addresses() const { return addresses_.size(); }

private:
    struct Window {
        double start = 0;
        int lines = 0;
        bool noticed = false;
    };
    bool Expired(const Window& window, double now) const;
    // Starts a new window when the last one is over; true when a line may go in it.
    bool Admit(Window& window, int most, double now) const;
    Window* AddressWindow(const std::string& address, double now);

    RemoteTimings timings_;
    std::map<std::string, Window> addresses_;
    Window all_;
};

}  // namespace dvr
