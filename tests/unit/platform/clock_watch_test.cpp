#include "platform/clock_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace revovu {
namespace {

using namespace std::chrono_literals;

// Reporting a setting of the clock would need the test to set the machine's clock, which no
// test may do to the machine it runs on; the kernel's cancel-on-set timer is what reports it.
TEST(ClockWatch, StopsPromptlyWhileWaiting) {
    auto start = std::chrono::steady_clock::now();
    {
        ClockWatch watch([] {});
        ASSERT_TRUE(watch.watching());
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace revovu
