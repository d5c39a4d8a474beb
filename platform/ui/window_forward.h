// Stands in for SetForegroundWindow and the program start without a display: what the programs
// do when a second start asks their window to come forward, and how each picks its platform.
#pragma once

class QWidget;

namespace platform::ui {

// Restores window when minimised, raises and activates it, and then the modal dialog it runs,
// if any, so the user lands where input goes.
void BringForward(QWidget* window);

// Before the application object exists: with no display (no DISPLAY, no WAYLAND_DISPLAY) and
// no platform asked for, the program runs offscreen instead of failing to start.
void UseOffscreenWithoutDisplay();

}  // namespace platform::ui
