// The rectangle the user draws, moves and resizes over a channel's picture, in the form's
// coordinates, and the rules that tie it to the stored area: the picture's top-left corner
// lies at (38, 76) of the form, so picture x = form x - 38 and picture y = form y - 76.
#pragma once

#include <optional>

#include "settings_app/settings_editor.h"

namespace trendlomark {

constexpr int kPictureLeft = 38;
constexpr int kPictureTop = 76;
// The open interval a point must lie in to count as on the picture.
constexpr int kPictureRightLimit = 359;
constexpr int kPictureBottomLimit = 316;
constexpr int kTrackerHandleSize = 10;
// Drawn rectangles no wider and no taller than this are not taken.
constexpr int kTrackerMinimumSide = 30;

struct FormRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const FormRect&) const = default;
    FormRect Normalized() const;
};

// Where the tracker goes when a channel has no stored area, and after a refused save.
constexpr FormRect kDefaultTrackerRect{150, 150, 230, 230};

// Strictly inside x 38..359 and y 76..316.
bool OnPicture(int x, int y);
PictureRect ToPicture(const FormRect& rect);
FormRect ToForm(const PictureRect& rect);

class AreaTracker {
public:
    enum class Hit {
        Nothing,
        Body,  // the rectangle and its hatched border: moves it
        TopLeft,
        Top,
        TopRight,
        Right,
        BottomRight,
        Bottom,
        BottomLeft,
        Left,
    };

    const FormRect& Rect() const { return rect_; }
    void SetRect(const FormRect& rect) { rect_ = rect; }

    // The normalised rectangle when it may be drawn and taken as the area: both corners on the
    // picture and wider or taller than 30 pixels; else nothing.
    std::optional<FormRect> Drawable() const;

    // Where a channel's page puts the tracker when it is first painted: on the stored area when
    // all four values are non-zero, on the default rectangle when all four are 0, else where it
    // was.
    void PlaceOnStoredArea(const PictureRect& stored);

    Hit HitTest(int x, int y) const;
    // The handle rectangle of a hit (resize handles lie outside the rectangle).
    FormRect HandleRect(Hit hit) const;

    // A left press on the picture: moves or resizes when it hits the tracker, else starts a
    // new rectangle at the point (it may be drawn in any direction).
    void Press(int x, int y);
    void Drag(int x, int y);
    void Release();
    bool Dragging() const { return mode_ != Hit::Nothing || rubberBand_; }

private:
    FormRect rect_{};
    Hit mode_ = Hit::Nothing;
    bool rubberBand_ = false;
    int startX_ = 0;
    int startY_ = 0;
    FormRect startRect_{};
};

}  // namespace trendlomark
