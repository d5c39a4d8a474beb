// A worker that a close waits for only so long: one that ends when asked is joined, one stuck
// where no flag reaches it is let go within the bound, and nothing it reports afterwards arrives.
#include "platform/bounded_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

TEST(BoundedWorker, AWorkerThatEndsWhenAskedIsWaitedFor) {
    platform::BoundedWorker worker;
    std::atomic<int> reports{0};
    worker.Start([&](const platform::BoundedWorker::Run& run) {
        while (run.KeepGoing()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        run.Report([&] { ++reports; });
    });
    EXPECT_TRUE(worker.Running());
    EXPECT_TRUE(worker.StopWithin(std::chrono::seconds(5)));
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(reports, 1);  // it ended before the wait did: its report came
}

TEST(BoundedWorker, AStuckWorkerIsLetGoAtTheBoundAndItsReportsAreDropped) {
    struct Stuck {
        std::mutex lock;
        std::condition_variable changed;
        bool released = false;
        bool ended = false;
        bool reported = false;
    };
    auto stuck = std::make_shared<Stuck>();
    {
        platform::BoundedWorker worker;
        worker.Start([stuck](const platform::BoundedWorker::Run& run) {
            {
                // Deaf to the flag, as a read from a disk that stopped answering is.
                std::unique_lock<std::mutex> guard(stuck->lock);
                stuck->changed.wait(guard, [&] { return stuck->released; });
            }
            const bool reported = run.Report([] {});
            std::lock_guard<std::mutex> guard(stuck->lock);
            stuck->reported = reported;
            stuck->ended = true;
            stuck->changed.notify_all();
        });
        const auto asked = Clock::now();
        EXPECT_FALSE(worker.StopWithin(std::chrono::milliseconds(200)));
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
        EXPECT_FALSE(worker.Running());
    }  // the worker object goes; its thread lives on
    std::unique_lock<std::mutex> guard(stuck->lock);
    stuck->released = true;
    stuck->changed.notify_all();
    ASSERT_TRUE(
        stuck->changed.wait_for(guard, std::chrono::seconds(10), [&] { return stuck->ended; }));
    EXPECT_FALSE(stuck->reported);
}

}  // namespace
