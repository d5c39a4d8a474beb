/*
 * Parses a comma-separated script of per-channel motion windows, "none" entries and stall windows,
 * for channels 1 to 4. It then answers, for a time in seconds, whether a channel moves or stalls
 * and how many seconds it has moved so far. Parse checks each entry, then sorts and merges each
 * channel's windows, which Moves and MovingSeconds rely on. SyntheticMotionScriptFromEnvironment
 * reads NORVI_SYNTHETIC_MOTION and falls back to an empty script, under which every channel always
 * moves and none stalls.
 */
#include "platform/synthetic_motion_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace platform {

namespace {

constexpr int kChannels = 4;
constexpr char kMotionVariable[] = "NORVI_SYNTHETIC_MOTION";

// Only blanks and tabs are trimmed, and an all-blank text gives an empty view.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<int> ParseChannel(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Only 1 to 4 pass, and any leftover character fails through ptr != end, as in "2x". "+2"
    // fails too, since from_chars takes no plus sign.
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > kChannels) {
        return std::nullopt;
    }
    return value;
}

// A plain non-negative decimal number of seconds: no sign, no exponent, no "inf" or "nan".
std::optional<double> ParseSeconds(std::string_view text) {
    // The character check keeps out signs, exponents and words before from_chars runs. "." alone
    // or "1.2.3" still fail below, by an error or by leftover text.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Always returns false, so a parse step can end with return Fail(...); the message reads
// "<entry>": reason.
bool Fail(std::string* error, std::string_view entry, const std::string& reason) {
    if (error) {
        // Appended: GCC 12 misreads "literal" + string as an overlapping copy at -O2.
        error->assign(1, '"');
        error->append(entry);
        error->append("\": ");
        error->append(reason);
    }
    return false;
}

bool EqualsNone(std::string_view text) {
    if (text.size() != 4) {
        return false;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != "none"[i]) {
            return false;
        }
    }
    return true;
}

bool StartsWithStall(std::string_view text) {
    if (text.size() < 5) {
        return false;
    }
    for (size_t i = 0; i < 5; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != "stall"[i]) {
            return false;
        }
    }
    return true;
}

// ":from-to" or ":from-" (no end) after "stall".
bool ParseStall(std::string_view entry, std::string_view rest, std::vector<MotionWindow>& stalls,
                std::string* error) {
    // rest is what follows "stall", already trimmed, e.g. ":5-" for "1:stall:5-".
    if (rest.empty() || rest.front() != ':') {
        return Fail(error, entry, "expected channel:stall:from-to");
    }
    const std::string_view span = Trim(rest.substr(1));
    const auto dash = span.find('-');
    if (dash == std::string_view::npos) {
        return Fail(error, entry, "expected channel:stall:from-to");
    }
    const auto from = ParseSeconds(Trim(span.substr(0, dash)));
    const std::string_view toText = Trim(span.substr(dash + 1));
    // An empty end time makes the stall last for ever, as INFINITY.
    const auto to = toText.empty() ? std::optional<double>(INFINITY) : ParseSeconds(toText);
    if (!from || !to) {
        return Fail(error, entry, "the times must be plain non-negative seconds");
    }
    if (*from >= *to) {
        return Fail(error, entry, "the stall must end after it starts");
    }
    stalls.push_back({*from, *to});
    return true;
}

}  // namespace

std::optional<SyntheticMotionScript> SyntheticMotionScript::Parse(std::string_view text,
                                                                  std::string* error) {
    SyntheticMotionScript script;
    std::map<int, bool> saidNone;
    if (Trim(text).empty()) {
        return script;
    }
    auto parseEntry = [&](std::string_view entry) -> bool {
        entry = Trim(entry);
        if (entry.empty()) {
            return Fail(error, entry, "empty entry");
        }
        const auto colon = entry.find(':');
        if (colon == std::string_view::npos) {
            return Fail(error, entry, "expected channel:from-to or channel:none");
        }
        const auto channel = ParseChannel(Trim(entry.substr(0, colon)));
        if (!channel) {
            return Fail(error, entry, "the channel must be 1 to 4");
        }
        const std::string_view when = Trim(entry.substr(colon + 1));
        // Stall is tested before none and windows. A stall entry leaves the channel's windows
        // untouched, so it does not limit when the channel moves.
        if (StartsWithStall(when)) {
            return ParseStall(entry, Trim(when.substr(5)), script.stalls_[*channel], error);
        }
        // operator[] creates an empty window list for the channel here, even for "none". That
        // empty list is what makes Moves false and MovingSeconds zero for a "none" channel.
        auto& windows = script.windows_[*channel];
        if (EqualsNone(when)) {
            // None and windows on one channel are refused in either order: a window before none is
            // caught here, and one after it by saidNone.
            if (!windows.empty()) {
                return Fail(error, entry, "the channel also has a window");
            }
            saidNone[*channel] = true;
            return true;
        }
        if (saidNone[*channel]) {
            return Fail(error, entry, "the channel was also given none");
        }
        const auto dash = when.find('-');
        if (dash == std::string_view::npos) {
            return Fail(error, entry, "expected from-to in seconds or none");
        }
        const auto from = ParseSeconds(Trim(when.substr(0, dash)));
        const auto to = ParseSeconds(Trim(when.substr(dash + 1)));
        if (!from || !to) {
            return Fail(error, entry, "the times must be plain non-negative seconds");
        }
        if (*from >= *to) {
            return Fail(error, entry, "the window must end after it starts");
        }
        windows.push_back({*from, *to});
        return true;
    };
    size_t begin = 0;
    while (true) {
        // Each comma ends an entry, so a trailing or doubled comma gives an empty entry and the
        // whole parse fails, leaving no partial script.
        const auto comma = text.find(',', begin);
        const auto entry =
            text.substr(begin, comma == std::string_view::npos ? text.npos : comma - begin);
        if (!parseEntry(entry)) {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        begin = comma + 1;
    }
    // Overlapping windows merge, so moving time is never counted twice.
    for (auto& [channel, windows] : script.windows_) {
        std::sort(windows.begin(), windows.end(),
                  [](const MotionWindow& a, const MotionWindow& b) { return a.from < b.from; });
        std::vector<MotionWindow> merged;
        for (const auto& window : windows) {
            // Windows that overlap or touch join, so "1:0-10,1:5-20,1:20-25,1:30-40" becomes
            // [0,25) and [30,40).
            if (!merged.empty() && window.from <= merged.back().to) {
                merged.back().to = std::max(merged.back().to, window.to);
            } else {
                merged.push_back(window);
            }
        }
        windows = std::move(merged);
    }
    return script;
}

bool SyntheticMotionScript::Moves(int channel, double seconds) const {
    const auto it = windows_.find(channel);
    if (it == windows_.end()) {
        // A channel the script never names, or names only with a stall, always moves.
        return true;
    }
    return std::any_of(it->second.begin(), it->second.end(), [seconds](const MotionWindow& w) {
        // Windows are half-open: with [0,10), second 10 does not move.
        return seconds >= w.from && seconds < w.to;
    });
}

bool SyntheticMotionScript::Stalls(int channel, double seconds) const {
    const auto it = stalls_.find(channel);
    if (it == stalls_.end()) {
        return false;
    }
    return std::any_of(it->second.begin(), it->second.end(), [seconds](const MotionWindow& w) {
        return seconds >= w.from && seconds < w.to;
    });
}

double SyntheticMotionScript::MovingSeconds(int channel, double seconds) const {
    const auto it = windows_.find(channel);
    if (it == windows_.end()) {
        // With no windows, all time since zero counts as moving, and a negative time counts as
        // none.
        return std::max(seconds, 0.0);
    }
    double moving = 0;
    for (const auto& window : it->second) {
        // Each window adds the part of it before seconds: with [0,20) and [30,40), second 35 gives
        // 20 + 5 = 25. The merge keeps this sum from counting any second twice.
        if (seconds > window.from) {
            moving += std::min(seconds, window.to) - window.from;
        }
    }
    return moving;
}

SyntheticMotionScript SyntheticMotionScriptFromEnvironment() {
    const char* text = std::getenv(kMotionVariable);
    if (!text) {
        return {};
    }
    std::string error;
    auto script = SyntheticMotionScript::Parse(text, &error);
    // An invalid script is reported on standard error and replaced by the default, so the program
    // goes on.
    if (!script) {
        std::cerr << kMotionVariable << " is not used: " << error << '\n';
        return {};
    }
    return *script;
}

}  // namespace platform
