// Numbers of the main window's timers.
#pragma once

namespace dvr {

enum TimerId : int {
    IDT_CLOCK = 200,
};

constexpr int kClockPeriodMs = 990;

}  // namespace dvr
