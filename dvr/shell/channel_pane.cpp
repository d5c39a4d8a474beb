#include "dvr/shell/channel_pane.h"

#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <algorithm>

#include "dvr/shell/pane_repaint_tick.h"

namespace dvr {

CChannelPane::CChannelPane(int channel, QWidget* parent) : QWidget(parent), channel_(channel) {
    setObjectName(QString("Pane%1").arg(channel));
    setAttribute(Qt::WA_OpaquePaintEvent);
    paneWidth_ = width();
    paneHeight_ = height();
}

void CChannelPane::resizeEvent(QResizeEvent* event) {
    paneWidth_ = width();
    paneHeight_ = height();
    QWidget::resizeEvent(event);
}

void CChannelPane::ShowFrame(const uint8_t* frame, int width, int height) {
    {
        std::lock_guard<std::mutex> scaling(scaling_);
        // Never larger than the frame: a pane larger than its frame (the enlarged and full-screen
        // views) has the paint stretch the picture instead.
        next_.Scale(frame, width, height, std::clamp(paneWidth_.load(), 1, width),
                    std::clamp(paneHeight_.load(), 1, height));
        std::lock_guard<std::mutex> shown(shown_);
        std::swap(next_, current_);
    }
    ++framesShown_;
    if (tick_ != nullptr) {
        newFrame_ = true;
        tick_->Request();
        return;
    }
    // One repaint queued at a time: a slow UI thread drops frames instead of piling them up.
    if (!updateQueued_.exchange(true)) {
        QMetaObject::invokeMethod(this, "RepaintLatestFrame", Qt::QueuedConnection);
    }
}

void CChannelPane::UpdateIfNewFrame() {
    if (newFrame_.exchange(false)) {
        update();
    }
}

void CChannelPane::RepaintLatestFrame() {
    updateQueued_ = false;
    update();
}

void CChannelPane::Clear() {
    {
        std::lock_guard<std::mutex> lock(shown_);
        current_.Clear();
    }
    update();
}

void CChannelPane::paintEvent(QPaintEvent* /*event*/) {
    // A hidden pane gets its resize event only when it is shown.
    paneWidth_ = width();
    paneHeight_ = height();
    ++paints_;
    QPainter painter(this);
    std::lock_guard<std::mutex> lock(shown_);
    if (current_.Empty()) {
        painter.fillRect(rect(), QColor(8, 10, 14));
        painter.setPen(QColor(70, 78, 90));
        painter.drawText(rect(), Qt::AlignCenter, QString("CH%1\nNO VIDEO").arg(channel_));
        return;
    }
    const QImage image(reinterpret_cast<const uchar*>(current_.Pixels()), current_.Width(),
                       current_.Height(), current_.Width() * 4, QImage::Format_RGB32);
    if (image.size() == size()) {
        painter.drawImage(0, 0, image);
    } else {
        painter.drawImage(rect(), image);
    }
}

}  // namespace dvr
