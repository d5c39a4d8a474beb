/*
 * Runs one body on its own thread and shares a State with it through a shared_ptr, so the state
 * lives until both sides drop it. Stop only clears the flag the body polls through Run. StopWithin
 * waits on the condition variable for the thread's end mark and joins; if the mark does not come
 * in time it falls back to LetGo. LetGo marks the state, waits out any report under way, then
 * detaches the thread and drops its reference, after which Report refuses.
 */
#include "platform/bounded_worker.h"

namespace platform {

bool BoundedWorker::Run::KeepGoing() const {
    return state_->keepGoing.load();
}

bool BoundedWorker::Run::Report(const std::function<void()>& report) const {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->letGo) {
            return false;
        }
        // Counted under the same lock that LetGo sets letGo under, so LetGo either sees this
        // report and waits for it, or this report refuses.
        ++state_->reporting;
    }
    // Outside the lock: the report may take locks of its own.
    report();
    std::lock_guard<std::mutex> guard(state_->lock);
    --state_->reporting;
    // Wakes a LetGo that is waiting for reporting to reach zero.
    state_->changed.notify_all();
    return true;
}

BoundedWorker::~BoundedWorker() {
    StopWithin();
}

void BoundedWorker::Start(std::function<void(const Run&)> body) {
    LetGo();
    state_ = std::make_shared<State>();
    // The thread keeps its own reference to the state, so it can still mark ended after state_
    // here has been reset.
    thread_ = std::thread([state = state_, body = std::move(body)] {
        body(Run(state));
        std::lock_guard<std::mutex> guard(state->lock);
        state->ended = true;
        state->changed.notify_all();
    });
}

void BoundedWorker::Stop() {
    if (state_) {
        state_->keepGoing = false;
    }
}

bool BoundedWorker::StopWithin(std::chrono::milliseconds bound) {
    if (!state_) {
        return true;
    }
    Stop();
    bool ended = false;
    {
        std::unique_lock<std::mutex> guard(state_->lock);
        // When the thread ended before the wait, the predicate returns true at once.
        ended = state_->changed.wait_for(guard, bound, [this] { return state_->ended; });
    }
    if (!ended) {
        LetGo();
        return false;
    }
    thread_.join();
    state_.reset();
    return true;
}

void BoundedWorker::LetGo() {
    if (!state_) {
        return;
    }
    Stop();
    {
        // A report under way is let finish: none starts after this.
        std::unique_lock<std::mutex> guard(state_->lock);
        state_->letGo = true;
        state_->changed.wait(guard, [this] { return state_->reporting == 0; });
    }
    thread_.detach();
    state_.reset();
}

bool BoundedWorker::Running() const {
    if (!state_) {
        return false;
    }
    std::lock_guard<std::mutex> guard(state_->lock);
    return !state_->ended;
}

}  // namespace platform
