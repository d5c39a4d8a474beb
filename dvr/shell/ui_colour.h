// Windows colours are 0xBBGGRR (COLORREF); these helpers turn them into Qt colours.
#pragma once

#include <QColor>

class QWidget;

namespace dvr {

inline QColor FromColorRef(unsigned colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void SetTextColour(QWidget* widget, unsigned colorRef);

}  // namespace dvr
