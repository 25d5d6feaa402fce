#include "spool/spooler_thread.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace revovu
