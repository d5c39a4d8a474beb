#include "dvr/core/event_list.h"

namespace dvr {

void EventList::Add(const std::string& header, const std::string& text) {
    // More than 12 lines: the oldest event (the two lines from position 12) goes.
    if (lines_.size() > kMaxLines - 2) {
        lines_.erase(lines_.begin() + (kMaxLines - 2), lines_.end());
    }
    lines_.push_front(text);
    lines_.push_front(header);
}

}  // namespace dvr
