// A worker thread that is waited for only so long. A thread can be stuck where no flag reaches
// it (a read from a network disk that stopped answering, a long sort): a close must not wait for
// it without end. What the thread runs owns everything it uses, so a thread that is let go ends
// on its own later, and nothing it reports after that reaches anyone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// How long a close waits for a worker before it lets the worker go.
constexpr std::chrono::milliseconds kWorkerStopBound{1000};

class BoundedWorker {
    struct State;

public:
    // What the body of the thread is given.
    class Run {
    public:
        explicit Run(std::shared_ptr<State> state) : state_(std::move(state)) {}
        // False once the worker was asked to stop.
        bool KeepGoing() const;
        // Runs report unless the worker was let go; false when it was. A report is quick (a
        // close that lets the worker go waits for the one under way).
        bool Report(const std::function<void()>& report) const;

    private:
        std::shared_ptr<State> state_;
    };

    BoundedWorker() = default;
    // Asks the thread to stop and waits kWorkerStopBound for it, then lets it go.
    ~BoundedWorker();
    BoundedWorker(const BoundedWorker&) = delete;
    BoundedWorker& operator=(const BoundedWorker&) = delete;

    // Lets a thread that still runs go, then starts body on a new one.
    void Start(std::function<void(const Run&)> body);
    // Asks the thread to stop; returns at once.
    void Stop();
    // Asks the thread to stop and waits for it up to bound; a thread still running then is let
    // go. True when the thread had ended.
    bool StopWithin(std::chrono::milliseconds bound = kWorkerStopBound);
    // Asks the thread to stop and leaves it to end on its own; nothing it reports arrives.
    void LetGo();
    // Started, and neither ended nor let go.
    bool Running() const;

private:
    struct State {
        std::atomic<bool> keepGoing{true};
        std::mutex lock;
        std::condition_variable changed;
        bool ended = false;
        bool letGo = false;
        int reporting = 0;  // reports under way
    };

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform
