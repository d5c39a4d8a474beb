// The one place that fixes where every control of the main window (template 102) stands, in
// pixels of the 800 x 603 window. Rectangles that the template gives in dialog units are
// converted at 1.75 pixels per unit on both axes; the rest are placed here.
#pragma once

#include <QRect>
#include <span>

namespace dvr {

// 1.75 pixels per dialog unit, halves rounded up; edges are converted, not sizes, so that
// neighbouring controls stay neighbours.
constexpr int DialogUnitsToPixels(int units) {
    return (units * 7 + 2) / 4;
}

// The window, the window with its side panel cut off, and the docked strip.
constexpr int kMainLayoutWidth = 800;
constexpr int kMainLayoutHeight = 603;
constexpr int kMainPanelCut = 647;
constexpr int kDockedStripWidth = 161;

enum class MainControlKind {
    Pane,         // placeholder a video window is laid over
    Picture,      // static bitmap
    HoverButton,  // CHoverButton: three-frame strip
    SkinButton,   // CSkinButton: normal and hover-and-pressed pictures
    ColourLabel,  // CColorLabel over the skin
    Clock,        // CDigitalClock
    ListBox,
    GroupBox,
};

constexpr unsigned kNoTextColour = 0xFFFFFFFFu;

struct MainControl {
    int id;
    MainControlKind kind;
    int x, y, width, height;
    int bitmap;         // skin bitmap id, 0 none
    int pressedBitmap;  // SkinButton: the hover-and-pressed picture, 0 none
    int toolTip;        // string id, 0 none
    const char* caption;
    bool shownAtStart;
    unsigned textColour;  // COLORREF of a label, kNoTextColour for the others

    constexpr QRect Rect() const { return QRect(x, y, width, height); }
};

// Every control, in the order they are created (later ones lie above earlier ones).
std::span<const MainControl> MainWindowControls();
// nullptr for an id the main window does not have.
const MainControl* FindMainControl(int id);

}  // namespace dvr
