// Every picture of the skin, by skin bitmap id.
#pragma once

#include <QImage>
#include <QSize>

namespace skin {

// The picture of a bitmap id; a null image for an id the generator does not draw.
QImage DrawPicture(int id);

// Sizes follow the main window's layout table, so pictures and controls always match.
QSize ControlSizeOfBitmap(int id);

QImage DrawMainBackground();
QImage DrawStripBackground(QSize size);
QImage DrawSmallPane(QSize size);
QImage DrawButtonStrip(int id, QSize frame);
QImage DrawStatePicture(int channel, int state, QSize size);
QImage DrawGaugeSegment(bool free, QSize size);
QImage DrawAlarmPicture(bool lit, QSize size);
QImage DrawAlarmSuspended(bool lit, QSize size);
QImage DrawAppIcon(int side);

}  // namespace skin
