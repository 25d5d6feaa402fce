// A port notices that its device restarted: once it was brought up, an answer saying that the
// SIM wants its PIN again marks it failed and waiting to be brought up; before that, the same
// answer is only a locked SIM.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace revovu::test
