// Cuts a phone's bytes into its 3-digit commands, however they arrive: a command split over
// several receives is put together again, and the reader falls back into step by itself. A byte
// that is not a digit (a line feed, a carriage return, noise) ends and drops a partial command
// and is skipped; a partial command left waiting longer than the given time is dropped.
//
// A phone that polls with bare commands faster than that time must not be kept out of step by
// a stray part left over from before, so a part carried over from an earlier receive is trusted
// only while it makes sense: it is dropped when the new receive reads whole into known commands
// on its own but not with the part before it (a receive may end in the start of a known
// command), and when it joins the new bytes into no known command; either way the new receive
// is read from its own start. A command split in the middle with another one behind it ("70",
// "6100") is thus still read as sent.
// Times are seconds on a monotonic clock, handed in by the caller.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace dvr {

class MobileCommandReader {
public:
    explicit MobileCommandReader(double partialSeconds) : partialSeconds_(partialSeconds) {}

    void Feed(std::string_view bytes, double now);
    // The next whole command's number, in the order received.
    std::optional<int> Next();
    std::size_t Ready() const { return ready_.size(); }
    void Clear();

private:
    double partialSeconds_;
    std::string partial_;
    double partialSince_ = 0;
    std::deque<int> ready_;
};

}  // namespace dvr
