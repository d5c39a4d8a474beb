/*
 * Keeps the last decoded frame as a QImage and paints it scaled into the widget with its
 * proportions kept, centred on black. ShowFrame takes bottom-up BGR24 rows and checks their size,
 * and Clear drops the picture. Both only store the image and call update(), so painting happens
 * later in paintEvent. Right-clicks and Escape are passed on as signals for the owner to handle.
 * EnterFullScreen makes the widget a frameless top-level window and takes the keyboard;
 * LeaveFullScreen gives the keyboard back and puts the widget back under the given parent.
 * m_fullScreen makes a repeated call to either one do nothing.
 */
#include "dvr/playback/ui/playback_view.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "platform/video_encoder.h"

namespace dvr {

CPlaybackView::CPlaybackView(QWidget* parent) : QWidget(parent) {
    // This is allowed because paintEvent fills the whole rect with black before it draws anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void CPlaybackView::ShowFrame(const std::vector<uint8_t>& bits, int width, int height) {
    const qsizetype stride = qsizetype(platform::DibStride(width));
    // The check stops QImage from reading past the end of bits. mirrored() returns a new image
    // that owns its pixels, so m_picture never points into the caller's vector.
    if (width <= 0 || height <= 0 || bits.size() < size_t(stride) * size_t(height)) {
        return;
    }
    // Bottom-up rows: the picture is the image turned upside down.
    m_picture = QImage(bits.data(), width, height, stride, QImage::Format_BGR888).mirrored();
    update();
}

void CPlaybackView::Clear() {
    m_picture = QImage();
    update();
}

void CPlaybackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull()) {
        return;
    }
    // A 640x480 picture in a 400x270 view scales by min(0.625, 0.5625) to 360x270, which leaves 20
    // px of black on each side.
    QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void CPlaybackView::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuAsked(event->globalPos());
}

void CPlaybackView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CPlaybackView::EnterFullScreen() {
    if (m_fullScreen) {
        return true;
    }
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    setParent(nullptr);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The whole screen even where no window manager carries out the full-screen state.
    if (screen != nullptr) {
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
    // Escape must reach the picture, whichever window the system gives the keys to.
    grabKeyboard();
    m_fullScreen = true;
    return true;
}

void CPlaybackView::LeaveFullScreen(QWidget* parent, const QRect& home) {
    if (!m_fullScreen) {
        return;
    }
    releaseKeyboard();
    setParent(parent);
    // Changing the flags hides the widget, which is why show() follows.
    setWindowFlags(Qt::Widget);
    setGeometry(home);
    show();
    m_fullScreen = false;
}

}  // namespace dvr
