#include "spool/spooler_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "manual_clock.h"
#include "returns_within.h"

namespace revovu {
namespace {

using namespace std::chrono_literals;

// Host threads may queue (and so wake the spooler) while the component stops it: the end
// must still come, whatever the order in which the two arrive.
TEST(SpoolerThread, EndWinsOverWakesThatArriveMeanwhile) {
    test::ManualClock clock;
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> runs{0};
        SpoolerThread thread(
            clock, [&] { ++runs; }, [] { return std::nullopt; });
        ASSERT_TRUE(thread.Create());
        std::atomic<bool> done{false};
        std::thread waker([&] {
            while (!done) {
                thread.RunNow();
            }
        });
        test::ReturnsWithin(5s, [&] { thread.End(); });
        done = true;
        waker.join();
        EXPECT_FALSE(thread.Running());
    }
}

// A poll asked for while the host is told of a received message is left to the spooler's
// thread, which makes it whether the spooler is stopped or not.
TEST(SpoolerThread, ARunAskedForEvenStoppedComesWhileStopped) {
    test::ManualClock clock;
    std::mutex mutex;
    std::condition_variable ran;
    int runs = 0;
    SpoolerThread thread(
        clock,
        [&] {
            std::lock_guard lock(mutex);
            ++runs;
            ran.notify_all();
        },
        [] { return std::nullopt; });
    ASSERT_TRUE(thread.Create());
    ASSERT_TRUE(thread.Stopped());
    thread.RunNow();  // nothing while stopped
    thread.RunNowEvenStopped();
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(ran.wait_for(lock, 5s, [&] { return runs > 0; }));
        EXPECT_EQ(runs, 1);
    }
    thread.End();
    EXPECT_TRUE(thread.Stopped());
}

}  // namespace
}  // namespace revovu
