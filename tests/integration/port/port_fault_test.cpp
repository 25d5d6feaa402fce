// A port notices that its device restarted: once it was brought up, an answer saying that the
// SIM wants its PIN again, or the device's own start-up lines, mark it failed and waiting to be
// brought up; before that, the same is only a locked SIM or a device that started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "port_fixture.h"

namespace revovu::test {
namespace {

class PortFault : public PortOnSim {
  protected:
    PortFault() : PortOnSim({"--pin", "4321"}) {}

    void BringUp() {
        ASSERT_EQ(port_.EnterPin("4321"), 1);
        ASSERT_EQ(port_.Initialize(), 1);
        ASSERT_FALSE(port_.NeedsRecovery());
    }
};

struct RestartAnswer {
    const char* name;
    const char* errorMode;
    const char* command;  // needs the SIM
    bool seen;
};

TEST_F(PortFault, AnAnswerThatTheSimWantsItsPinAgainIsARestart) {
    const RestartAnswer cases[] = {
        {"sms_error_numbered", "AT+CMEE=0", "AT+CPMS?", true},        // +CMS ERROR: 311
        {"equipment_error_numbered", "AT+CMEE=1", "AT+CPBS?", true},  // +CME ERROR: 11
        {"equipment_error_verbose", "AT+CMEE=2", "AT+CPBS?", true},   // SIM PIN required
        {"plain_error", "AT+CMEE=0", "AT+CPBS?", false},              // names no cause
    };
    int faults = 0;
    port_.SetFaultCallback([&] { ++faults; });
    for (const RestartAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        BringUp();
        ASSERT_EQ(sim_.Control({{"restart", true}}).value("ok", false), true);
        port_.SendInitString(c.errorMode);
        const int before = faults;
        EXPECT_EQ(port_.SendInitString(c.command), 0);
        EXPECT_EQ(port_.NeedsRecovery(), c.seen);
        EXPECT_EQ((port_.GetState() & kPortFailed) != 0, c.seen);
        EXPECT_EQ(faults - before, c.seen ? 1 : 0);
        port_.SendInitString(c.command);
        EXPECT_EQ(faults - before, c.seen ? 1 : 0) << "one fault is reported once";
    }
}

// Initialize does not enter the PIN; a port that came up with its SIM locked gets the same
// refusals afterwards.
TEST_F(PortFault, ALockedSimIsNoRestart) {
    EXPECT_EQ(port_.SendInitString("AT+CPMS?"), 0);
    port_.Initialize();
    EXPECT_EQ(port_.SendInitString("AT+CPMS?"), 0);
    EXPECT_FALSE(port_.NeedsRecovery());
    BringUp();
    EXPECT_EQ(port_.SendInitString("AT+CPMS?"), 1);
    EXPECT_FALSE(port_.NeedsRecovery());
}

// A device that prints its start-up lines when it restarts.
class PortAnnouncedRestart : public PortOnSim {
  protected:
    PortAnnouncedRestart()
        : PortOnSim({"--restart-announce", "RDY|+CFUN: 1|+CPIN: READY|SMS Ready"}) {}

    void Restart() { ASSERT_EQ(sim_.Control({{"restart", true}}).value("ok", false), true); }
    // What came before the second probe's command has been looked at by the reader thread.
    void LetTheLineSettle() {
        port_.Probe();
        port_.Probe();
    }
    bool WaitForRecoveryNeeded() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!port_.NeedsRecovery() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return port_.NeedsRecovery();
    }

    std::atomic<int> faults_{0};
};

// The announcement arrives unasked while the port is idle: a port that was brought up is
// marked failed, once; one that was not is only a device that started.
TEST_F(PortAnnouncedRestart, AnAnnouncedRestartMarksABroughtUpPortOnce) {
    port_.SetFaultCallback([this] { ++faults_; });
    Restart();
    LetTheLineSettle();
    EXPECT_FALSE(port_.NeedsRecovery()) << "not brought up yet";

    ASSERT_EQ(port_.Initialize(), 1);
    Restart();
    EXPECT_TRUE(WaitForRecoveryNeeded());
    EXPECT_NE(port_.GetState() & kPortFailed, 0);
    LetTheLineSettle();
    EXPECT_EQ(faults_.load(), 1) << "four lines, one restart";
}

// Answers to the port's own questions and message texts read the same as the announcement.
TEST_F(PortAnnouncedRestart, AnswersAndMessageTextsThatReadLikeItAreNoRestart) {
    port_.SetFaultCallback([this] { ++faults_; });
    ASSERT_EQ(port_.Initialize(), 1);
    EXPECT_EQ(port_.GetPinState(), kPinReady);        // +CPIN: READY
    EXPECT_EQ(port_.SendInitString("AT+CFUN?"), 1);   // +CFUN: 1
    ASSERT_TRUE(sim_.PushCmt("+4917012345", "RDY"));  // the text on a line of its own
    LetTheLineSettle();
    EXPECT_FALSE(port_.NeedsRecovery());
    EXPECT_EQ(faults_.load(), 0);
}

}  // namespace
}  // namespace revovu::test
