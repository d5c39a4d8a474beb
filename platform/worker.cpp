/*
 * Runs a Worker's body on its own thread and stops it by clearing the flag, waking the thread and
 * joining it. Thread names are cut to the 15 characters pthread allows.
 */
#include "platform/worker.h"

#include <pthread.h>

namespace platform {

void NameThisThread(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

bool Worker::Start(std::function<void(Worker&)> body) {
    if (thread_.joinable()) {
        return false;
    }
    // Set before the thread exists, so the body's first Running() is true.
    running_ = 1;
    thread_ = std::thread([this, body = std::move(body)] { body(*this); });
    return true;
}

void Worker::Stop() {
    running_ = 0;
    wake_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace platform
