/*
 * A borderless, always-on-top notice slides up from the bottom edge of the primary screen's work
 * area and later sinks back. A shared count of open notices shifts each new one further left. Show
 * builds a NoticeMotion and starts a timer, and each tick moves the window to the motion's next
 * geometry. Once the notice has fully sunk, it closes and deletes itself.
 */
#include "dvr/shell/popup_notify_wnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

namespace dvr {

// Counts notices that have been shown and not yet destroyed. Show raises it and the destructor
// lowers it.
int CPopupNotifyWnd::s_openCount = 0;

NoticeMotion::NoticeMotion(const QRect& workArea, int width, int height, int openCount,
                           int durationMs)
    : m_width(width), m_height(height), m_duration(durationMs) {
    // Rectangles here are Windows-like: right and bottom just outside the area.
    const int workRight = workArea.x() + workArea.width();
    // The notice's right edge sits 10 px left of the work area per open notice, plus 10. With a
    // 1920-wide area at x = 0 and one notice already open, that gives 1900.
    const int right = workRight - (openCount * 5 + 5) * 2;
    m_left = right - width;
    m_bottom = workArea.y() + workArea.height();
    m_top = m_bottom;  // nothing shows yet
}

// Once the elapsed time passes the duration, rising never becomes true again. Top climbs by
// kStepPixels until it is clamped at bottom minus height, then falls until it is clamped at
// bottom. A false return means nothing is left showing.
bool NoticeMotion::Step() {
    m_elapsed += kStepMs;
    if (m_elapsed > m_duration) {
        m_rising = false;
    }
    if (m_rising) {
        m_top = std::max(m_bottom - m_height, m_top - kStepPixels);
    } else {
        m_top = std::min(m_bottom, m_top + kStepPixels);
    }
    return m_top < m_bottom;
}

CPopupNotifyWnd::CPopupNotifyWnd(int width, int height)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      m_width(width),
      m_height(height) {
    // close() in Step therefore deletes the notice, which runs the destructor that lowers the
    // count.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_workArea = screen->availableGeometry();
    }
    m_gradient.SetColorRefs({0xFF6464, 0xFF6464, 0xFFFFFF});
}

CPopupNotifyWnd::~CPopupNotifyWnd() {
    // Only a notice that Show counted is uncounted here.
    if (m_counted) {
        --s_openCount;
    }
}

void CPopupNotifyWnd::SetText(const QString& text) {
    m_text = text;
    update();
}

void CPopupNotifyWnd::Show() {
    // A repeated Show is ignored, so the shared count is raised once per notice.
    if (m_motion) {
        return;
    }
    m_motion =
        std::make_unique<NoticeMotion>(m_workArea, m_width, m_height, s_openCount, m_durationMs);
    ++s_openCount;
    m_counted = true;
    setGeometry(m_motion->Geometry());
    m_timer.start(NoticeMotion::kStepMs, this);
}

void CPopupNotifyWnd::Step() {
    if (!m_motion) {
        return;
    }
    if (!m_motion->Step()) {
        m_timer.stop();
        hide();
        close();  // deletes the notice
        return;
    }
    setGeometry(m_motion->Geometry());
    if (!isVisible()) {
        // Shown without taking the keyboard focus from whoever has it.
        show();
    }
}

void CPopupNotifyWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_timer.timerId()) {
        Step();
        return;
    }
    QWidget::timerEvent(event);
}

void CPopupNotifyWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture belongs to the full notice; while rising only its top part is visible.
    const QRect full(0, 0, m_width, m_height);
    m_gradient.Draw(painter, full, Qt::Vertical);

    // Raised edges, as the notice's window and client edges would draw them.
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(0, 0, m_width - 1, 0);
    painter.drawLine(0, 0, 0, m_height - 1);
    painter.setPen(QColor(64, 64, 128));
    painter.drawLine(m_width - 1, 0, m_width - 1, m_height - 1);
    painter.drawLine(0, m_height - 1, m_width - 1, m_height - 1);

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.5);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect textArea = full.adjusted(6, 4, -6, -4);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRect measured = painter.boundingRect(textArea, flags, m_text);
    // The measured text is centred vertically in the padded area. Text taller than the area starts
    // at its top rather than above it.
    const int top = textArea.top() + std::max(0, (textArea.height() - measured.height()) / 2);
    painter.drawText(QRect(textArea.left(), top, textArea.width(), measured.height()), flags,
                     m_text);
}

}  // namespace dvr
