// The widget side of ShowMessageBox: a modal QMessageBox with the Windows button sets. A program
// with windows installs it once at start-up; the core and the tests never need it.
#pragma once

namespace platform::ui {

void InstallWidgetMessageBoxes();

}  // namespace platform::ui
