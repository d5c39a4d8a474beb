// The skin's pictures by number. Windows code names bitmaps by resource id; here each id names
// a PNG that the skin generator draws and the program carries as a Qt resource (:/skin/...).
#pragma once

#include <QPixmap>
#include <QString>
#include <span>

namespace dvr {

struct SkinBitmap {
    int id;
    const char* name;  // file name without ".png"
};

// Every picture of the skin, in id order.
std::span<const SkinBitmap> SkinBitmaps();
// nullptr for an id the skin does not hold.
const char* SkinBitmapName(int id);
// ":/skin/<name>.png", or an empty text for an unknown id.
QString SkinBitmapPath(int id);
// The picture, or a null pixmap when the id is unknown or the resource cannot be read.
QPixmap LoadSkinBitmap(int id);

constexpr int kMainSkinBitmap = 132;
constexpr int kAppIconBitmap = 128;
constexpr int kSmallPaneBitmap = 183;
constexpr int kStripBackgroundBitmap = 222;
// The disk gauge: a segment of used space and one of free space.
constexpr int kGaugeUsedBitmap = 174;
constexpr int kGaugeFreeBitmap = 175;
constexpr int kAlarmIdleBitmap = 220;
constexpr int kAlarmLitBitmap = 221;
constexpr int kAlarmSuspendedBitmap = 271;
constexpr int kAlarmSuspendedLitBitmap = 272;

// Channel state pictures: 0 no camera or failed, 1 live, 2 recording, 3 motion detection,
// 4 camera present but off.
constexpr int kChannelStates = 5;
// 0 for a channel outside 1-4 or a state outside 0-4.
int StateBitmapId(int channel, int state);

}  // namespace dvr
