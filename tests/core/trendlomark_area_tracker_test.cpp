// The rectangle the user draws on a channel's picture and the rules that tie it to the area.
#include <gtest/gtest.h>

#include "settings_app/area_tracker.h"

namespace {

using namespace trendlomark;

TEST(TrendlomarkTracker, OnlyARectangleInsideThePictureAndNotTinyIsDrawnAndTaken) {
    struct Case {
        FormRect rect;
        bool drawable;
    };
    const Case cases[] = {
        {{150, 150, 230, 230}, true},  {{230, 230, 150, 150}, true},  // drawn backwards
        {{38, 100, 200, 200}, false},                                 // touches x 38
        {{39, 76, 200, 200}, false},                                  // touches y 76
        {{39, 77, 358, 315}, true},                                   // the whole picture
        {{39, 77, 359, 315}, false},   {{39, 77, 358, 316}, false},
        {{100, 100, 130, 130}, false},  // 30 x 30
        {{100, 100, 131, 105}, true},   // wider than 30
        {{100, 100, 105, 131}, true},   // taller than 30
    };
    for (const Case& c : cases) {
        AreaTracker tracker;
        tracker.SetRect(c.rect);
        EXPECT_EQ(tracker.Drawable().has_value(), c.drawable)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
    EXPECT_EQ(ToPicture({150, 150, 230, 230}), (PictureRect{112, 74, 192, 154}).Normalized());
}

TEST(TrendlomarkTracker, PageOpensOnTheStoredAreaOrTheDefault) {
    AreaTracker tracker;
    tracker.SetRect({50, 90, 150, 190});
    tracker.PlaceOnStoredArea({12, 0, 100, 100});  // one value 0: stays where it was
    EXPECT_EQ(tracker.Rect(), (FormRect{50, 90, 150, 190}));
    tracker.PlaceOnStoredArea({10, 20, 110, 120});
    EXPECT_EQ(tracker.Rect(), (FormRect{48, 96, 148, 196}));
    tracker.PlaceOnStoredArea({0, 0, 0, 0});
    EXPECT_EQ(tracker.Rect(), kDefaultTrackerRect);
}

TEST(TrendlomarkTracker, PressOffTheTrackerDrawsAnewOnItMovesOrResizes) {
    AreaTracker tracker;
    tracker.SetRect({150, 150, 230, 230});
    // A new rectangle, drawn up and to the left.
    tracker.Press(300, 300);
    tracker.Drag(260, 250);
    tracker.Release();
    EXPECT_EQ(tracker.Rect(), (FormRect{260, 250, 300, 300}));
    // Moved by its inside.
    tracker.Press(280, 280);
    tracker.Drag(270, 260);
    tracker.Release();
    EXPECT_EQ(tracker.Rect(), (FormRect{250, 230, 290, 280}));
    // The bottom-right handle lies outside the corner.
    EXPECT_EQ(tracker.HitTest(295, 285), AreaTracker::Hit::BottomRight);
    tracker.Press(295, 285);
    tracker.Drag(325, 305);
    tracker.Release();
    EXPECT_EQ(tracker.Rect(), (FormRect{250, 230, 320, 300}));
    // The left handle dragged past the right edge turns the rectangle round.
    tracker.Press(245, 262);
    tracker.Drag(345, 262);
    tracker.Release();
    EXPECT_EQ(tracker.Rect(), (FormRect{320, 230, 350, 300}));
}

}  // namespace
