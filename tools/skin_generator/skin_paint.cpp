/*
 * Paints the skin's shared pieces onto a QPainter: blank images, the DejaVu font, shadowed text,
 * raised plates, sunken wells, small glyphs and whole button frames. ButtonFace builds on the
 * others: it paints its own plate, then places a glyph and a label through DrawGlyph and
 * ShadowText, and DrawGlyph in turn relies on the private Dot and BellPath helpers. Each public
 * drawing helper saves and restores the painter, so the caller's pen, brush, font and hints
 * survive the call. Dot and BellPath change pen and brush themselves and rely on the save made in
 * DrawGlyph.
 */
#include "tools/skin_generator/skin_paint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace skin {

// Opaque images use RGB32 filled black, the others ARGB32 filled transparent; the fill matters
// because a new QImage's pixels are not initialised.
QImage NewImage(int width, int height, bool opaque) {
    QImage image(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(opaque ? QColor(Qt::black) : QColor(Qt::transparent));
    return image;
}

// The size is set in pixels, so text measures the same whatever the device resolution; the header
// makes bold the default.
QFont Font(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void ShadowText(QPainter& p, const QRectF& rect, const QString& text, const QColor& colour,
                const QFont& font, int flags) {
    p.save();
    p.setFont(font);
    // The shadow goes first, one pixel lower in 170-alpha black, so the coloured text covers it
    // except along its lower edge.
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(rect.translated(0, 1), flags, text);
    p.setPen(colour);
    p.drawText(rect, flags, text);
    p.restore();
}

void Plate(QPainter& p, const QRectF& rect, const QColor& top, const QColor& bottom,
           const QColor& edge, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside rect.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(inner, radius, radius);
    // A faint light line under the top edge gives the plate its lift.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    // The light line starts and ends radius pixels in from the sides so it does not run into the
    // rounded corners.
    p.drawLine(QPointF(inner.left() + radius, inner.top() + 1),
               QPointF(inner.right() - radius, inner.top() + 1));
    p.restore();
}

void Well(QPainter& p, const QRect& rect, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The recess grows 1.5 px beyond rect on every side, so it surrounds whatever is later drawn
    // at rect.
    const QRectF outer = QRectF(rect).adjusted(-1.5, -1.5, 1.5, 1.5);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.setBrush(Qt::NoBrush);
    // A faint light outline one pixel lower goes first and the dark well is drawn over it, so only
    // a light line along the bottom edge remains visible.
    p.drawRoundedRect(outer.adjusted(0, 1, 0, 1), radius + 1, radius + 1);
    p.setPen(QPen(colour::kShadow, 1));
    p.setBrush(colour::kWell);
    p.drawRoundedRect(outer, radius + 1, radius + 1);
    p.restore();
}

namespace {

// Draws a lit ball: an optional halo of 2.2 times the radius fading from alpha 110 to transparent,
// then a body whose gradient centre is shifted up and left for the highlight, with a much darker
// outline.
void Dot(QPainter& p, const QPointF& centre, qreal radius, const QColor& colour, bool glow) {
    if (glow) {
        QRadialGradient halo(centre, radius * 2.2);
        QColor outer = colour;
        outer.setAlpha(0);
        QColor inner = colour;
        inner.setAlpha(110);
        halo.setColorAt(0, inner);
        halo.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, radius * 2.2, radius * 2.2);
    }
    QRadialGradient body(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    body.setColorAt(0, colour.lighter(160));
    body.setColorAt(0.5, colour);
    body.setColorAt(1, colour.darker(170));
    p.setPen(QPen(colour.darker(250), 0.8));
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
}

// Fills a bell built from fractions of b: the rim flares out at 78% of the height, the sides rise
// at 25% and 75% of the width to a dome near 12%, with a clapper disc at 86% and a small knob on
// top.
void BellPath(QPainter& p, const QRectF& b, const QColor& colour) {
    QPainterPath bell;
    const qreal cx = b.center().x();
    bell.moveTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.78);
    bell.quadTo(b.left() + b.width() * 0.25, b.top() + b.height() * 0.62,
                b.left() + b.width() * 0.25, b.top() + b.height() * 0.42);
    bell.cubicTo(b.left() + b.width() * 0.25, b.top() + b.height() * 0.12,
                 b.right() - b.width() * 0.25, b.top() + b.height() * 0.12,
                 b.right() - b.width() * 0.25, b.top() + b.height() * 0.42);
    bell.quadTo(b.right() - b.width() * 0.25, b.top() + b.height() * 0.62,
                b.right() - b.width() * 0.12, b.top() + b.height() * 0.78);
    bell.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(bell);
    p.drawEllipse(QPointF(cx, b.top() + b.height() * 0.86), b.width() * 0.1, b.width() * 0.1);
    p.drawEllipse(QPointF(cx, b.top() + b.height() * 0.12), b.width() * 0.07, b.width() * 0.07);
}

}  // namespace

// Centres the glyph in box and scales it to the box's smaller side s; the stroke is s/8 but at
// least 1.4, so s 8 gives 1.4 and s 16 gives 2. Glyph::None draws nothing.
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const qreal s = std::min(box.width(), box.height());
    QPen pen(colour, std::max<qreal>(1.4, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
        case Glyph::None:
            break;
        case Glyph::RecordDot:
            Dot(p, c, s * 0.32, colour::kRed, false);
            break;
        case Glyph::GreenDot:
            Dot(p, c, s * 0.32, colour::kGreen, false);
            break;
        case Glyph::GreyDot:
            Dot(p, c, s * 0.32, QColor(0x6a, 0x75, 0x82), false);
            break;
        case Glyph::Power: {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QRectF ring(c.x() - s * 0.36, c.y() - s * 0.32, s * 0.72, s * 0.72);
            // Qt measures arcs in sixteenths of a degree; starting at 60 degrees and sweeping 300
            // clockwise leaves a 60 degree gap centred on 90, where the stem crosses.
            p.drawArc(ring, 60 * 16, -300 * 16);  // open at the top
            p.drawLine(QPointF(c.x(), c.y() - s * 0.46), QPointF(c.x(), c.y() + 0.02 * s));
            break;
        }
        case Glyph::Tray: {
            p.setPen(pen);
            // A downward arrow, a shaft and two barbs meeting at its tip, above a base line.
            p.drawLine(QPointF(c.x(), c.y() - s * 0.42), QPointF(c.x(), c.y() + s * 0.08));
            p.drawLine(QPointF(c.x() - s * 0.2, c.y() - s * 0.12),
                       QPointF(c.x(), c.y() + s * 0.08));
            p.drawLine(QPointF(c.x() + s * 0.2, c.y() - s * 0.12),
                       QPointF(c.x(), c.y() + s * 0.08));
            p.drawLine(QPointF(c.x() - s * 0.42, c.y() + s * 0.36),
                       QPointF(c.x() + s * 0.42, c.y() + s * 0.36));
            break;
        }
        case Glyph::Dock:
        case Glyph::Undock: {
            // Both share a window frame s wide and 0.76 s tall; Dock fills a bar on its right
            // side, Undock fills the frame inset by 2 px.
            const QRectF frame(c.x() - s * 0.5, c.y() - s * 0.38, s, s * 0.76);
            p.setPen(QPen(colour, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(frame, 1.5, 1.5);
            QColor fill = colour;
            fill.setAlpha(200);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            if (glyph == Glyph::Dock) {
                // The narrow bar at the right edge the window folds into.
                p.drawRect(QRectF(frame.right() - frame.width() * 0.3, frame.top() + 2,
                                  frame.width() * 0.3 - 2, frame.height() - 4));
            } else {
                p.drawRect(frame.adjusted(2, 2, -2, -2));
            }
            break;
        }
        case Glyph::Bell:
            BellPath(p, box, colour);
            break;
    }
    p.restore();
}

// Picks a colour scheme by tone and look, paints the rounded plate with a light or dark line under
// its top edge, then lays out glyph and label. The pressed schemes run darker at the top than at
// the bottom, so the button reads as sunk.
void ButtonFace(QPainter& p, const QRect& frame, Look look, Tone tone, const QString& label,
                Glyph glyph) {
    struct Scheme {
        QColor top, bottom, edge, text;
    };
    Scheme s;
    switch (tone) {
        case Tone::Steel:
            s = look == Look::Normal  ? Scheme{QColor(0x35, 0x42, 0x52), QColor(0x21, 0x29, 0x33),
                                              QColor(0x0b, 0x0e, 0x12), colour::kText}
                : look == Look::Hover ? Scheme{QColor(0x3a, 0x5a, 0x76), QColor(0x25, 0x37, 0x48),
                                               colour::kAccent, QColor(Qt::white)}
                                      : Scheme{QColor(0x12, 0x18, 0x1f), QColor(0x1e, 0x27, 0x31),
                                               QColor(0x27, 0x8c, 0xbb), QColor(0x96, 0xdc, 0xf7)};
            break;
        case Tone::Selected:
            s = look == Look::Normal  ? Scheme{QColor(0x7a, 0x52, 0x12), QColor(0x42, 0x2b, 0x07),
                                              colour::kAmber, QColor(0xff, 0xe4, 0xaa)}
                : look == Look::Hover ? Scheme{QColor(0x94, 0x66, 0x18), QColor(0x50, 0x35, 0x0a),
                                               QColor(0xff, 0xc8, 0x6a), QColor(Qt::white)}
                                      : Scheme{QColor(0x33, 0x22, 0x06), QColor(0x4f, 0x36, 0x0c),
                                               colour::kAmber, QColor(0xff, 0xd0, 0x80)};
            break;
        case Tone::Danger:
            s = look == Look::Normal  ? Scheme{QColor(0x4e, 0x22, 0x22), QColor(0x2c, 0x12, 0x12),
                                              QColor(0x0b, 0x0e, 0x12), QColor(0xff, 0x9a, 0x8e)}
                : look == Look::Hover ? Scheme{QColor(0x6c, 0x2a, 0x26), QColor(0x3a, 0x16, 0x14),
                                               QColor(0xff, 0x5a, 0x4a), QColor(Qt::white)}
                                      : Scheme{QColor(0x22, 0x0d, 0x0d), QColor(0x38, 0x16, 0x16),
                                               QColor(0xd0, 0x40, 0x36), QColor(0xff, 0xb0, 0xa6)};
            break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(outer.topLeft(), outer.bottomLeft());
    fill.setColorAt(0, s.top);
    fill.setColorAt(1, s.bottom);
    p.setPen(QPen(s.edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(outer, 3, 3);
    // Raised looks get a light line, brighter on hover; the pressed look gets a dark line, like
    // the shadow inside a recess.
    if (look != Look::Pressed) {
        p.setPen(QPen(QColor(255, 255, 255, look == Look::Hover ? 60 : 40), 1));
        p.drawLine(QPointF(outer.left() + 3, outer.top() + 1.5),
                   QPointF(outer.right() - 3, outer.top() + 1.5));
    } else {
        p.setPen(QPen(QColor(0, 0, 0, 120), 1));
        p.drawLine(QPointF(outer.left() + 2, outer.top() + 1.5),
                   QPointF(outer.right() - 2, outer.top() + 1.5));
    }
    p.restore();

    // A pressed button's content sits one pixel lower and to the right.
    const QRectF content =
        QRectF(frame)
            .adjusted(3, 2, -3, -2)
            .translated(look == Look::Pressed ? 1 : 0, look == Look::Pressed ? 1 : 0);
    // The largest of the usual sizes at which glyph and text fit with a little air.
    QFont font = Font(frame.width() >= 40 ? 9 : 10);
    // glyphRoom equals the glyph side plus the 3 px gap laid out below, 13 + 3 for the bell and 8
    // + 3 otherwise, so fits() tests the same width that is later drawn.
    const qreal glyphRoom = glyph == Glyph::None ? 0 : (glyph == Glyph::Bell ? 16 : 11);
    const auto fits = [&] {
        return glyphRoom + QFontMetricsF(font).horizontalAdvance(label) <= content.width();
    };
    if (!fits()) {
        // Narrower letters first, so a row of buttons keeps one text height.
        font.setFamily(QStringLiteral("DejaVu Sans Condensed"));
    }
    // Shrinks one pixel at a time and never below 7 px; a label that still does not fit is drawn
    // at 7 px anyway.
    while (font.pixelSize() > 7 && !fits()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    if (label.isEmpty()) {
        // A glyph alone fills 90% of the content's smaller side: a 24x22 frame gives an 18x18
        // content box and a 16.2 px square for the glyph.
        const qreal side = std::min(content.width(), content.height()) * 0.9;
        const QRectF box(content.center().x() - side / 2, content.center().y() - side / 2, side,
                         side);
        DrawGlyph(p, glyph, box, s.text);
        return;
    }
    if (glyph == Glyph::None) {
        ShadowText(p, content, label, s.text, font);
        return;
    }
    // A small glyph in front of the text, the pair centred together.
    const QFontMetricsF metrics(font);
    const qreal glyphSide = glyph == Glyph::Bell ? 13 : 8;
    const qreal total = glyphSide + 3 + metrics.horizontalAdvance(label);
    // Glyph, gap and text are centred as one group: with the content centre at x 30, an 8 px glyph
    // and a 30 px label, total is 41, the glyph starts at 9.5 and the text at 20.5.
    const qreal left = content.center().x() - total / 2;
    DrawGlyph(p, glyph, QRectF(left, content.center().y() - glyphSide / 2, glyphSide, glyphSide),
              s.text);
    // The text box is left aligned, so its extra width past the label does not move the label.
    ShadowText(p, QRectF(left + glyphSide + 3, content.top(), total, content.height()), label,
               s.text, font, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace skin
