/*
 * The player's buttons and panel background are painted with QPainter rather than loaded.
 * DrawButtonStrip draws one button three times side by side (normal, pressed, hover). Each face is
 * a gradient rounded box with a glyph from DrawGlyph. DrawPanelBackground fills a gradient, frames
 * each panel in a dark margin and lays light gradient strips under the given rectangles.
 */
#include "dvr/playback/ui/playback_skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace dvr {

namespace {

void DrawGlyph(QPainter& painter, const QRectF& box, ButtonGlyph glyph, const QString& text,
               const QColor& ink) {
    const QPointF c = box.center();
    // s is 0.28 of the shorter side, so a glyph fits any box shape. With a 40x30 box, s is 8.4 and
    // the play triangle spans about 15 px across and 17 px down.
    const qreal s = std::min(box.width(), box.height()) * 0.28;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    QPainterPath path;
    switch (glyph) {
        case ButtonGlyph::Play:
            path.moveTo(c.x() - s * 0.8, c.y() - s);
            path.lineTo(c.x() + s, c.y());
            path.lineTo(c.x() - s * 0.8, c.y() + s);
            path.closeSubpath();
            painter.drawPath(path);
            return;
        case ButtonGlyph::Pause:
            painter.drawRect(QRectF(c.x() - s * 0.8, c.y() - s, s * 0.55, 2 * s));
            painter.drawRect(QRectF(c.x() + s * 0.25, c.y() - s, s * 0.55, 2 * s));
            return;
        case ButtonGlyph::Stop:
            painter.drawRect(QRectF(c.x() - s * 0.8, c.y() - s * 0.8, s * 1.6, s * 1.6));
            return;
        case ButtonGlyph::Older:
        case ButtonGlyph::Newer: {
            // dir turns the two triangles right for Newer and left for Older; the offsets of half
            // of s set them side by side.
            const qreal dir = glyph == ButtonGlyph::Newer ? 1 : -1;
            for (const qreal offset : {-0.5, 0.5}) {
                QPainterPath arrow;
                const qreal x = c.x() + offset * s;
                arrow.moveTo(x - dir * s * 0.6, c.y() - s * 0.8);
                arrow.lineTo(x + dir * s * 0.6, c.y());
                arrow.lineTo(x - dir * s * 0.6, c.y() + s * 0.8);
                arrow.closeSubpath();
                painter.drawPath(arrow);
            }
            return;
        }
        case ButtonGlyph::Still: {
            const QRectF body(c.x() - s * 1.2, c.y() - s * 0.7, s * 2.4, s * 1.6);
            painter.drawRoundedRect(body, 2, 2);
            painter.drawRect(QRectF(c.x() - s * 0.5, body.top() - s * 0.35, s, s * 0.4));
            // The lens is filled darker over the body so it reads as an opening.
            painter.setBrush(QColor(40, 48, 60));
            painter.drawEllipse(QPointF(c.x(), c.y() + s * 0.1), s * 0.5, s * 0.5);
            return;
        }
        case ButtonGlyph::Calendar: {
            const QRectF page(c.x() - s * 1.1, c.y() - s, s * 2.2, s * 2.1);
            painter.drawRect(page);
            // A light page sits below a band of ink at the top; the 2x3 dots are then drawn in
            // ink.
            painter.setBrush(QColor(235, 235, 235));
            painter.drawRect(page.adjusted(2, s * 0.6, -2, -2));
            painter.setBrush(ink);
            for (int row = 0; row < 2; ++row) {
                for (int col = 0; col < 3; ++col) {
                    painter.drawRect(QRectF(page.left() + 3 + col * s * 0.65,
                                            page.top() + s * 0.85 + row * s * 0.55, 2, 2));
                }
            }
            return;
        }
        case ButtonGlyph::Close: {
            // A cross is two lines, which a fill alone would not show, so it is stroked with a 2
            // px pen.
            QPen pen(ink, 2);
            painter.setPen(pen);
            painter.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
            painter.drawLine(QPointF(c.x() + s, c.y() - s), QPointF(c.x() - s, c.y() + s));
            return;
        }
        case ButtonGlyph::Text:
            // Only Text reaches the label below; every other glyph returns.
            break;
    }
    painter.setPen(ink);
    QFont font = painter.font();
    font.setBold(true);
    // The label is 42% of the box height, never under 9 px: a 30 px box gives 12 px.
    font.setPixelSize(std::max(9, int(box.height() * 0.42)));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace

QPixmap DrawButtonStrip(QSize frame, ButtonGlyph glyph, const QString& text) {
    // Three frames wide; a caller picks a look by its frame's offset.
    QPixmap strip(frame.width() * 3, frame.height());
    // Transparent, so what is beneath shows past the rounded corners.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    // Normal, pressed, hover.
    const QColor tops[3] = {QColor(96, 110, 132), QColor(48, 58, 74), QColor(128, 146, 176)};
    const QColor bottoms[3] = {QColor(52, 62, 80), QColor(80, 94, 116), QColor(70, 84, 108)};
    const QColor inks[3] = {QColor(236, 240, 246), QColor(200, 214, 236), QColor(255, 255, 255)};
    for (int look = 0; look < 3; ++look) {
        // The half-pixel offset puts the 1 px outline on pixel centres, so its edges stay sharp.
        const QRectF box(look * frame.width() + 0.5, 0.5, frame.width() - 1, frame.height() - 1);
        QLinearGradient face(box.topLeft(), box.bottomLeft());
        face.setColorAt(0, tops[look]);
        face.setColorAt(1, bottoms[look]);
        painter.setPen(QPen(QColor(24, 28, 36), 1));
        painter.setBrush(face);
        painter.drawRoundedRect(box, 4, 4);
        // The pressed look moves the glyph one pixel down and right.
        const QRectF inner = look == 1 ? box.translated(1, 1) : box;
        DrawGlyph(painter, inner, glyph, text, inks[look]);
    }
    return strip;
}

QPixmap DrawPanelBackground(QSize size, const std::vector<QRect>& panels,
                            const std::vector<QRect>& lightStrips) {
    QPixmap background(size);
    QPainter painter(&background);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(58, 66, 82));
    fill.setColorAt(1, QColor(30, 34, 44));
    painter.fillRect(background.rect(), fill);
    for (const QRect& panel : panels) {
        // The outline uses a +2 right and bottom edge because drawRect with a QRect covers one
        // pixel more than its width, so it meets the +3 margin fill.
        painter.fillRect(panel.adjusted(-3, -3, 3, 3), QColor(20, 23, 30));
        painter.setPen(QColor(92, 102, 122));
        painter.drawRect(panel.adjusted(-3, -3, 2, 2));
    }
    for (const QRect& strip : lightStrips) {
        QLinearGradient light(strip.topLeft(), strip.bottomLeft());
        light.setColorAt(0, QColor(236, 238, 242));
        light.setColorAt(1, QColor(208, 212, 220));
        // Each strip is painted 2 px wider on either side and 1 px taller at top and bottom than
        // its rectangle.
        painter.fillRect(strip.adjusted(-2, -1, 2, 1), light);
    }
    return background;
}

}  // namespace dvr
