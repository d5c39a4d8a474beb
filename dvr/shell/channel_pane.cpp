#include "dvr/shell/channel_pane.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>

namespace dvr {

CChannelPane::CChannelPane(int channel, QWidget* parent) : QWidget(parent), channel_(channel) {
    setObjectName(QString("Pane%1").arg(channel));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CChannelPane::ShowFrame(const uint8_t* frame, int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frame_.assign(frame, frame + std::size_t(width) * height * 3);
        width_ = width;
        height_ = height;
    }
    ++framesShown_;
    // One repaint queued at a time: a slow UI thread drops frames instead of piling them up.
    if (!updateQueued_.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                updateQueued_ = false;
                update();
            },
            Qt::QueuedConnection);
    }
}

void CChannelPane::Clear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        width_ = 0;
        height_ = 0;
    }
    update();
}

void CChannelPane::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    std::lock_guard<std::mutex> lock(mutex_);
    if (width_ == 0 || height_ == 0) {
        painter.fillRect(rect(), QColor(8, 10, 14));
        painter.setPen(QColor(70, 78, 90));
        painter.drawText(rect(), Qt::AlignCenter, QString("CH%1\nNO VIDEO").arg(channel_));
        return;
    }
    const QImage image(frame_.data(), width_, height_, width_ * 3, QImage::Format_BGR888);
    // Row 0 of the buffer is the bottom line of the picture.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, height()));
    painter.drawImage(rect(), image);
}

}  // namespace dvr
