/*
 * Each call finds the UI thread through the QCoreApplication instance; with no instance, posted
 * and sent work is dropped.
 */
#include "platform/ui_dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

bool OnUiThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void PostToUi(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;  // no UI thread any more: nothing would ever run it
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void SendToUi(const std::function<void()>& work) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    if (OnUiThread()) {
        work();
        return;
    }
    // This blocks until the UI thread runs work. That thread must be running its event loop, or
    // the caller waits forever.
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
}

}  // namespace platform
