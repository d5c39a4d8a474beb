// Builds every control of the main window from the layout table onto a skinned dialog: the
// right class, place, pictures, tool tip, text colour and start-up visibility, and no
// behaviour. The main window's look can be checked (and shown) without the recorder behind it.
#pragma once

#include <QWidget>
#include <map>

namespace dvr {

class CSkinDialog;

// The dialog gets the main skin and the window size; controls are keyed by their ids.
std::map<int, QWidget*> BuildMainSkeleton(CSkinDialog& dialog);

}  // namespace dvr
