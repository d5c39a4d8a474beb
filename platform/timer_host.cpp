/*
 * Keeps one QTimer per id, each a child of the host that calls onTimer_ with its id. Set and Kill
 * coming from another thread are posted to the host's thread, where SetOnUi and KillOnUi change
 * the map.
 */
#include "platform/timer_host.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

namespace platform {

TimerHost::TimerHost(std::function<void(int)> onTimer, QObject* parent)
    : QObject(parent), onTimer_(std::move(onTimer)) {}

TimerHost::~TimerHost() {
    KillAll();
}

void TimerHost::Set(int id, int periodMs) {
    if (QThread::currentThread() == thread()) {
        SetOnUi(id, periodMs);
    } else {
        QMetaObject::invokeMethod(this, [this, id, periodMs] { SetOnUi(id, periodMs); });
    }
}

void TimerHost::Kill(int id) {
    if (QThread::currentThread() == thread()) {
        KillOnUi(id);
    } else {
        QMetaObject::invokeMethod(this, [this, id] { KillOnUi(id); });
    }
}

void TimerHost::KillAll() {
    for (auto& [id, timer] : timers_) {
        timer->stop();
        delete timer;
    }
    timers_.clear();
}

bool TimerHost::IsSet(int id) const {
    return timers_.count(id) != 0;
}

void TimerHost::SetOnUi(int id, int periodMs) {
    // Removing the old timer first makes Set a replace, so each id has one timer.
    KillOnUi(id);
    auto* timer = new QTimer(this);
    // A negative period becomes 0, a timer that fires on each turn of the event loop.
    timer->setInterval(periodMs < 0 ? 0 : periodMs);
    connect(timer, &QTimer::timeout, this, [this, id] {
        if (onTimer_) {
            onTimer_(id);
        }
    });
    timers_[id] = timer;
    timer->start();
}

void TimerHost::KillOnUi(int id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    // deleteLater is used because a timer may be killed from inside its own timeout handler.
    found->second->deleteLater();
    timers_.erase(found);
}

}  // namespace platform
