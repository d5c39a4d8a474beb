#include "platform/one_shot_timer.h"

#include <QTimer>

namespace platform {

OneShotTimer::OneShotTimer()
    : timer_(std::make_unique<QTimer>()), alive_(std::make_shared<bool>(true)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);  // a deadline is not met early
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        // The work may stop or restart this timer, or end its owner: it runs from a copy.
        std::function<void()> work = std::move(work_);
        work_ = nullptr;
        if (!work) {
            return;
        }
        const std::shared_ptr<bool> alive = alive_;
        firing_ = true;
        work();
        if (*alive) {
            firing_ = false;
        }
    });
}

OneShotTimer::~OneShotTimer() {
    *alive_ = false;
    timer_->disconnect();
    timer_->stop();
    if (firing_) {
        // Gone from inside its own work: the timer object outlives the signal it is in.
        timer_.release()->deleteLater();
    }
}

void OneShotTimer::Start(int milliseconds, std::function<void()> work) {
    work_ = std::move(work);
    timer_->start(milliseconds < 0 ? 0 : milliseconds);
}

void OneShotTimer::Stop() {
    timer_->stop();
    work_ = nullptr;
}

bool OneShotTimer::Active() const {
    return timer_->isActive();
}

}  // namespace platform
