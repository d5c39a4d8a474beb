/*
 * Builds the main window's controls without their behaviour. BuildMainSkeleton gives the dialog
 * the main skin and the fixed layout size, then walks MainWindowControls. It creates each entry
 * through MakeControl, names it by its id, places it and sets its start-up visibility. MakeControl
 * chooses the widget class by the entry's kind and applies that kind's picture, caption, tool tip
 * or colours. The returned map keys each widget by its id, and the dialog owns every widget as its
 * parent.
 */
#include "dvr/shell/skin_skeleton.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "dvr/shell/colour_label.h"
#include "dvr/shell/digital_clock.h"
#include "dvr/shell/hover_button.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_button.h"
#include "dvr/shell/skin_dialog.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// The on-screen event list reads as part of the skin: the skin's dark well shows through, the
// time lines in the accent colour above the text lines, long lines cut with an ellipsis (the
// whole line is the item's tip), no horizontal scroll bar, a slim vertical one when needed.
QListWidget* MakeEventList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    // Every item is a single line that is never wrapped, so uniform sizes hold and let the list
    // skip measuring each item.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // Together with the transparent background in the style sheet, this lets the skin show through
    // the list instead of a filled box.
    list->viewport()->setAutoFillBackground(false);
    list->setStyleSheet(
        "QListWidget { background: transparent; color: #d6dee7; font-size: 10px; }"
        "QListWidget::item { padding: 0px; border: none; }"
        "QScrollBar:vertical { background: #06080a; width: 6px; margin: 0px; }"
        "QScrollBar::handle:vertical { background: #475566; min-height: 12px; "
        "border-radius: 3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
    return list;
}

QWidget* MakeControl(const MainControl& c, QWidget* parent) {
    switch (c.kind) {
        case MainControlKind::Pane: {
            auto* pane = new QWidget(parent);
            // The pane only holds children, and skips painting its own background so the skin
            // stays visible under it.
            pane->setAttribute(Qt::WA_NoSystemBackground);
            return pane;
        }
        case MainControlKind::Picture: {
            auto* picture = new QLabel(parent);
            // An unknown bitmap id gives a null pixmap, so the label shows nothing.
            picture->setPixmap(LoadSkinBitmap(c.bitmap));
            return picture;
        }
        case MainControlKind::HoverButton: {
            auto* button = new CHoverButton(parent);
            button->setText(QString::fromUtf8(c.caption));
            button->LoadBitmap(c.bitmap);
            if (c.toolTip != 0) {
                // Only a non-zero tool tip id is looked up in the string table.
                button->SetToolTipText(QString::fromStdString(platform::Strings::Get(c.toolTip)));
            }
            return button;
        }
        case MainControlKind::SkinButton: {
            auto* button = new CSkinButton(parent);
            // The pressed id serves as both the hover and the pressed picture. A negative id makes
            // the normal picture stand in for both.
            button->LoadBitmaps(c.bitmap, c.pressedBitmap, c.pressedBitmap);
            return button;
        }
        case MainControlKind::ColourLabel: {
            auto* label = new CColorLabel(parent);
            label->SetTextColor(c.textColour);
            return label;
        }
        case MainControlKind::Clock: {
            auto* clock = new CDigitalClock(parent);
            // Lit segments are white and unlit ones dark grey. Both values have equal bytes, so
            // the byte order does not matter.
            clock->SetSegmentColor(0xFFFFFF);
            clock->SetDimSegmentColor(0x323232);
            return clock;
        }
        case MainControlKind::ListBox:
            return MakeEventList(parent);
        case MainControlKind::GroupBox: {
            // The skin draws the frame; the box only keeps its place.
            auto* group = new QGroupBox(parent);
            group->setFlat(true);
            group->setStyleSheet("QGroupBox { border: none; background: transparent; }");
            return group;
        }
    }
    return nullptr;
}

}  // namespace

std::map<int, QWidget*> BuildMainSkeleton(CSkinDialog& dialog) {
    // The background comes before the size, and every control is a child of the dialog, which
    // deletes them with itself.
    dialog.LoadSkinFromResource(kMainSkinBitmap);
    dialog.resize(kMainLayoutWidth, kMainLayoutHeight);
    std::map<int, QWidget*> controls;
    for (const MainControl& c : MainWindowControls()) {
        QWidget* widget = MakeControl(c, &dialog);
        // The object name is the id in decimal, so a control can also be found with findChild.
        widget->setObjectName(QString::number(c.id));
        widget->setGeometry(c.Rect());
        widget->setVisible(c.shownAtStart);
        // If two entries share an id, the later widget replaces the earlier one in the map, but
        // both stay on the dialog.
        controls[c.id] = widget;
    }
    return controls;
}

}  // namespace dvr
