/*
 * CHoverButton draws one frame of a three-frame strip, chosen by ChooseHoverFrame from isDown and
 * m_hovering. The enter, leave and hide events keep m_hovering and m_hoverState current. event()
 * shows the button's own tip text instead of the widget's tool tip.
 */
#include "dvr/shell/hover_button.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "dvr/shell/skin_bitmaps.h"

namespace dvr {

// Pressed wins over hover.
HoverFrame ChooseHoverFrame(bool pressed, bool hovering) {
    if (pressed) {
        return HoverFrame::Pressed;
    }
    return hovering ? HoverFrame::Hover : HoverFrame::Normal;
}

CHoverButton::CHoverButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

bool CHoverButton::LoadBitmap(int resourceId) {
    const QPixmap strip = LoadSkinBitmap(resourceId);
    if (strip.isNull()) {
        return false;
    }
    SetStrip(strip);
    return true;
}

void CHoverButton::SetStrip(const QPixmap& strip) {
    m_strip = strip;
    // Rounded down: a 100-pixel strip gives 33-pixel frames, and its last pixel column is never
    // drawn.
    m_frameWidth = strip.width() / 3;
    m_frameHeight = strip.height();
    resize(m_frameWidth, m_frameHeight);
    update();
}

QSize CHoverButton::sizeHint() const {
    return QSize(m_frameWidth, m_frameHeight);
}

void CHoverButton::SetToolTipText(const QString& text, bool activate) {
    if (text.isNull()) {
        return;
    }
    // On the first call this switches the tip off, but the next lines set the text and the wanted
    // state anyway.
    ActivateToolTip();
    m_toolTip = text;
    m_toolTipActive = activate;
}

void CHoverButton::ActivateToolTip() {
    if (m_toolTipCreated) {
        return;
    }
    m_toolTipCreated = true;
    m_toolTipActive = false;
}

bool CHoverButton::event(QEvent* event) {
    // Every ToolTip event is consumed here, so the base class never shows the widget's toolTip
    // property; an inactive or empty tip is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_toolTipActive && !m_toolTip.isEmpty()) {
            QToolTip::showText(help->globalPos(), m_toolTip, this, rect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractButton::event(event);
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    m_hoverState = 2;
    update();
    QAbstractButton::leaveEvent(event);
}

// Hidden under the pointer (SMALL when the window docks) the button gets no leave; shown
// again it would keep its highlight until the pointer next crossed it.
void CHoverButton::hideEvent(QHideEvent* event) {
    if (m_hovering) {
        m_hovering = false;
        m_hoverState = 2;
    }
    QAbstractButton::hideEvent(event);
}

void CHoverButton::paintEvent(QPaintEvent*) {
    // A missing strip or one narrower than three pixels paints nothing.
    if (m_strip.isNull() || m_frameWidth <= 0) {
        return;
    }
    const HoverFrame frame = CurrentFrame();
    if (frame == HoverFrame::Hover) {
        // Set while painting, so the state reaches 1 only once the hover frame was actually drawn.
        m_hoverState = 1;
    }
    QPainter painter(this);
    // The enum values are the frame positions: Normal at x 0, Pressed at one frame width, Hover at
    // two.
    painter.drawPixmap(0, 0, m_strip, static_cast<int>(frame) * m_frameWidth, 0, m_frameWidth,
                       m_frameHeight);
}

}  // namespace dvr
