/*
 * A QLabel that fills its background with the palette's button colour and draws its text in a
 * COLORREF colour, or in the palette's button text colour for kSystemColour. Both the constructors
 * and SetTextColor write that colour into the label's own palette as WindowText.
 */
#include "dvr/shell/colour_label.h"

#include <QApplication>
#include <QPalette>

#include "dvr/shell/ui_colour.h"

namespace dvr {

CColorLabel::CColorLabel(QWidget* parent) : CColorLabel(QString(), parent) {}

CColorLabel::CColorLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    m_background = QApplication::palette().color(QPalette::Button);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_background);
    palette.setColor(QPalette::WindowText, TextColor());
    setPalette(palette);
    // Without auto-fill the Window colour set above would not be painted behind the text.
    setAutoFillBackground(true);
}

QColor CColorLabel::TextColor() const {
    if (m_textColour == kSystemColour) {
        return QApplication::palette().color(QPalette::ButtonText);
    }
    return FromColorRef(m_textColour);
}

void CColorLabel::SetTextColor(unsigned colorRef) {
    m_textColour = colorRef;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, TextColor());
    // Qt composes a transparent label over the skin itself, so repainting at once is safe.
    setPalette(palette);
}

}  // namespace dvr
