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

QWidget* MakeControl(const MainControl& c, QWidget* parent) {
    switch (c.kind) {
        case MainControlKind::Pane: {
            auto* pane = new QWidget(parent);
            pane->setAttribute(Qt::WA_NoSystemBackground);
            return pane;
        }
        case MainControlKind::Picture: {
            auto* picture = new QLabel(parent);
            picture->setPixmap(LoadSkinBitmap(c.bitmap));
            return picture;
        }
        case MainControlKind::HoverButton: {
            auto* button = new CHoverButton(parent);
            button->setText(QString::fromUtf8(c.caption));
            button->LoadBitmap(c.bitmap);
            if (c.toolTip != 0) {
                button->SetToolTipText(QString::fromStdString(platform::Strings::Get(c.toolTip)));
            }
            return button;
        }
        case MainControlKind::SkinButton: {
            auto* button = new CSkinButton(parent);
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
            clock->SetSegmentColor(0xFFFFFF);
            clock->SetDimSegmentColor(0x323232);
            return clock;
        }
        case MainControlKind::ListBox:
            return new QListWidget(parent);
        case MainControlKind::GroupBox:
            return new QGroupBox(parent);
    }
    return nullptr;
}

}  // namespace

std::map<int, QWidget*> BuildMainSkeleton(CSkinDialog& dialog) {
    dialog.LoadSkinFromResource(kMainSkinBitmap);
    dialog.resize(kMainLayoutWidth, kMainLayoutHeight);
    std::map<int, QWidget*> controls;
    for (const MainControl& c : MainWindowControls()) {
        QWidget* widget = MakeControl(c, &dialog);
        widget->setObjectName(QString::number(c.id));
        widget->setGeometry(c.Rect());
        widget->setVisible(c.shownAtStart);
        controls[c.id] = widget;
    }
    return controls;
}

}  // namespace dvr
