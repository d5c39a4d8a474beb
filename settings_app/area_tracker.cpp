/*
 * Tracks one rectangle over the picture through a press, drag and release gesture. Press uses
 * HitTest to choose between moving, resizing or rubber-banding a new rectangle. Drag rebuilds the
 * rectangle from the press point and from the rectangle as it was at the press, and Release
 * normalises it and ends the gesture. Drawable and HandleRect always work on a normalised copy,
 * since a rubber band or a resize dragged past the opposite side leaves rect_ inverted until
 * Release.
 */
#include "settings_app/area_tracker.h"

#include <algorithm>
#include <cstdlib>

namespace trendlomark {

namespace {
// Half-open test: the left and top edges count as inside, the right and bottom ones do not, so
// {0,0,10,10} holds (0,0) but not (10,5), and an all-zero rectangle holds no point at all.
bool Contains(const FormRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

// Swaps corners so that left <= right and top <= bottom; a rectangle dragged up and to the left,
// such as {200,200,150,160}, becomes {150,160,200,200}.
FormRect FormRect::Normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

// All four comparisons are strict, so a point on x 38 or 359, or on y 76 or 316, is not on the
// picture.
bool OnPicture(int x, int y) {
    return x > kPictureLeft && x < kPictureRightLimit && y > kPictureTop && y < kPictureBottomLimit;
}

// Subtracts the picture origin; the default form rectangle {150,150,230,230} becomes picture
// {112,74,192,154}.
PictureRect ToPicture(const FormRect& rect) {
    return {rect.left - kPictureLeft, rect.top - kPictureTop, rect.right - kPictureLeft,
            rect.bottom - kPictureTop};
}

// Exact inverse of ToPicture, so a stored area read back lands where it was saved.
FormRect ToForm(const PictureRect& rect) {
    return {rect.left + kPictureLeft, rect.top + kPictureTop, rect.right + kPictureLeft,
            rect.bottom + kPictureTop};
}

std::optional<FormRect> AreaTracker::Drawable() const {
    const FormRect n = rect_.Normalized();
    const bool inside = OnPicture(n.left, n.top) && OnPicture(n.right, n.bottom);
    // The size test uses "or": {100,100,131,105} is 31 wide and 5 tall and passes, while a 30 by
    // 30 rectangle fails.
    const bool bigEnough =
        n.right - n.left > kTrackerMinimumSide || n.bottom - n.top > kTrackerMinimumSide;
    if (!inside || !bigEnough) {
        return std::nullopt;
    }
    return n;
}

void AreaTracker::PlaceOnStoredArea(const PictureRect& stored) {
    const bool allSet =
        stored.left != 0 && stored.top != 0 && stored.right != 0 && stored.bottom != 0;
    const bool noneSet =
        stored.left == 0 && stored.top == 0 && stored.right == 0 && stored.bottom == 0;
    // A stored area with only some values 0, such as {0,40,100,120}, matches neither branch.
    if (allSet) {
        rect_ = ToForm(stored);
    } else if (noneSet) {
        rect_ = kDefaultTrackerRect;
    }
}

// Each handle is h by h and lies just outside the normalised rectangle, with edge handles centred
// on their side. For {150,150,230,230}, midX is 190 - 5 = 185, so Top is {185,140,195,150} and
// TopLeft is {140,140,150,150}; Body and Nothing get an all-zero rectangle that Contains never
// matches.
FormRect AreaTracker::HandleRect(Hit hit) const {
    const FormRect r = rect_.Normalized();
    const int h = kTrackerHandleSize;
    const int midX = (r.left + r.right) / 2 - h / 2;
    const int midY = (r.top + r.bottom) / 2 - h / 2;
    switch (hit) {
        case Hit::TopLeft:
            return {r.left - h, r.top - h, r.left, r.top};
        case Hit::Top:
            return {midX, r.top - h, midX + h, r.top};
        case Hit::TopRight:
            return {r.right, r.top - h, r.right + h, r.top};
        case Hit::Right:
            return {r.right, midY, r.right + h, midY + h};
        case Hit::BottomRight:
            return {r.right, r.bottom, r.right + h, r.bottom + h};
        case Hit::Bottom:
            return {midX, r.bottom, midX + h, r.bottom + h};
        case Hit::BottomLeft:
            return {r.left - h, r.bottom, r.left, r.bottom + h};
        case Hit::Left:
            return {r.left - h, midY, r.left, midY + h};
        case Hit::Body:
        case Hit::Nothing:
            break;
    }
    return {};
}

AreaTracker::Hit AreaTracker::HitTest(int x, int y) const {
    const FormRect r = rect_.Normalized();
    // A rectangle shrunk to one point, as right after a rubber-band Press, has no handles or body,
    // so any press on it starts a new rectangle.
    if (r.right == r.left && r.bottom == r.top) {
        return Hit::Nothing;
    }
    // Corners are tried first. On a very narrow rectangle an edge handle overlaps a corner handle,
    // and the corner wins.
    for (Hit handle : {Hit::TopLeft, Hit::TopRight, Hit::BottomRight, Hit::BottomLeft, Hit::Top,
                       Hit::Right, Hit::Bottom, Hit::Left}) {
        if (Contains(HandleRect(handle), x, y)) {
            return handle;
        }
    }
    // The hatched border around the rectangle moves it like the inside does.
    const int h = kTrackerHandleSize;
    // This band is the same h-wide ring the handles occupy; only the points in it that miss every
    // handle reach this test.
    if (Contains({r.left - h, r.top - h, r.right + h, r.bottom + h}, x, y)) {
        return Hit::Body;
    }
    return Hit::Nothing;
}

void AreaTracker::Press(int x, int y) {
    startX_ = x;
    startY_ = y;
    mode_ = HitTest(x, y);
    if (mode_ == Hit::Nothing) {
        rubberBand_ = true;
        // The band starts as a point at the press, and Drag moves only right and bottom, so it may
        // run in any direction until Release normalises it.
        rect_ = {x, y, x, y};
        return;
    }
    // Normalising before the gesture makes each handle move the side it is drawn on, even after an
    // inverted rectangle was set with SetRect.
    rect_ = rect_.Normalized();
    startRect_ = rect_;
}

void AreaTracker::Drag(int x, int y) {
    if (rubberBand_) {
        rect_.right = x;
        rect_.bottom = y;
        return;
    }
    // Offsets are measured from the press point and applied to startRect_, so successive drag
    // events never accumulate; moving the Body by (15,-5) from {150,150,230,230} gives
    // {165,145,245,225}. Resizes are not clamped, so a side can pass its opposite.
    const int dx = x - startX_;
    const int dy = y - startY_;
    FormRect r = startRect_;
    switch (mode_) {
        // Reached by a Drag with no Press before it, or after Release: nothing changes.
        case Hit::Nothing:
            return;
        case Hit::Body:
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            break;
        case Hit::TopLeft:
            r.left += dx;
            r.top += dy;
            break;
        case Hit::Top:
            r.top += dy;
            break;
        case Hit::TopRight:
            r.right += dx;
            r.top += dy;
            break;
        case Hit::Right:
            r.right += dx;
            break;
        case Hit::BottomRight:
            r.right += dx;
            r.bottom += dy;
            break;
        case Hit::Bottom:
            r.bottom += dy;
            break;
        case Hit::BottomLeft:
            r.left += dx;
            r.bottom += dy;
            break;
        case Hit::Left:
            r.left += dx;
            break;
    }
    rect_ = r;
}

void AreaTracker::Release() {
    // Normalising here leaves the rectangle upright for Drawable, the next Press and the save.
    rect_ = rect_.Normalized();
    mode_ = Hit::Nothing;
    rubberBand_ = false;
}

}  // namespace trendlomark
