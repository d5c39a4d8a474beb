// The main window's layout table against the rules the window lives by: what the docked strip
// and the cut-off panel show, what the enlarged layout covers, and that every picture fits
// the control that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dvr/core/control_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_bitmaps.h"

namespace dvr {
namespace {

// An unknown id gives an empty QRect, so a missing control fails the comparison instead of
// crashing the test.
QRect RectOf(int id) {
    const MainControl* c = FindMainControl(id);
    return c != nullptr ? c->Rect() : QRect();
}

// The whole table is scanned, so a duplicated entry raises the count.
int CountOf(MainControlKind kind) {
    const auto controls = MainWindowControls();
    return static_cast<int>(std::count_if(controls.begin(), controls.end(),
                                          [kind](const MainControl& c) { return c.kind == kind; }));
}

TEST(MainWindowLayout, HoldsEveryControlOnceInsideTheWindow) {
    // Checked at compile time: the layout table and the dialog must agree on the window size.
    static_assert(kMainLayoutWidth == kMainWidth && kMainLayoutHeight == kMainHeight);
    std::set<int> ids;
    for (const MainControl& c : MainWindowControls()) {
        // insert sets .second to false when the id is already in the set, which catches duplicate
        // ids.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id;
        EXPECT_TRUE(QRect(0, 0, kMainWidth, kMainHeight).contains(c.Rect())) << c.id;
        EXPECT_FALSE(c.Rect().isEmpty()) << c.id;
    }
    EXPECT_EQ(CountOf(MainControlKind::HoverButton), 28);
    EXPECT_EQ(CountOf(MainControlKind::SkinButton), 3);
    EXPECT_EQ(CountOf(MainControlKind::ColourLabel), 14);
    EXPECT_EQ(CountOf(MainControlKind::Clock), 1);
    // Gauge ids must be ten consecutive values starting at IDC_GAUGE1.
    for (int id = IDC_GAUGE1; id < IDC_GAUGE1 + 10; ++id) {
        EXPECT_NE(FindMainControl(id), nullptr) << id;
    }
    // An id absent from the table gives nullptr, not some default control.
    EXPECT_EQ(FindMainControl(4242), nullptr);
}

TEST(MainWindowLayout, DialogUnitsBecomePixelsAtOneAndThreeQuarters) {
    // Pixels are dialog units times 1.75. 92 units give exactly 161, while 1 unit gives 1.75 and
    // becomes 2.
    EXPECT_EQ(DialogUnitsToPixels(92), 161);
    EXPECT_EQ(DialogUnitsToPixels(4), 7);
    EXPECT_EQ(DialogUnitsToPixels(1), 2);  // halves round up
    EXPECT_EQ(RectOf(IDC_SPLIT_PANE1), QRect(11, 23, 313, 254));
    EXPECT_EQ(RectOf(IDC_SMALL_PANE1), QRect(649, 200, 146, 117));
    // The four strip panes fill the docked bar from top to bottom without a gap.
    int top = RectOf(IDC_STRIP_PANE1).top();
    for (int i = 0; i < 4; ++i) {
        const QRect pane = RectOf(IDC_STRIP_PANE1 + i);
        EXPECT_EQ(pane.left(), 0);
        EXPECT_EQ(pane.width(), kDockedStripWidth);
        EXPECT_EQ(pane.top(), top);
        top = pane.bottom() + 1;
    }
}

TEST(MainWindowLayout, ThePanelCutFallsBetweenThePanesAndTheSidePanel) {
    for (int id : std::initializer_list<int>{IDC_SPLIT_PANE1 + 1, IDC_SPLIT_PANE1 + 3, IDC_BIG_PANE,
                                             IDC_NAME_LABEL2, IDC_NAME_LABEL4, IDC_PANEL}) {
        // right() is the last column inside the rect, so being strictly less than the cut puts the
        // control wholly to the left of it.
        EXPECT_LT(RectOf(id).right(), kMainPanelCut) << id;
    }
    for (int id : {IDC_SMALL_PANE1, IDC_STATUS_LABEL1, IDC_EVENT_GROUP, IDC_CLOCK}) {
        // left() at or past the cut puts the control wholly in the part that narrowing the window
        // removes.
        EXPECT_GE(RectOf(id).left(), kMainPanelCut) << id;
    }
}

// Controls shown at start never overlap, except a container and its content.
TEST(MainWindowLayout, ControlsShownAtStartDoNotOverlap) {
    const auto controls = MainWindowControls();
    // Starting j after i checks each unordered pair exactly once.
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const MainControl& a = controls[i];
            const MainControl& b = controls[j];
            if (!a.shownAtStart || !b.shownAtStart) {
                continue;
            }
            // The exemption applies only when the earlier control in the table is the group box
            // containing the other. Containment in the reverse order still counts as an overlap.
            if (a.Rect().contains(b.Rect()) && a.kind == MainControlKind::GroupBox) {
                continue;
            }
            EXPECT_FALSE(a.Rect().intersects(b.Rect())) << a.id << " and " << b.id;
        }
    }
}

TEST(MainWindowLayout, TheDockedStripShowsOnlyItsOwnControls) {
    // bar spans the full window height at the strip's width, starting at the left edge.
    const QRect bar(0, 0, kDockedStripWidth, kMainHeight);
    // Docking hides these; the strip shows its background, panes, Large and 1181.
    const std::set<int> hiddenWhenDocked = {IDC_EXIT, IDC_SMALL, IDC_TRAY, IDC_ALARM_PICTURE,
                                            IDC_NAME_LABEL3};
    const std::set<int> strip = {IDC_STRIP_BACKGROUND,   IDC_STRIP_PANE1,     IDC_STRIP_PANE1 + 1,
                                 IDC_STRIP_PANE1 + 2,    IDC_STRIP_PANE1 + 3, IDC_LARGE,
                                 IDC_STRIP_ALARM_PICTURE};
    for (int id : strip) {
        EXPECT_TRUE(bar.contains(RectOf(id))) << id;
    }
    // The strip background must fill the bar exactly, not just lie inside it.
    EXPECT_EQ(RectOf(IDC_STRIP_BACKGROUND), bar);
    // Anything else still shown in the bar must lie under the strip's background.
    const auto controls = MainWindowControls();
    const auto background =
        std::find_if(controls.begin(), controls.end(),
                     [](const MainControl& c) { return c.id == IDC_STRIP_BACKGROUND; });
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (it->shownAtStart && it->Rect().intersects(bar) && !hiddenWhenDocked.count(it->id)) {
            // Iterators are compared by table position. Any control shown at start that overlaps
            // the bar and is not hidden by docking must come before the strip background in the
            // table.
            EXPECT_LT(it, background) << it->id << " would show on top of the docked strip";
        }
    }
    // Large and the strip's alarm picture take the places of SMALL and the alarm picture.
    EXPECT_EQ(RectOf(IDC_LARGE), RectOf(IDC_SMALL));
    EXPECT_EQ(RectOf(IDC_STRIP_ALARM_PICTURE), RectOf(IDC_ALARM_PICTURE));
}

TEST(MainWindowLayout, TheEnlargedLayoutCoversOnlyWhatItHides) {
    QRect side;
    // Starting from an empty QRect, |= builds the bounding box of the three small panes.
    for (int i = 0; i < 3; ++i) {
        side |= RectOf(IDC_SMALL_PANE1 + i);
    }
    const std::set<int> hiddenWhenEnlarged = {
        IDC_EVENT_LIST,     IDC_EVENT_GROUP,   IDC_STATUS_LABEL1, IDC_STATUS_LABEL2,
        IDC_STATUS_LABEL3,  IDC_STATUS_LABEL4, IDC_REMOTE_LABEL1, IDC_REMOTE_LABEL2,
        IDC_REMOTE_LABEL3,  IDC_REMOTE_LABEL4, IDC_SMALL_PANE1,   IDC_SMALL_PANE1 + 1,
        IDC_SMALL_PANE1 + 2};
    for (const MainControl& c : MainWindowControls()) {
        // Controls that enlarging hides are exempt. Every other control shown at start must stay
        // clear of the side area.
        if (c.shownAtStart && !hiddenWhenEnlarged.count(c.id)) {
            EXPECT_FALSE(c.Rect().intersects(side)) << c.id;
        }
    }
}

TEST(MainWindowLayout, ControlsSharingAPlaceAreNeverShownTogether) {
    const std::pair<int, int> pairs[] = {
        {IDC_CHANNEL1, IDC_CHANNEL1_PRESSED},
        {IDC_CHANNEL2, IDC_CHANNEL2_PRESSED},
        {IDC_CHANNEL3, IDC_CHANNEL3_PRESSED},
        {IDC_CHANNEL4, IDC_CHANNEL4_PRESSED},
        {IDC_LOCK, IDC_UNLOCK},
        {IDC_ALARM_STOP, IDC_ALARM_RESTART},
    };
    // Each pair must share one rect, with the first shown at start and the second hidden.
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(RectOf(a), RectOf(b)) << a;
        EXPECT_TRUE(FindMainControl(a)->shownAtStart) << a;
        EXPECT_FALSE(FindMainControl(b)->shownAtStart) << b;
    }
}

// The pictures are drawn from this table; a change of a control's size without drawing the
// skin again shows up here.
TEST(MainWindowLayout, EveryPictureExistsAndFitsItsControl) {
    for (const SkinBitmap& bitmap : SkinBitmaps()) {
        // A null image means the bitmap for that table entry could not be loaded.
        EXPECT_FALSE(LoadSkinBitmap(bitmap.id).isNull()) << bitmap.name;
    }
    EXPECT_EQ(LoadSkinBitmap(kMainSkinBitmap).size(), QSize(kMainWidth, kMainHeight));
    for (const MainControl& c : MainWindowControls()) {
        // 0 means the control has no picture, so there is nothing to size.
        if (c.bitmap == 0) {
            continue;
        }
        const QSize size = LoadSkinBitmap(c.bitmap).size();
        if (c.kind == MainControlKind::HoverButton) {
            // A hover button's picture is three control-sized frames side by side.
            EXPECT_EQ(size, QSize(c.width * 3, c.height)) << c.id;
        } else {
            EXPECT_EQ(size, c.Rect().size()) << c.id;
        }
        if (c.pressedBitmap != 0) {
            // A pressed picture, when present, must match the control's size exactly.
            EXPECT_EQ(LoadSkinBitmap(c.pressedBitmap).size(), c.Rect().size()) << c.id;
        }
    }
    for (int ch = 1; ch <= 4; ++ch) {
        // Every state picture of every channel must fit that channel's state picture control.
        for (int state = 0; state < kChannelStates; ++state) {
            EXPECT_EQ(LoadSkinBitmap(StateBitmapId(ch, state)).size(),
                      RectOf(IDC_STATE_PICTURE1 + ch - 1).size())
                << ch << " " << state;
        }
    }
    // An out-of-range channel or state gives 0, the same value the table uses for no picture.
    EXPECT_EQ(StateBitmapId(5, 1), 0);
    EXPECT_EQ(StateBitmapId(1, 5), 0);
    EXPECT_EQ(LoadSkinBitmap(kGaugeFreeBitmap).size(), RectOf(IDC_GAUGE1).size());
    // An unknown bitmap id has no path.
    EXPECT_TRUE(SkinBitmapPath(9999).isEmpty());
}

}  // namespace
}  // namespace dvr
