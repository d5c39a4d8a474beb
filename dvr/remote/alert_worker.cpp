/*
 * Runs posted requests one at a time on one thread, which the first Post starts. Post, Run, Stop
 * and WaitIdle share the queue, the running flag and the stopped flag under one mutex. Stop clears
 * the queue and joins the thread, so the destructor returns only after a running request has
 * ended.
 */
#include "dvr/remote/alert_worker.h"

namespace dvr {

AlertWorker::~AlertWorker() {
    Stop();
}

bool AlertWorker::Post(std::function<void()> request) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || waiting_.size() >= kMaxWaiting) {
        return false;
    }
    waiting_.push_back(std::move(request));
    // The thread is started under the lock, so two first posts at once cannot both start one.
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
    return true;
}

void AlertWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        waiting_.clear();
        wake_.notify_all();
        idle_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void AlertWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stopped_ || (waiting_.empty() && !running_); });
}

void AlertWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopped_ || !waiting_.empty(); });
        if (stopped_) {
            return;
        }
        std::function<void()> request = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        // The lock is let go while the request runs, so Post, Stop and WaitIdle are not held up by
        // a slow server.
        lock.unlock();
        request();
        lock.lock();
        running_ = false;
        if (waiting_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace dvr
