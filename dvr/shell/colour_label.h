// A static text with its own text colour. On an ordinary dialog it paints its background in
// the face colour; over a skin (CSkinDialog) the skin shows through it.
#pragma once

#include <QColor>
#include <QLabel>

namespace dvr {

constexpr unsigned kSystemColour = 0xFFFFFFFFu;  // -1: the system's button text colour

class CColorLabel : public QLabel {
    Q_OBJECT
public:
    explicit CColorLabel(QWidget* parent = nullptr);
    explicit CColorLabel(const QString& text, QWidget* parent = nullptr);

    // COLORREF 0xBBGGRR, or kSystemColour; a visible label repaints in the new colour.
    void SetTextColor(unsigned colorRef);
    QColor TextColor() const;
    QColor BackgroundColor() const { return m_background; }

private:
    unsigned m_textColour = kSystemColour;
    QColor m_background;
};

}  // namespace dvr
