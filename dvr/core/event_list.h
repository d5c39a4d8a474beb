// The on-screen event list: two lines per event (header above text), newest at the top, at
// most seven events. Kept as plain lines so the list widget only mirrors it.
#pragma once

#include <deque>
#include <string>

namespace dvr {

class EventList {
public:
    static constexpr std::size_t kMaxLines = 14;

    void Add(const std::string& header, const std::string& text);
    const std::deque<std::string>& Lines() const { return lines_; }

private:
    std::deque<std::string> lines_;
};

}  // namespace dvr
