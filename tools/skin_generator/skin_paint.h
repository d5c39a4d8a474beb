// Colours and drawing helpers shared by the skin's pictures: one dark control-room theme.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace skin {

namespace colour {
const QColor kBaseTop(0x1b, 0x21, 0x29);
const QColor kBaseBottom(0x11, 0x15, 0x1a);
const QColor kPanelTop(0x1d, 0x24, 0x2d);
const QColor kPanelBottom(0x14, 0x19, 0x1f);
const QColor kPlate(0x22, 0x2a, 0x34);
const QColor kPlateEdge(0x36, 0x42, 0x50);
const QColor kWell(0x06, 0x08, 0x0a);
const QColor kWellEdge(0x26, 0x2e, 0x38);
const QColor kBezel(0x0c, 0x0f, 0x13);
const QColor kHighlight(0x47, 0x55, 0x66);
const QColor kShadow(0x05, 0x06, 0x08);
const QColor kText(0xd6, 0xde, 0xe7);
const QColor kTextDim(0x7d, 0x8a, 0x98);
const QColor kWatermark(0x1a, 0x21, 0x29);
const QColor kAccent(0x38, 0xb6, 0xe8);
const QColor kAmber(0xf2, 0xa3, 0x2e);
const QColor kRed(0xff, 0x3f, 0x34);
const QColor kGreen(0x3d, 0xdc, 0x6f);
const QColor kLcd(0xc4, 0xd0, 0xcb);
const QColor kLcdEdge(0x6f, 0x80, 0x7a);
}  // namespace colour

enum class Look { Normal, Pressed, Hover };
enum class Tone { Steel, Selected, Danger };
enum class Glyph { None, RecordDot, GreenDot, GreyDot, Power, Tray, Dock, Undock, Bell };

QImage NewImage(int width, int height, bool opaque);
QFont Font(int pixelSize, bool bold = true);
// Text centred in a rectangle with a one-pixel shadow under it.
void ShadowText(QPainter& p, const QRectF& rect, const QString& text, const QColor& colour,
                const QFont& font, int flags = Qt::AlignCenter);
// A raised or sunken plate with a one-pixel light and dark edge.
void Plate(QPainter& p, const QRectF& rect, const QColor& top, const QColor& bottom,
           const QColor& edge, qreal radius = 3);
// A recess that a picture or a video sits in.
void Well(QPainter& p, const QRect& rect, qreal radius = 2);
void DrawGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour);
// One frame of a button.
void ButtonFace(QPainter& p, const QRect& frame, Look look, Tone tone, const QString& label,
                Glyph glyph);

}  // namespace skin
