// The font the programs' windows are drawn in. Fontconfig's sans font for the user's language
// can be one installed only for printing: with fonts-vlgothic, "VL Gothic" comes first for
// Japanese, and its Latin letters are all one width. The windows keep the desktop's usual,
// proportional font then; what prints is chosen by the printing alone.
#pragma once

#include <QFont>
#include <QString>

#include "platform/strings.h"

namespace platform::ui {

// Whether the font's Latin letters all take one width ("i" as wide as "W").
bool HasFixedWidthLatin(const QFont& font);

// current when its Latin letters differ in width; else current in the first of fontconfig's
// sans fonts for language that writes it with Latin letters of different widths (current
// again when there is none).
QFont InterfaceFont(const QFont& current, Language language);

// Sets the application's font to InterfaceFont of it, once, right after the application; the
// faces the windows name themselves ("Arial", "Verdana"), where they are missing and fontconfig
// would stand the same fixed-width font for them, are drawn in the interface font too.
void UseInterfaceFont(Language language);

}  // namespace platform::ui
