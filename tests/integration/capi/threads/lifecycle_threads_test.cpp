// Two host threads start and stop the component at the same time, while the other sends:
// every call gives a documented status and the host never crashes.
#include "c_host_fixture.h"

namespace revovu::test {
namespace {

TEST_F(CHostOnSim, StartAndStopFromTwoThreadsAtOnce) {
    ReadyDevice();
    SetNumber("Outbox Active", 1);
    HostRun run =
        RunHost({"register", "lifecycle-threads", "15", "exit"}, std::chrono::seconds(60));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("lifecycle-threads")["failures"], 0);
}

}  // namespace
}  // namespace revovu::test
