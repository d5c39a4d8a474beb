/*
 * A fixed table places every control of the main window, each with its kind, skin pictures,
 * tooltip string, caption, start visibility and label colour. Rectangles taken from the dialog
 * template are converted from dialog units by Units and PictureAt. The side panel, bottom bar and
 * strip controls are given directly in pixels through Button, Label, Gauge and plain MainControl
 * entries. MainWindowControls hands out the whole table in creation order, and FindMainControl
 * looks up one entry by id. Both return views into the same static array, so the entries live for
 * the whole program.
 */
#include "dvr/shell/main_window_layout.h"

#include <algorithm>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/skin_bitmaps.h"

namespace dvr {

namespace {

using K = MainControlKind;

// White reads the same in any byte order, so it works as a COLORREF without conversion.
constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kCaptionBlue = 0x960000;  // RGB(0, 0, 150)

// A control the template places in dialog units.
constexpr MainControl Units(int id, K kind, int x, int y, int w, int h, bool shown, int bitmap = 0,
                            unsigned colour = kNoTextColour) {
    // Edges are converted and then differenced, not the size. For x = 6, w = 179, left is (42 + 2)
    // / 4 = 11 and the right edge is (185 * 7 + 2) / 4 = 324, so the width is 313.
    const int left = DialogUnitsToPixels(x);
    const int top = DialogUnitsToPixels(y);
    return MainControl{id,
                       kind,
                       left,
                       top,
                       DialogUnitsToPixels(x + w) - left,
                       DialogUnitsToPixels(y + h) - top,
                       bitmap,
                       0,
                       0,
                       "",
                       shown,
                       colour};
}

// A static bitmap at a template position, as large as its picture.
constexpr MainControl PictureAt(int id, int x, int y, int w, int h, int bitmap) {
    // Only the position is converted. The width and height are the picture's own size in pixels,
    // so x = 101, y = 324 lands at (177, 567).
    return MainControl{
        id, K::Picture, DialogUnitsToPixels(x), DialogUnitsToPixels(y), w, h, bitmap, 0, 0,
        "", true,       kNoTextColour};
}

// Coordinates are already pixels. There is no pressed picture, and a toolTip of 0 means none.
constexpr MainControl Button(int id, int x, int y, int w, int h, int bitmap, int toolTip,
                             const char* caption, bool shown = true) {
    return MainControl{id,    K::HoverButton, x, y, w, h, bitmap, 0, toolTip, caption,
                       shown, kNoTextColour};
}

// A pixel-placed label that is always shown at start and has no bitmap.
constexpr MainControl Label(int id, int x, int y, int w, int h, unsigned colour) {
    return MainControl{id, K::ColourLabel, x, y, w, h, 0, 0, 0, "", true, colour};
}

// Side panel: a clock, a row of four channel buttons and rows of three command buttons.
constexpr int kSideLeft = 652;
// Each step exceeds its button width by 2, leaving a 2-pixel gap between neighbours.
constexpr int kChannelStep = 36;
constexpr int kCommandStep = 48;
constexpr int kChannelWidth = 34;
constexpr int kCommandWidth = 46;
constexpr int kButtonHeight = 26;
constexpr int kChannelRow = 46;
// Command rows are 30 pixels apart with 26-pixel buttons, leaving a 4-pixel gap.
constexpr int kRow1 = 78;
constexpr int kRow2 = 108;
constexpr int kRow3 = 138;
constexpr int kRow4 = 168;

// Column(2) = 652 + 96 = 748, and with a width of 46 that button ends at 794, inside the 800-pixel
// window.
constexpr int Column(int i) {
    return kSideLeft + i * kCommandStep;
}
// ChannelColumn(3) = 652 + 108 = 760, and with a width of 34 it also ends at 794.
constexpr int ChannelColumn(int i) {
    return kSideLeft + i * kChannelStep;
}

// Bottom bar: the window buttons share the corner that the docked strip keeps.
constexpr int kBarButtonTop = 565;
// These pixel sizes are passed to PictureAt, which converts only the position.
constexpr int kStatePictureWidth = 66;
constexpr int kStatePictureHeight = 28;

// Disk gauge: ten segments under the side panel.
constexpr int kGaugeLeft = 686;
// The gauge's top and its segment pitch and size are all in pixels, not dialog units.
constexpr int kGaugeTop = 560;
constexpr int kGaugeStep = 11;
constexpr int kGaugeWidth = 9;
constexpr int kGaugeHeight = 12;

// Segment ids follow IDC_GAUGE1 in order. Segment i starts at 686 + 11i, so segment 9 spans 785 to
// 794, and every segment starts with the used picture.
constexpr MainControl Gauge(int i) {
    return MainControl{IDC_GAUGE1 + i,
                       K::Picture,
                       kGaugeLeft + i * kGaugeStep,
                       kGaugeTop,
                       kGaugeWidth,
                       kGaugeHeight,
                       kGaugeUsedBitmap,
                       0,
                       0,
                       "",
                       true,
                       kNoTextColour};
}

// Order matters because later entries lie above earlier ones. Several entries share a rectangle
// with another and start hidden: the pressed channel buttons, IDC_UNLOCK over IDC_LOCK,
// IDC_ALARM_RESTART over IDC_ALARM_STOP, and IDC_LARGE and the strip alarm picture in the corner
// of IDC_SMALL and IDC_ALARM_PICTURE. Showing one and hiding its partner swaps the look in place.
constexpr MainControl kControls[] = {
    // Video panes: the split layout, and the big pane of the enlarged one.
    Units(IDC_SPLIT_PANE1, K::Pane, 6, 13, 179, 145, false),
    Units(IDC_SPLIT_PANE1 + 1, K::Pane, 187, 13, 177, 145, false),
    Units(IDC_SPLIT_PANE1 + 2, K::Pane, 6, 160, 179, 143, false),
    Units(IDC_SPLIT_PANE1 + 3, K::Pane, 187, 160, 177, 143, false),
    Units(IDC_BIG_PANE, K::Pane, 5, 11, 359, 292, false),

    // Channel names above and below the panes.
    Units(IDC_NAME_LABEL1, K::ColourLabel, 32, 2, 61, 8, true, 0, kWhite),
    Units(IDC_NAME_LABEL2, K::ColourLabel, 303, 2, 61, 8, true, 0, kWhite),
    Units(IDC_NAME_LABEL3, K::ColourLabel, 32, 306, 61, 8, true, 0, kWhite),
    Units(IDC_NAME_LABEL4, K::ColourLabel, 303, 306, 61, 8, true, 0, kWhite),
    // Status captions and remote-viewer markers of the side panel.
    Units(IDC_STATUS_LABEL1, K::ColourLabel, 389, 145, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_STATUS_LABEL2, K::ColourLabel, 389, 157, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_STATUS_LABEL3, K::ColourLabel, 389, 169, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_STATUS_LABEL4, K::ColourLabel, 389, 181, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_REMOTE_LABEL1, K::ColourLabel, 420, 145, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_REMOTE_LABEL2, K::ColourLabel, 420, 157, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_REMOTE_LABEL3, K::ColourLabel, 420, 169, 29, 8, true, 0, kCaptionBlue),
    Units(IDC_REMOTE_LABEL4, K::ColourLabel, 420, 181, 29, 8, true, 0, kCaptionBlue),
    Label(IDC_EXIT_TIME_LABEL, 446, 4, 60, 14, kWhite),
    Label(IDC_FREE_SPACE_LABEL, 700, 578, 50, 14, kWhite),

    // The event list inside its group box (the group takes the template's rectangle).
    Units(IDC_EVENT_GROUP, K::GroupBox, 373, 223, 80, 81, true),
    MainControl{IDC_EVENT_LIST, K::ListBox, 657, 404, 132, 124, 0, 0, 0, "", true, kNoTextColour},

    MainControl{IDC_CLOCK, K::Clock, 662, 6, 122, 34, 0, 0, 0, "", true, kNoTextColour},

    // Channel state pictures at the template's places.
    PictureAt(IDC_STATE_PICTURE1, 101, 324, kStatePictureWidth, kStatePictureHeight, 155),
    PictureAt(IDC_STATE_PICTURE1 + 1, 154, 316, kStatePictureWidth, kStatePictureHeight, 159),
    PictureAt(IDC_STATE_PICTURE1 + 2, 196, 317, kStatePictureWidth, kStatePictureHeight, 163),
    PictureAt(IDC_STATE_PICTURE1 + 3, 238, 327, kStatePictureWidth, kStatePictureHeight, 167),
    Gauge(0),
    Gauge(1),
    Gauge(2),
    Gauge(3),
    Gauge(4),
    Gauge(5),
    Gauge(6),
    Gauge(7),
    Gauge(8),
    Gauge(9),

    // Channel buttons; the pressed looks are separate buttons at the same places.
    Button(IDC_CHANNEL1, ChannelColumn(0), kChannelRow, kChannelWidth, kButtonHeight, 135, 0,
           "CH1"),
    Button(IDC_CHANNEL2, ChannelColumn(1), kChannelRow, kChannelWidth, kButtonHeight, 136, 0,
           "CH2"),
    Button(IDC_CHANNEL3, ChannelColumn(2), kChannelRow, kChannelWidth, kButtonHeight, 137, 0,
           "CH3"),
    Button(IDC_CHANNEL4, ChannelColumn(3), kChannelRow, kChannelWidth, kButtonHeight, 138, 0,
           "CH4"),
    Button(IDC_CHANNEL1_PRESSED, ChannelColumn(0), kChannelRow, kChannelWidth, kButtonHeight, 204,
           0, "CH1", false),
    Button(IDC_CHANNEL2_PRESSED, ChannelColumn(1), kChannelRow, kChannelWidth, kButtonHeight, 206,
           0, "CH2", false),
    Button(IDC_CHANNEL3_PRESSED, ChannelColumn(2), kChannelRow, kChannelWidth, kButtonHeight, 207,
           0, "CH3", false),
    Button(IDC_CHANNEL4_PRESSED, ChannelColumn(3), kChannelRow, kChannelWidth, kButtonHeight, 205,
           0, "CH4", false),
    Button(IDC_CAMERA_ON, Column(0), kRow1, kCommandWidth, kButtonHeight, 140, IDS_MENU_CAMERA_ON,
           "ON"),
    Button(IDC_CAMERA_OFF, Column(1), kRow1, kCommandWidth, kButtonHeight, 139, IDS_MENU_CAMERA_OFF,
           "OFF"),
    Button(IDC_CAMERA_SETUP, Column(2), kRow1, kCommandWidth, kButtonHeight, 148,
           IDS_MENU_CAMERA_SETUP, "SETUP"),
    Button(IDC_RECORD, Column(0), kRow2, kCommandWidth, kButtonHeight, 147, 147, "SAVE"),
    Button(IDC_MOTION, Column(1), kRow2, kCommandWidth, kButtonHeight, 146, 148, "MOTION"),
    Button(IDC_RECORD_MOTION, Column(2), kRow2, kCommandWidth, kButtonHeight, 237, 385,
           "SAVEMOTION"),
    Button(IDC_ROTATION, Column(0), kRow3, kCommandWidth, kButtonHeight, 154, 151, "Rot"),
    Button(IDC_LOCK, Column(1), kRow3, kCommandWidth, kButtonHeight, 145, IDS_LOCKED_CAPTION,
           "Lock"),
    Button(IDC_UNLOCK, Column(1), kRow3, kCommandWidth, kButtonHeight, 177, 154, "Warn", false),
    Button(IDC_ADMIN, Column(2), kRow3, kCommandWidth, kButtonHeight, 150, 153, "Admin"),
    Button(IDC_ALARM_SETUP, Column(0), kRow4, kCommandWidth, kButtonHeight, 151, 152, "Alarm"),
    Button(IDC_EVENT_LOG, Column(1), kRow4, kCommandWidth, kButtonHeight, 152, 149, "Log"),
    Button(IDC_PLAYER, Column(2), kRow4, kCommandWidth, kButtonHeight, 153, 150, "Med"),

    // Bottom bar: window buttons and the alarm picture in the corner the strip keeps, then
    // the alarm stop, Panel and HELP left of the panel cut.
    MainControl{IDC_ALARM_PICTURE, K::SkinButton, 6, 561, 34, 34, kAlarmIdleBitmap, kAlarmLitBitmap,
                0, "", false, kNoTextColour},
    Button(IDC_SMALL, 44, kBarButtonTop, 36, kButtonHeight, 143, 145, "SMALL"),
    Button(IDC_TRAY, 82, kBarButtonTop, 36, kButtonHeight, 192, IDS_SCREEN_HIDING, "tray"),
    Button(IDC_EXIT, 120, kBarButtonTop, 36, kButtonHeight, 141, IDS_EXIT_CAPTION, "Exit"),
    Button(IDC_ALARM_STOP, 494, 563, 44, 30, 266, 440, "Alram StopCtrol"),
    MainControl{IDC_ALARM_RESTART, K::SkinButton, 494, 563, 44, 30, kAlarmSuspendedBitmap,
                kAlarmSuspendedLitBitmap, 0, "", false, kNoTextColour},
    Button(IDC_PANEL, 544, kBarButtonTop, kCommandWidth, kButtonHeight, 149, 144, "Panel"),
    Button(IDC_HELP, 594, kBarButtonTop, kCommandWidth, kButtonHeight, 236, 386, "HELP", false),

    // Small panes of the enlarged layout, over the status captions and the event list.
    Units(IDC_SMALL_PANE1, K::Picture, 371, 114, 83, 67, false, kSmallPaneBitmap),
    Units(IDC_SMALL_PANE1 + 1, K::Picture, 371, 181, 83, 67, false, kSmallPaneBitmap),
    Units(IDC_SMALL_PANE1 + 2, K::Picture, 371, 248, 83, 67, false, kSmallPaneBitmap),

    // The docked strip: its background (a static bitmap takes its picture's size, the whole
    // bar), its panes, and the two controls it shows in the corner.
    MainControl{IDC_STRIP_BACKGROUND, K::Picture, 0, 0, kDockedStripWidth, 603,
                kStripBackgroundBitmap, 0, 0, "", false, kNoTextColour},
    Units(IDC_STRIP_PANE1, K::Pane, 0, 1, 92, 79, false),
    Units(IDC_STRIP_PANE1 + 1, K::Pane, 0, 80, 92, 79, false),
    Units(IDC_STRIP_PANE1 + 2, K::Pane, 0, 159, 92, 79, false),
    Units(IDC_STRIP_PANE1 + 3, K::Pane, 0, 238, 92, 79, false),
    Button(IDC_LARGE, 44, kBarButtonTop, 36, kButtonHeight, 142, 0, "Large", false),
    MainControl{IDC_STRIP_ALARM_PICTURE, K::SkinButton, 6, 561, 34, 34, kAlarmIdleBitmap,
                kAlarmLitBitmap, 0, "", false, kNoTextColour},
};

}  // namespace

// The span views the static array directly, so it stays valid for the program's lifetime.
std::span<const MainControl> MainWindowControls() {
    return kControls;
}

const MainControl* FindMainControl(int id) {
    // A linear search over the table, so with a repeated id the first entry wins.
    const auto it = std::find_if(std::begin(kControls), std::end(kControls),
                                 [id](const MainControl& c) { return c.id == id; });
    // The pointer points into static storage and never needs freeing.
    return it != std::end(kControls) ? &*it : nullptr;
}

}  // namespace dvr
