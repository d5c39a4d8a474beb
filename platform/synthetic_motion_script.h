// When the objects of the synthetic cameras move, from text such as "1:5-10,2:none": channel 1's
// object moves from 5 s to 10 s after its camera starts and stands still otherwise, channel 2's
// never moves, and a channel not listed moves all the time. Tests use it to start and stop motion.
// An entry "3:stall:4-9" makes camera 3 deliver no frame from 4 s to 9 s ("3:stall:4-": from
// 4 s on for good), as a camera that hangs; stalls do not change when the object moves.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Seconds after the camera starts; the object moves from `from` up to (not at) `to`.
struct MotionWindow {
    double from = 0;
    double to = 0;
};

class SyntheticMotionScript {
public:
    // An empty script: every channel moves all the time.
    SyntheticMotionScript() = default;

    // Entries "channel:from-to" or "channel:none" separated by commas; a channel may have several
    // windows. Empty text is an empty script. Anything else is refused with the reason in *error.
    static std::optional<SyntheticMotionScript> Parse(std::string_view text, std::string* error);

    bool Lists(int channel) const { return windows_.count(channel) != 0; }
    bool Moves(int channel, double seconds) const;
    // The camera delivers no frame at this time.
    bool Stalls(int channel, double seconds) const;
    // How long the object has been moving by `seconds`. The object's place depends on this alone,
    // so a still object stays exactly where it stopped and goes on from there.
    double MovingSeconds(int channel, double seconds) const;

private:
    // Sorted, without overlaps; an empty list means the channel never moves.
    std::map<int, std::vector<MotionWindow>> windows_;
    std::map<int, std::vector<MotionWindow>> stalls_;  // "to" may be infinite
};

// NORVI_SYNTHETIC_MOTION, or an empty script when it is unset or bad (the reason goes to stderr).
SyntheticMotionScript SyntheticMotionScriptFromEnvironment();

}  // namespace platform
