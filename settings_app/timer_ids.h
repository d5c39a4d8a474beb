// Numbers and periods of the settings program's timers.
#pragma once

namespace trendlomark {

enum TimerId : int {
    IDT_PRE_LISTEN = 100,  // one shot: the form's pre-listen ends
};

constexpr int kPreListenMs = 20000;

}  // namespace trendlomark
