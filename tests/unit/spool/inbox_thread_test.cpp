// The inbox spooler thread's waits, on a clock the test moves: the interval, its default,
// and a new interval taking effect at once.
#include <gtest/gtest.h>

#include "manual_clock.h"
#include "recording_spooler.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using namespace std::chrono_literals;

class InboxThread : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(inbox_.CreateThread()); }
    void TearDown() override { inbox_.EndThread(); }

    test::TempRegistry registry_;
    test::ManualClock clock_;
    test::RecordingSpooler spooler_{clock_};
    CInbox& inbox_ = spooler_.inbox();
};

TEST_F(InboxThread, StoppedSpoolerHasNoTimedWait) {
    EXPECT_TRUE(inbox_.Stopped());
    inbox_.SetInterval(5);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(clock_.TimedWaits(), 0);
}

TEST_F(InboxThread, NoIntervalWaitsTwentySeconds) {
    EXPECT_EQ(inbox_.Interval(), 0u);
    inbox_.Start();
    EXPECT_EQ(inbox_.Active(), 1);
    EXPECT_TRUE(clock_.AwaitTimedWait(20000ms));
}

TEST_F(InboxThread, NewIntervalCountsFromTheMomentItIsSet) {
    inbox_.Start();
    ASSERT_TRUE(clock_.AwaitTimedWait(20000ms));
    inbox_.SetInterval(60);
    ASSERT_TRUE(clock_.AwaitTimedWait(60000ms));
    clock_.Advance(30s);
    inbox_.SetInterval(5);
    ASSERT_TRUE(clock_.AwaitTimedWait(5000ms));
    const int waits = clock_.TimedWaits();
    clock_.Advance(5s);  // the poll (no ports) and the next wait
    EXPECT_TRUE(clock_.AwaitTimedWait(5000ms, waits));
    inbox_.Stop();
    EXPECT_EQ(inbox_.Active(), 0);
    EXPECT_TRUE(inbox_.Stopped());
}

}  // namespace
}  // namespace revovu
