/*
 * Decides for each connection line whether to log it, log one notice or skip it. Lines are counted
 * in a window per address and in one common window. A window restarts once its time is over. A
 * line is counted in both windows only when both have room.
 */
#include "dvr/remote/connection_log_gate.h"

#include <algorithm>

namespace dvr {

bool ConnectionLogGate::Expired(const Window& window, double now) const {
    // A clock that reads earlier than the start also ends the window, so a bad start cannot keep
    // it open.
    return (now - window.start) * 1000.0 >= timings_.connectionLogWindowMs || now < window.start;
}

bool ConnectionLogGate::Admit(Window& window, int most, double now) const {
    if (window.lines == 0 || Expired(window, now)) {
        window = Window{now, 0, false};
    }
    return window.lines < most;
}

ConnectionLogGate::Window* ConnectionLogGate::AddressWindow(const std::string& address,
                                                            double now) {
    auto found = addresses_.find(address);
    if (found != addresses_.end()) {
        return &found->second;
    }
    // At the limit, windows that are already over are dropped first. If the map is still full, the
    // line is held only by the common window.
    if (addresses_.size() >= kMostAddresses) {
        std::erase_if(addresses_, [&](const auto& entry) { return Expired(entry.second, now); });
    }
    if (addresses_.size() >= kMostAddresses) {
        return nullptr;  // many addresses at once: only the common window holds them
    }
    return &addresses_[address];
}

ConnectionLogGate::Verdict ConnectionLogGate::Pass(const std::string& address, double now) {
    Window* own = AddressWindow(address, now);
    const bool ownRoom =
        own == nullptr || Admit(*own, std::max(1, timings_.connectionLinesPerAddress), now);
    const bool allRoom = Admit(all_, std::max(1, timings_.connectionLinesInAll), now);
    if (ownRoom && allRoom) {
        if (own != nullptr) {
            ++own->lines;
        }
        ++all_.lines;
        return Verdict::kLog;
    }
    // One notice per window that fills: the address's own, or the common one.
    Window& full = !allRoom ? all_ : *own;
    if (full.noticed) {
        return Verdict::kSkip;
    }
    full.noticed = true;
    return Verdict::kNotice;
}

}  // namespace dvr
