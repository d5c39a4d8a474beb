// The worker of a walk over files (the recording search): one walk at a time,
// a new one cancelling and joining the one before; Stop lets it end early with what it found.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

#include "platform/worker.h"

namespace dvr {

class WalkWorker {
public:
    WalkWorker() = default;
    ~WalkWorker() { Cancel(); }
    WalkWorker(const WalkWorker&) = delete;
    WalkWorker& operator=(const WalkWorker&) = delete;

    // Asks the walk to end; what it found so far stays and its end is still reported.
    void Stop() { running_ = false; }
    // Stops the walk and waits for its thread.
    void Cancel() {
        running_ = false;
        worker_.Stop();
    }
    bool Running() const { return running_.load(); }

protected:
    // Cancels the walk before, then runs walk(keepGoing) on the worker and reports whether it
    // was stopped.
    void Run(std::function<void(const std::function<bool()>& keepGoing)> walk,
             std::function<void(bool stopped)> ended) {
        Cancel();
        running_ = true;
        worker_.Start([this, walk = std::move(walk), ended = std::move(ended)](platform::Worker&) {
            walk([this] { return running_.load(); });
            const bool stopped = !running_.exchange(false);
            ended(stopped);
        });
    }

private:
    platform::Worker worker_;
    std::atomic<bool> running_{false};
};

}  // namespace dvr
