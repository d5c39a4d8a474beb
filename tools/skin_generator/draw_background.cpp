// The main window's background, the docked strip's and the empty small pane.
#include <QLinearGradient>
#include <QPainterPath>

#include "dvr/core/control_ids.h"
#include "dvr/shell/main_window_layout.h"
#include "tools/skin_generator/skin_paint.h"
#include "tools/skin_generator/skin_pictures.h"

namespace skin {

namespace {

QRect RectOf(int id) {
    return dvr::FindMainControl(id)->Rect();
}

// Grows the rectangle by margin on every side. For example, (10,10) 20x20 with margin 3 becomes
// (7,7) 26x26; a negative margin shrinks it.
QRect Around(const QRect& r, int margin) {
    return r.adjusted(-margin, -margin, margin, margin);
}

// The gradient runs from r's top edge to its bottom edge, so the colour changes only with height.
void Gradient(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

// Light edge above and left, dark edge below and right: a raised frame.
void Bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark) {
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // The dark pen is drawn second, so the bottom-left and top-right corner pixels end dark.
    // Passing the dark colour as light gives a sunken frame instead, as DrawMainBackground and
    // DrawSmallPane do.
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// An empty video pane: black, with the channel's number faint in the middle.
void VideoWell(QPainter& p, const QRect& r, int channel, int numberSize) {
    p.fillRect(r, colour::kWell);
    p.setPen(colour::kWellEdge);
    // A 1-pixel pen on an integer QRect covers width+1 by height+1 pixels; shrinking right and
    // bottom by one keeps the outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A channel of 0 or less leaves the pane black with only its edge.
    if (channel > 0) {
        ShadowText(p, r, QString::number(channel), colour::kWatermark, Font(numberSize));
        // The caption goes numberSize+8 pixels below the centred number. Its font is a fifth of
        // the number's size but at least 9: 64 gives 12, 40 gives 9.
        ShadowText(p, r.adjusted(0, numberSize + 8, 0, 0), QStringLiteral("NO VIDEO"),
                   colour::kWatermark, Font(std::max(9, numberSize / 5)));
    }
}

void Caption(QPainter& p, const QRect& r, const QString& text, int size = 9,
             const QColor& colour = colour::kTextDim, int flags = Qt::AlignCenter) {
    ShadowText(p, r, text, colour, Font(size), flags);
}

// A dark plate under a white label.
void LabelPlate(QPainter& p, const QRect& label) {
    // The plate is one pixel larger than the label on every side, so the label's own pixels sit
    // inside its edge.
    Plate(p, Around(label, 1), QColor(0x14, 0x19, 0x1f), QColor(0x1c, 0x23, 0x2b),
          colour::kPlateEdge, 2);
}

// The bottom corner that the docked strip keeps: the alarm picture and the window buttons.
void StripBay(QPainter& p, int width) {
    // A fixed bay 3 pixels in from each side, from y 556 to 599. Both the main background and the
    // strip background draw it, so the corner looks the same either way.
    const QRect bay(3, 556, width - 6, 44);
    Plate(p, bay, colour::kPlate, QColor(0x18, 0x1e, 0x25), colour::kPlateEdge, 4);
    Well(p, RectOf(dvr::IDC_ALARM_PICTURE), 17);
}

void ChannelTag(QPainter& p, const QRect& label, int channel) {
    // A 40-pixel tag ending 4 pixels before the label. For a label at x 100, the tag covers x 56
    // to 95 at the label's height.
    const QRect tag(label.left() - 44, label.top(), 40, label.height());
    // The tag's plate is one pixel taller above and below than the caption's rectangle.
    Plate(p, tag.adjusted(0, -1, 0, 1), QColor(0x1b, 0x3a, 0x4c), QColor(0x12, 0x26, 0x33),
          QColor(0x2d, 0x7e, 0xa6), 2);
    Caption(p, tag, QStringLiteral("CH %1").arg(channel), 9, colour::kAccent);
    LabelPlate(p, label);
}

void SidePanel(QPainter& p) {
    // From the panel cut to the layout's right edge, over the full height.
    const QRect panel(dvr::kMainPanelCut, 0, dvr::kMainLayoutWidth - dvr::kMainPanelCut,
                      dvr::kMainLayoutHeight);
    Gradient(p, panel, colour::kPanelTop, colour::kPanelBottom);

    // The clock in a black bezel.
    const QRect clock = RectOf(dvr::IDC_CLOCK);
    Plate(p, Around(clock, 3), QColor(0x2a, 0x33, 0x3e), QColor(0x17, 0x1c, 0x22), colour::kShadow,
          4);
    // Black fills the bezel plate's inside, leaving only its 2-pixel border around the clock.
    p.fillRect(Around(clock, 1), Qt::black);

    // The command buttons on one recessed plate.
    const QRect first = RectOf(dvr::IDC_CHANNEL1);
    const QRect last = RectOf(dvr::IDC_PLAYER);
    // QRect's right and bottom are inclusive, so +7 gives 3 pixels past each side. For first.left
    // 600 and last.right 700, the plate covers 597 to 703. Height uses +8, leaving 3 pixels above
    // and 4 below.
    const QRect buttons(first.left() - 3, first.top() - 3, last.right() - first.left() + 7,
                        last.bottom() - first.top() + 8);
    Plate(p, buttons, QColor(0x13, 0x17, 0x1c), QColor(0x19, 0x1e, 0x24), colour::kShadow, 4);
    p.setPen(QColor(0x2b, 0x34, 0x3f));
    // The rule sits one pixel below midway between channel 1's bottom and the camera button's top.
    // For a bottom of 300 and a top of 310, it is at 306.
    const int rule = (first.bottom() + RectOf(dvr::IDC_CAMERA_ON).top()) / 2 + 1;
    p.drawLine(buttons.left() + 6, rule, buttons.right() - 6, rule);

    // Channel status: a caption and a marker cell per channel, pale so the dark text reads.
    const QRect small = RectOf(dvr::IDC_SMALL_PANE1);
    // The heading starts 8 pixels below the first small pane's top, with its rule at +27.
    Caption(p, QRect(panel.left(), small.top() + 8, panel.width(), 16),
            QStringLiteral("CHANNEL STATUS"), 10, colour::kText);
    p.setPen(QColor(0x2f, 0x39, 0x45));
    p.drawLine(panel.left() + 10, small.top() + 27, panel.right() - 10, small.top() + 27);
    const int statusIds[] = {dvr::IDC_STATUS_LABEL1, dvr::IDC_STATUS_LABEL2, dvr::IDC_STATUS_LABEL3,
                             dvr::IDC_STATUS_LABEL4};
    const int remoteIds[] = {dvr::IDC_REMOTE_LABEL1, dvr::IDC_REMOTE_LABEL2, dvr::IDC_REMOTE_LABEL3,
                             dvr::IDC_REMOTE_LABEL4};
    const QRect status1 = RectOf(statusIds[0]);
    const QRect remote1 = RectOf(remoteIds[0]);
    // Column headings sit 17 pixels above the first row's cells and are 14 high, ending 3 pixels
    // above them.
    Caption(p, QRect(status1.left(), status1.top() - 17, status1.width(), 14),
            QStringLiteral("STATE"), 8);
    Caption(p, QRect(remote1.left(), remote1.top() - 17, remote1.width(), 14),
            QStringLiteral("REMOTE"), 8);
    for (int i = 0; i < 4; ++i) {
        const QRect status = RectOf(statusIds[i]);
        const QRect remote = RectOf(remoteIds[i]);
        // The row's "CHn" fills from 4 pixels inside the panel to 3 pixels before the status cell.
        Caption(p,
                QRect(panel.left() + 4, status.top(), status.left() - panel.left() - 6,
                      status.height()),
                QStringLiteral("CH%1").arg(i + 1), 9, colour::kAccent);
        // Both cells of a row get the same pale plate, one pixel around each.
        for (const QRect& cell : {status, remote}) {
            Plate(p, Around(cell, 1), colour::kLcd, colour::kLcd.darker(112), colour::kLcdEdge, 2);
        }
    }

    // Event list header, above its group box.
    const QRect events = RectOf(dvr::IDC_EVENT_GROUP);
    // The heading sits 22 pixels above the event group, with its rule 4 pixels above the group.
    Caption(p, QRect(panel.left(), events.top() - 22, panel.width(), 16), QStringLiteral("EVENTS"),
            10, colour::kText);
    p.setPen(QColor(0x2f, 0x39, 0x45));
    p.drawLine(panel.left() + 10, events.top() - 4, panel.right() - 10, events.top() - 4);
    // Equal top and bottom colours make the plate flat.
    Plate(p, Around(events, 1), QColor(0x10, 0x14, 0x18), QColor(0x10, 0x14, 0x18), colour::kShadow,
          3);

    // Disk gauge and free space.
    const QRect gaugeFirst = RectOf(dvr::IDC_GAUGE1);
    // Takes the gauge controls as numbered consecutively from IDC_GAUGE1. The tenth's bottom-right
    // closes the box begun by the first's top-left.
    const QRect gaugeLast = RectOf(dvr::IDC_GAUGE1 + 9);
    const QRect gauge(gaugeFirst.topLeft(), gaugeLast.bottomRight());
    // The plate starts 6 pixels above the gauges and is 45 high, holding the DISK row and the FREE
    // row.
    Plate(p, QRect(panel.left() + 2, gauge.top() - 6, panel.width() - 5, 45),
          QColor(0x1f, 0x26, 0x2f), QColor(0x16, 0x1b, 0x21), colour::kPlateEdge, 4);
    Caption(p, QRect(panel.left() + 4, gauge.top() - 1, gauge.left() - panel.left() - 7, 14),
            QStringLiteral("DISK"), 8);
    // Black 2 pixels beyond the gauges on every side.
    p.fillRect(Around(gauge, 2), Qt::black);
    const QRect free = RectOf(dvr::IDC_FREE_SPACE_LABEL);
    Caption(p, QRect(panel.left() + 4, free.top(), free.left() - panel.left() - 7, free.height()),
            QStringLiteral("FREE"), 8);
    LabelPlate(p, free);
    // "GB" is left-aligned 4 pixels after the free-space label.
    Caption(p, QRect(free.right() + 4, free.top(), 24, free.height()), QStringLiteral("GB"), 8,
            colour::kTextDim, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

// Painted back to front: each later step covers the earlier ones where they overlap. The window's
// outer edge comes last, so nothing covers it.
QImage DrawMainBackground() {
    const int width = dvr::kMainLayoutWidth;
    const int height = dvr::kMainLayoutHeight;
    QImage image = NewImage(width, height, true);
    QPainter p(&image);
    Gradient(p, image.rect(), colour::kBaseTop, colour::kBaseBottom);

    // The video area: one bezel around the four panes and the big pane.
    const QRect big = RectOf(dvr::IDC_BIG_PANE);
    const QRect bezel = Around(big, 3).adjusted(0, 0, 0, 0);
    p.fillRect(bezel, colour::kBezel);
    // Dark above and left, light below and right: the video area looks sunken.
    Bevel(p, Around(bezel, 1), colour::kShadow, colour::kHighlight);
    for (int ch = 1; ch <= 4; ++ch) {
        // The four split panes' ids follow IDC_SPLIT_PANE1 in channel order.
        VideoWell(p, RectOf(dvr::IDC_SPLIT_PANE1 + ch - 1), ch, 64);
    }

    // Title and the scheduled exit along the top.
    const QRect name1 = RectOf(dvr::IDC_NAME_LABEL1);
    const QRect exit = RectOf(dvr::IDC_EXIT_TIME_LABEL);
    // The title runs from 12 pixels right of channel 1's name to 80 pixels short of the exit
    // label. "DVR" starts 44 pixels in, and the small line starts 84 pixels in, one pixel lower.
    const QRect title(name1.right() + 12, 1, exit.left() - name1.right() - 80, 19);
    ShadowText(p, title, QStringLiteral("VEXO"), colour::kAccent, Font(13),
               Qt::AlignLeft | Qt::AlignVCenter);
    ShadowText(p, title.adjusted(44, 0, 0, 0), QStringLiteral("DVR"), colour::kText, Font(13),
               Qt::AlignLeft | Qt::AlignVCenter);
    ShadowText(p, title.adjusted(84, 1, 0, 0), QStringLiteral("DIGITAL VIDEO RECORDER"),
               colour::kTextDim, Font(8, false), Qt::AlignLeft | Qt::AlignVCenter);
    // 60 pixels wide and right-aligned, ending 5 pixels before the exit label.
    Caption(p, QRect(exit.left() - 64, exit.top(), 60, exit.height()), QStringLiteral("AUTO EXIT"),
            8, colour::kTextDim, Qt::AlignRight | Qt::AlignVCenter);
    LabelPlate(p, exit);
    ChannelTag(p, RectOf(dvr::IDC_NAME_LABEL1), 1);
    ChannelTag(p, RectOf(dvr::IDC_NAME_LABEL2), 2);
    ChannelTag(p, RectOf(dvr::IDC_NAME_LABEL3), 3);
    ChannelTag(p, RectOf(dvr::IDC_NAME_LABEL4), 4);

    // Bottom bar: the strip's corner, the channel state pictures, alarm stop and panel.
    const int barTop = 551;
    p.setPen(colour::kShadow);
    p.drawLine(1, barTop, dvr::kMainPanelCut - 2, barTop);
    p.setPen(QColor(0x2c, 0x35, 0x40));
    p.drawLine(1, barTop + 1, dvr::kMainPanelCut - 2, barTop + 1);
    Gradient(p, QRect(1, barTop + 2, dvr::kMainPanelCut - 3, height - barTop - 3),
             QColor(0x1a, 0x20, 0x27), QColor(0x10, 0x13, 0x17));
    // The docked strip's width, so the bay here matches the corner the strip keeps.
    StripBay(p, dvr::kDockedStripWidth);
    // The state pictures stand staggered on one plate.
    const QRect state1 = RectOf(dvr::IDC_STATE_PICTURE1);
    const QRect state4 = RectOf(dvr::IDC_STATE_PICTURE1 + 3);
    // The plate reaches 8 pixels beyond the first and the fourth state picture: width
    // right-left+17 with inclusive right.
    Plate(p,
          QRect(state1.left() - 8, barTop + 3, state4.right() - state1.left() + 17,
                height - barTop - 6),
          QColor(0x13, 0x17, 0x1c), QColor(0x19, 0x1e, 0x24), colour::kShadow, 4);
    const QRect stop = RectOf(dvr::IDC_ALARM_STOP);
    const QRect help = RectOf(dvr::IDC_HELP);
    // Reaches from 5 pixels left of alarm stop to 5 pixels right of help, from y 557, 42 high.
    Plate(p, QRect(stop.left() - 5, 557, help.right() - stop.left() + 11, 42), colour::kPlate,
          QColor(0x18, 0x1e, 0x25), colour::kPlateEdge, 4);

    // The side panel, and the edge the window keeps when it is cut off.
    SidePanel(p);
    // Drawn after the side panel, so its gradient does not cover them: dark, light and dark lines
    // at the cut, forming the edge the window keeps when cut off there.
    p.setPen(colour::kShadow);
    p.drawLine(dvr::kMainPanelCut - 2, 1, dvr::kMainPanelCut - 2, height - 2);
    p.setPen(QColor(0x3a, 0x46, 0x54));
    p.drawLine(dvr::kMainPanelCut - 1, 0, dvr::kMainPanelCut - 1, height - 1);
    p.setPen(colour::kShadow);
    p.drawLine(dvr::kMainPanelCut, 0, dvr::kMainPanelCut, height - 1);

    // The window's own edge.
    p.setPen(QColor(0x3a, 0x46, 0x54));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width - 1, height - 1);
    return image;
}

// The strip is painted with the same colours as the main window, with smaller channel numbers
// (40).
QImage DrawStripBackground(QSize size) {
    QImage image = NewImage(size.width(), size.height(), true);
    QPainter p(&image);
    Gradient(p, image.rect(), colour::kBaseTop, colour::kBaseBottom);
    for (int ch = 1; ch <= 4; ++ch) {
        VideoWell(p, RectOf(dvr::IDC_STRIP_PANE1 + ch - 1), ch, 40);
    }
    // bottom() is inclusive, so +1 is the first row under the fourth pane.
    const int barTop = RectOf(dvr::IDC_STRIP_PANE1 + 3).bottom() + 1;
    Gradient(p, QRect(0, barTop, size.width(), size.height() - barTop), QColor(0x1a, 0x20, 0x27),
             QColor(0x10, 0x13, 0x17));
    StripBay(p, size.width());
    p.setPen(QColor(0x3a, 0x46, 0x54));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

QImage DrawSmallPane(QSize size) {
    QImage image = NewImage(size.width(), size.height(), true);
    QPainter p(&image);
    const QRect r = image.rect();
    p.fillRect(r, colour::kWell);
    // Dark above and left, light below and right: the pane looks sunken. The inner edge sits one
    // pixel inside that bevel.
    Bevel(p, r, colour::kShadow, colour::kHighlight);
    p.setPen(colour::kWellEdge);
    p.drawRect(r.adjusted(1, 1, -2, -2));
    // A faint camera outline marks the empty pane.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(r).center();
    p.setPen(QPen(QColor(0x24, 0x2c, 0x36), 2));
    p.setBrush(Qt::NoBrush);
    // The body spans from 22 left of the centre to 12 right of it, where the horn starts. Its
    // vertical span is 18 above the centre to 6 below.
    p.drawRoundedRect(QRectF(c.x() - 22, c.y() - 18, 34, 24), 3, 3);
    QPainterPath horn;
    horn.moveTo(c.x() + 12, c.y() - 10);
    horn.lineTo(c.x() + 24, c.y() - 17);
    horn.lineTo(c.x() + 24, c.y() + 1);
    horn.lineTo(c.x() + 12, c.y() - 6);
    p.drawPath(horn);
    // The caption starts 10 pixels below the centre, just under the camera body.
    ShadowText(p, QRectF(r.left(), c.y() + 10, r.width(), 16), QStringLiteral("NO VIDEO"),
               QColor(0x2a, 0x33, 0x3e), Font(9));
    return image;
}

}  // namespace skin
