/*
 * Gives a widget one text colour from a 0xBBGGRR value, for both label text (WindowText) and
 * editable text (Text).
 */
#include "dvr/shell/ui_colour.h"

#include <QPalette>
#include <QWidget>

namespace dvr {

void SetTextColour(QWidget* widget, unsigned colorRef) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, FromColorRef(colorRef));
    palette.setColor(QPalette::Text, FromColorRef(colorRef));
    widget->setPalette(palette);
}

}  // namespace dvr
