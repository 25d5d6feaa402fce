#include "platform/clock_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace revovu {
namespace {

using namespace std::chrono_literals;

TEST(ClockWatch, ReportsASettingOfTheClock) {
    std::atomic<int> settings{0};
    ClockWatch watch([&] { ++settings; });
    ASSERT_TRUE(watch.watching());
    // Setting the clock to the time it already shows is a setting all the same.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (clock_settime(CLOCK_REALTIME, &now) != 0) {
        GTEST_SKIP() << "setting the clock needs CAP_SYS_TIME (errno " << errno << ")";
    }
    for (int i = 0; i < 500 && settings == 0; ++i) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_GE(settings, 1);  // other programs may set the clock too
}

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
