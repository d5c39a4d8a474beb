/*
 * Turns a QLabel into a three-picture button. SetBitmaps keeps the normal picture in place of any
 * missing one, and mouse events switch the look through Show. clicked is emitted only on a left
 * release inside the label.
 */
#include "dvr/shell/skin_button.h"

#include <QMouseEvent>

#include "dvr/shell/skin_bitmaps.h"

namespace dvr {

CSkinButton::CSkinButton(QWidget* parent) : QLabel(parent) {
    // Moves without a button held show the hover picture too.
    setMouseTracking(true);
}

bool CSkinButton::LoadBitmaps(int normalId, int hoverId, int pressedId) {
    bool ok = true;
    // ok records whether each requested read succeeded. A failed picture is still passed on, and a
    // null normal picture then stands in for the others too.
    const QPixmap normal = LoadSkinBitmap(normalId);
    ok = ok && !normal.isNull();
    QPixmap hover;
    if (hoverId >= 0) {
        hover = LoadSkinBitmap(hoverId);
        ok = ok && !hover.isNull();
    }
    QPixmap pressed;
    if (pressedId >= 0) {
        pressed = LoadSkinBitmap(pressedId);
        ok = ok && !pressed.isNull();
    }
    SetBitmaps(normal, hover, pressed);
    return ok;
}

void CSkinButton::SetBitmaps(const QPixmap& normal, const QPixmap& hover, const QPixmap& pressed) {
    m_normal = normal;
    m_hover = hover.isNull() ? normal : hover;
    m_pressed = pressed.isNull() ? normal : pressed;
    // Shows the current look again, so new pictures appear at once in whatever state the button is
    // in.
    Show(m_look);
}

void CSkinButton::SetPressed() {
    Show(Look::Pressed);
}

void CSkinButton::SetNormal() {
    Show(Look::Normal);
}

void CSkinButton::Show(Look look) {
    m_look = look;
    const QPixmap& picture =
        look == Look::Pressed ? m_pressed : (look == Look::Hover ? m_hover : m_normal);
    setPixmap(picture);
}

void CSkinButton::mousePressEvent(QMouseEvent* event) {
    Show(Look::Pressed);
    QLabel::mousePressEvent(event);
    event->accept();
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    Show(Look::Hover);
    QLabel::mouseReleaseEvent(event);
    event->accept();
    // A release outside the label, or with another button, changes the picture but emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    // Skips resetting the same pixmap on every move. A move while the button is held also switches
    // to the hover picture.
    if (m_look != Look::Hover) {
        Show(Look::Hover);
    }
    QLabel::mouseMoveEvent(event);
}

}  // namespace dvr
