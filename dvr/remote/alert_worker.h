// The one thread on which alert requests reach the database. Requests run one at a time in
// the order they came, so the UI thread and the motion poll thread never wait on a server; a
// request that ends posts its outcome back to the UI thread itself.
//
// The queue is bounded: while the server does not answer, each request takes its timeouts,
// and alerts must not pile up without end. A request that finds the queue full is refused,
// and its caller reports it as a failed send.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace dvr {

class AlertWorker {
public:
    static constexpr std::size_t kMaxWaiting = 32;

    AlertWorker() = default;
    ~AlertWorker();
    AlertWorker(const AlertWorker&) = delete;
    AlertWorker& operator=(const AlertWorker&) = delete;

    // Queues a request (the thread starts with the first one). False, and the request is not
    // run, when kMaxWaiting requests wait already or the worker has stopped.
    bool Post(std::function<void()> request);

    // Ends the worker: waiting requests are dropped, a running one ends within its timeouts.
    // Later posts are refused.
    void Stop();

    // Waits until no request waits or runs (tests).
    void WaitIdle();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> waiting_;
    bool running_ = false;  // a request runs now
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace dvr
