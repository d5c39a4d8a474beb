// The font that prints Korean and Japanese so that the printed text copies and searches as it
// was written. A PDF tells each glyph's character by the font's lowest code point for that glyph
// (Qt's PDF writer does so), and many CJK fonts draw a Han character and its Kangxi radical
// (生 U+751F, ⽣ U+2F63) with one glyph: such text reads back as radicals. Letters drawn by a
// fallback font for a missing one read back the same way.
#pragma once

#include <QFont>
#include <QString>

namespace dvr {

// chosen itself when it draws every character of text (or text has no CJK letter); else the
// first installed font that draws them all and reads them back as written, in chosen's size
// and weight; chosen again when there is none.
QFont CjkPrintFont(const QFont& chosen, const QString& text);

}  // namespace dvr
