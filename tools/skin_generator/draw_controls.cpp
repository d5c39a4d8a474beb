// Buttons, state pictures, the gauge, the alarm pictures and the program icon.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <map>

#include "dvr/core/control_ids.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_bitmaps.h"
#include "tools/skin_generator/skin_paint.h"
#include "tools/skin_generator/skin_pictures.h"

namespace skin {

namespace {

// Drawing recipe for one button: its text, a glyph drawn in front of the text or alone when the
// text is empty, and the colour scheme that ButtonFace uses for all three frames.
struct ButtonArt {
    const char* label;  // empty: the glyph alone
    Glyph glyph;
    Tone tone;
};

// Maps a bitmap id to its button recipe; DrawButtonStrip looks ids up here, and an id absent from
// the map gets no strip. The function-local static is built on the first call and reused after
// that.
const std::map<int, ButtonArt>& ButtonArts() {
    static const std::map<int, ButtonArt> arts = {
        {135, {"CH1", Glyph::None, Tone::Steel}},     {136, {"CH2", Glyph::None, Tone::Steel}},
        {137, {"CH3", Glyph::None, Tone::Steel}},     {138, {"CH4", Glyph::None, Tone::Steel}},
        {204, {"CH1", Glyph::None, Tone::Selected}},  {206, {"CH2", Glyph::None, Tone::Selected}},
        {207, {"CH3", Glyph::None, Tone::Selected}},  {205, {"CH4", Glyph::None, Tone::Selected}},
        {140, {"ON", Glyph::GreenDot, Tone::Steel}},  {139, {"OFF", Glyph::GreyDot, Tone::Steel}},
        {148, {"SETUP", Glyph::None, Tone::Steel}},   {147, {"REC", Glyph::RecordDot, Tone::Steel}},
        {146, {"MOTION", Glyph::None, Tone::Steel}},  {237, {"M/R", Glyph::RecordDot, Tone::Steel}},
        {154, {"ROTATE", Glyph::None, Tone::Steel}},  {145, {"LOCK", Glyph::None, Tone::Steel}},
        {177, {"UNLOCK", Glyph::None, Tone::Danger}}, {150, {"ADMIN", Glyph::None, Tone::Steel}},
        {151, {"ALARM", Glyph::None, Tone::Steel}},   {152, {"LOG", Glyph::None, Tone::Steel}},
        {153, {"PLAY", Glyph::None, Tone::Steel}},    {149, {"PANEL", Glyph::None, Tone::Steel}},
        {236, {"HELP", Glyph::None, Tone::Steel}},    {143, {"", Glyph::Dock, Tone::Steel}},
        {142, {"", Glyph::Undock, Tone::Steel}},      {192, {"", Glyph::Tray, Tone::Steel}},
        {141, {"", Glyph::Power, Tone::Danger}},      {266, {"STOP", Glyph::Bell, Tone::Danger}},
    };
    return arts;
}

// Words shown under the channel name, indexed by the same state number that StateColour and
// DrawStatePicture take.
const char* const kStateWords[dvr::kChannelStates] = {"NO CAM", "LIVE", "REC", "MOTION", "OFF"};

// Lamp colour for a channel state: 1 green, 2 red, 3 amber, 4 slate grey; anything else, state 0
// included, gets a dark red.
QColor StateColour(int state) {
    switch (state) {
        case 1:
            return colour::kGreen;
        case 2:
            return colour::kRed;
        case 3:
            return colour::kAmber;
        case 4:
            return QColor(0x55, 0x60, 0x6d);
        default:
            return QColor(0x8c, 0x2c, 0x2c);
    }
}

}  // namespace

// Finds the size a bitmap is drawn at by searching, in order, the main window controls that show
// it as their normal or pressed picture, the per-channel state pictures, and the free gauge
// segment; the first match wins.
QSize ControlSizeOfBitmap(int id) {
    for (const dvr::MainControl& c : dvr::MainWindowControls()) {
        if (c.bitmap == id || c.pressedBitmap == id) {
            return c.Rect().size();
        }
    }
    // Pictures that controls take over later share the size of their control.
    for (int channel = 1; channel <= 4; ++channel) {
        for (int state = 0; state < dvr::kChannelStates; ++state) {
            if (dvr::StateBitmapId(channel, state) == id) {
                // Every state picture of a channel takes the size of that channel's state control,
                // so channel 3 uses IDC_STATE_PICTURE1 + 2.
                return dvr::FindMainControl(dvr::IDC_STATE_PICTURE1 + channel - 1)->Rect().size();
            }
        }
    }
    if (id == dvr::kGaugeFreeBitmap) {
        return dvr::FindMainControl(dvr::IDC_GAUGE1)->Rect().size();
    }
    // An unmatched id gets an empty size, which makes DrawButtonStrip return a null image.
    return {};
}

// Lays the three looks of one button side by side, each a full frame wide: a 60x22 frame gives a
// 180x22 strip, with frames starting at x 0, 60 and 120. An unknown id or an empty frame gives a
// null image.
QImage DrawButtonStrip(int id, QSize frame) {
    const auto it = ButtonArts().find(id);
    if (it == ButtonArts().end() || frame.isEmpty()) {
        return {};
    }
    const ButtonArt& art = it->second;
    QImage strip = NewImage(frame.width() * 3, frame.height(), false);
    QPainter p(&strip);
    // Frame order of the strip: normal, pressed, hover.
    const Look looks[] = {Look::Normal, Look::Pressed, Look::Hover};
    for (int i = 0; i < 3; ++i) {
        ButtonFace(p, QRect(QPoint(i * frame.width(), 0), frame), looks[i], art.tone,
                   QString::fromLatin1(art.label), art.glyph);
    }
    return strip;
}

// Draws a channel status tile: a rounded plate, a lamp near the left edge, then "CH<n>" above the
// state word in the space to its right. state indexes kStateWords, so it must lie between 0 and
// kChannelStates - 1.
QImage DrawStatePicture(int channel, int state, QSize size) {
    QImage image = NewImage(size.width(), size.height(), false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor lamp = StateColour(state);
    QColor edge = lamp;
    // The plate edge takes the lamp colour, fainter (alpha 90) for no camera and off than for the
    // three active states (alpha 150).
    edge.setAlpha(state == 0 || state == 4 ? 90 : 150);
    Plate(p, QRectF(0, 0, size.width(), size.height()), QColor(0x1e, 0x25, 0x2e),
          QColor(0x12, 0x16, 0x1c), edge, 4);

    // The lamp, glowing when the channel is live.
    const QPointF centre(11.5, size.height() / 2.0);
    // Only states 1 to 3 get the halo, a lamp-coloured disc of radius 10 fading from alpha 120 to
    // transparent, and a brighter lamp centre.
    const bool glow = state >= 1 && state <= 3;
    if (glow) {
        QRadialGradient halo(centre, 10);
        QColor inner = lamp;
        inner.setAlpha(120);
        QColor outer = lamp;
        outer.setAlpha(0);
        halo.setColorAt(0, inner);
        halo.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(centre, 10, 10);
    }
    // The gradient centre sits 2 px up and left of the lamp's centre so its highlight falls on the
    // upper left; the lamp itself has radius 5.5 and a dark outline.
    QRadialGradient body(centre - QPointF(2, 2), 8);
    body.setColorAt(0, glow ? lamp.lighter(170) : lamp.lighter(115));
    body.setColorAt(0.6, lamp);
    body.setColorAt(1, lamp.darker(200));
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(body);
    p.drawEllipse(centre, 5.5, 5.5);
    if (state == 0) {
        // No camera: the lamp is crossed out.
        p.setPen(QPen(QColor(0xff, 0x8a, 0x80), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
        p.drawLine(centre + QPointF(3, -3), centre + QPointF(-3, 3));
    }

    // Text starts at x 21, to the right of the lamp, whose edge is at 17, and is split into two
    // rows: for a 100x30 tile the text box is 77x28 at (21,1), the channel row spans y 1 to 16 and
    // the state row y 15 to 29.
    const QRectF text(21, 1, size.width() - 23, size.height() - 2);
    const QRectF top(text.left(), text.top(), text.width(), text.height() / 2 + 1);
    const QRectF bottom(text.left(), text.top() + text.height() / 2, text.width(),
                        text.height() / 2);
    ShadowText(p, top, QStringLiteral("CH%1").arg(channel), colour::kText, Font(10),
               Qt::AlignLeft | Qt::AlignVCenter);
    // Off uses the dim text colour; no camera lightens its dark red strongly (190) so the word
    // stays readable, and the other states lighten by 135.
    const QColor wordColour = state == 4 ? colour::kTextDim : lamp.lighter(state == 0 ? 190 : 135);
    ShadowText(p, bottom, QString::fromLatin1(kStateWords[state]), wordColour, Font(8),
               Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

// One gauge cell: a bright green plate when free, a near-black green plate when used, both with
// radius 1 corners.
QImage DrawGaugeSegment(bool free, QSize size) {
    QImage image = NewImage(size.width(), size.height(), false);
    QPainter p(&image);
    const QRectF r(0, 0, size.width(), size.height());
    if (free) {
        Plate(p, r, QColor(0x7d, 0xf5, 0x9e), QColor(0x1f, 0x9a, 0x48), QColor(0x0c, 0x3a, 0x1c),
              1);
    } else {
        Plate(p, r, QColor(0x26, 0x30, 0x2a), QColor(0x1a, 0x22, 0x1d), QColor(0x0a, 0x0e, 0x0c),
              1);
    }
    return image;
}

// A round beacon sized to the smaller side: for 24x24 the dome radius is 11, the inner ring 9 and
// the bell box about 12.7 px square, all centred. The gradient centre is shifted up and left for
// the highlight.
QImage DrawAlarmPicture(bool lit, QSize size) {
    QImage image = NewImage(size.width(), size.height(), false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const qreal r = std::min(size.width(), size.height()) / 2.0 - 1;
    // A beacon: dark dome at rest, burning red while the alarm sounds.
    QRadialGradient dome(c - QPointF(r * 0.3, r * 0.35), r * 1.25);
    if (lit) {
        dome.setColorAt(0, QColor(0xff, 0xd0, 0xc0));
        dome.setColorAt(0.35, QColor(0xff, 0x45, 0x33));
        dome.setColorAt(1, QColor(0x8a, 0x0c, 0x08));
    } else {
        dome.setColorAt(0, QColor(0x6a, 0x34, 0x34));
        dome.setColorAt(0.5, QColor(0x3c, 0x18, 0x18));
        dome.setColorAt(1, QColor(0x1c, 0x0a, 0x0a));
    }
    p.setPen(QPen(QColor(0x08, 0x09, 0x0b), 1.2));
    p.setBrush(dome);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(lit ? QColor(0xff, 0x9a, 0x8a) : QColor(0x55, 0x2c, 0x2c), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 2, r - 2);
    const qreal side = r * 1.15;
    DrawGlyph(p, Glyph::Bell, QRectF(c.x() - side / 2, c.y() - side / 2, side, side),
              lit ? QColor(Qt::white) : QColor(0x8a, 0x5a, 0x5a));
    return image;
}

// An amber plate with a struck-through bell whose side is 70% of the height, for example 14 px in
// a 20 px tall picture, centred both ways; lit selects the brighter amber.
QImage DrawAlarmSuspended(bool lit, QSize size) {
    QImage image = NewImage(size.width(), size.height(), false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = lit ? colour::kAmber : QColor(0x8a, 0x72, 0x4a);
    Plate(p, QRectF(0, 0, size.width(), size.height()),
          lit ? QColor(0x55, 0x3c, 0x10) : QColor(0x2a, 0x26, 0x1e),
          lit ? QColor(0x30, 0x21, 0x06) : QColor(0x18, 0x16, 0x12), ink, 3);
    // A bell struck through: alerts are held back until the restart.
    const qreal side = size.height() * 0.7;
    const QRectF bell((size.width() - side) / 2, (size.height() - side) / 2, side, side);
    DrawGlyph(p, Glyph::Bell, bell, ink);
    // The wide translucent black stroke goes first and the thinner ink stroke over it, so the
    // slash stays visible across the bell of the same colour.
    p.setPen(QPen(QColor(0, 0, 0, 160), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(bell.topLeft() + QPointF(0, 1), bell.bottomRight() - QPointF(0, 1));
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(bell.topLeft() + QPointF(0, 1), bell.bottomRight() - QPointF(0, 1));
    return image;
}

// Every measure is a fraction of side, so any side gives the same picture scaled; DrawPicture asks
// for 64. The rounded frame is inset 4% on each side, the lens sits a little left of and below the
// middle, and the red lamp sits top right.
QImage DrawAppIcon(int side) {
    QImage image = NewImage(side, side, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;
    QLinearGradient back(0, 0, 0, s);
    back.setColorAt(0, QColor(0x2a, 0x37, 0x46));
    back.setColorAt(1, QColor(0x0e, 0x13, 0x19));
    p.setPen(QPen(colour::kAccent, s / 32));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
    // A lens in a ring.
    const QPointF c(s * 0.47, s * 0.53);
    QRadialGradient ring(c, s * 0.32);
    ring.setColorAt(0.7, QColor(0x1c, 0x6e, 0x90));
    ring.setColorAt(1, QColor(0x0a, 0x25, 0x33));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(c, s * 0.31, s * 0.31);
    QRadialGradient lens(c - QPointF(s * 0.06, s * 0.06), s * 0.22);
    lens.setColorAt(0, QColor(0x5f, 0xd0, 0xf5));
    lens.setColorAt(0.45, QColor(0x12, 0x3c, 0x55));
    lens.setColorAt(1, QColor(0x02, 0x06, 0x0a));
    p.setBrush(lens);
    p.drawEllipse(c, s * 0.2, s * 0.2);
    // A small white highlight up and left of the lens centre.
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(c - QPointF(s * 0.07, s * 0.07), s * 0.04, s * 0.04);
    // The recording lamp.
    QRadialGradient lamp(QPointF(s * 0.78, s * 0.22), s * 0.1);
    lamp.setColorAt(0, QColor(0xff, 0xb0, 0xa0));
    lamp.setColorAt(0.5, colour::kRed);
    lamp.setColorAt(1, QColor(0x90, 0x10, 0x08));
    p.setBrush(lamp);
    p.drawEllipse(QPointF(s * 0.78, s * 0.22), s * 0.085, s * 0.085);
    return image;
}

// Turns a bitmap id into its picture: the main background and the icon have sizes of their own,
// every other id is drawn at the size ControlSizeOfBitmap finds. Fixed ids are checked first, then
// state pictures by search, and anything left goes to DrawButtonStrip, which returns a null image
// for ids it does not know.
QImage DrawPicture(int id) {
    if (id == dvr::kMainSkinBitmap) {
        return DrawMainBackground();
    }
    if (id == dvr::kAppIconBitmap) {
        return DrawAppIcon(64);
    }
    const QSize size = ControlSizeOfBitmap(id);
    if (id == dvr::kStripBackgroundBitmap) {
        return DrawStripBackground(size);
    }
    if (id == dvr::kSmallPaneBitmap) {
        return DrawSmallPane(size);
    }
    if (id == dvr::kGaugeUsedBitmap || id == dvr::kGaugeFreeBitmap) {
        return DrawGaugeSegment(id == dvr::kGaugeFreeBitmap, size);
    }
    if (id == dvr::kAlarmIdleBitmap || id == dvr::kAlarmLitBitmap) {
        return DrawAlarmPicture(id == dvr::kAlarmLitBitmap, size);
    }
    if (id == dvr::kAlarmSuspendedBitmap || id == dvr::kAlarmSuspendedLitBitmap) {
        return DrawAlarmSuspended(id == dvr::kAlarmSuspendedLitBitmap, size);
    }
    for (int channel = 1; channel <= 4; ++channel) {
        for (int state = 0; state < dvr::kChannelStates; ++state) {
            if (dvr::StateBitmapId(channel, state) == id) {
                return DrawStatePicture(channel, state, size);
            }
        }
    }
    return DrawButtonStrip(id, size);
}

}  // namespace skin
