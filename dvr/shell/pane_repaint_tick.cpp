#include "dvr/shell/pane_repaint_tick.h"

#include <QMetaObject>

#include "dvr/shell/channel_pane.h"

namespace dvr {

PaneRepaintTick::PaneRepaintTick(QObject* parent) : QObject(parent), timer_(this) {
    timer_.setSingleShot(true);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void PaneRepaintTick::Add(CChannelPane* pane) {
    panes_.emplace_back(pane);
}

void PaneRepaintTick::Request() {
    // One arming call queued at a time; the name keeps any storage of ours off other threads.
    if (!requested_.exchange(true)) {
        QMetaObject::invokeMethod(this, "Arm", Qt::QueuedConnection);
    }
}

void PaneRepaintTick::Arm() {
    if (!timer_.isActive()) {
        timer_.start();
    }
}

void PaneRepaintTick::Tick() {
    // Cleared first: a frame that comes while the panes update asks for the next tick.
    requested_ = false;
    ++ticks_;
    for (const QPointer<CChannelPane>& pane : panes_) {
        if (pane != nullptr) {
            pane->UpdateIfNewFrame();
        }
    }
}

}  // namespace dvr
