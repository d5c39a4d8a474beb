// The document of the settings program: it keeps no file of its own, only the rectangle
// tracker with which the user edits the motion area on the form.
#pragma once

#include "settings_app/area_tracker.h"

namespace trendlomark {

class CTrendlomarkDoc {
public:
    AreaTracker& Tracker() { return m_tracker; }
    const AreaTracker& Tracker() const { return m_tracker; }

private:
    AreaTracker m_tracker;
};

}  // namespace trendlomark
