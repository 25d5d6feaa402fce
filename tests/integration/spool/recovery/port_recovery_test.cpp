// A port whose line went away (a hang-up, the device node gone) or whose device restarted
// comes back by itself: tries on a back-off, logged in the COM log, and the entries that
// waited meanwhile go out. Once with one lock for every port, once with parallel ports.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

class PortRecovery : public SpoolOnSim, public ::testing::WithParamInterface<bool> {
  protected:
    PortRecovery() {
        EXPECT_TRUE(ports().SetParallel(GetParam()));
        registry_.SetTiming("Reconnect First Wait", 50);
        registry_.SetTiming("Reconnect Longest Wait", 400);
        // A send on a dead line must not hold the test for the documented minutes.
        for (const char* timeout : {"Command Timeout", "Prompt Timeout", "Send Timeout"}) {
            registry_.SetTiming(timeout, 500);
        }
        ports().SetLogFileName(logFile_);
        EXPECT_TRUE(spooler_.outbox().CreateThread());
        spooler_.outbox().Start();
    }

    void Queue(const SimProcess& sim, int count) {
        for (int i = 0; i < count; ++i) {
            COutboxEntry entry;
            entry.destination = "+4917099";
            entry.portName = sim.port();
            entry.text = "after the fault " + std::to_string(i);
            entry.resendAttempts = 1;
            entry.sendTime = clock_.Now();
            spooler_.outbox().Queue(&entry);
        }
    }
    bool WaitForState(const SimProcess& sim, int32_t bit, bool set) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        PortState state;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ports().GetPortState(sim.port(), state) && ((state.state & bit) != 0) == set) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    std::string ComLog() const {
        std::ifstream file(logFile_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static size_t AcceptedTextSubmits(const SimProcess& sim) {
        size_t count = 0;
        for (const nlohmann::json& submit : sim.Submits()) {
            count += submit.value("accepted", false) && submit.value("mode", "") == "text";
        }
        return count;
    }
    size_t SentCount() {
        size_t count = 0;
        for (const COutboxEntry& entry : spooler_.Sent()) {
            count += entry.status == kEntrySent;
        }
        return count;
    }
    // After one entry went out, the device restarts: the entry sent into the restart fails, the
    // next three go out in text mode once the port is up again.
    void RestartAndSendAgain(SimProcess& sim) {
        ASSERT_EQ(sim.Control({{"restart", true}}).value("ok", false), true);
        Queue(sim, 1);
        ASSERT_TRUE(spooler_.WaitForSent(2));
        EXPECT_EQ(spooler_.Sent()[1].status, kEntryFailed) << "sent into the restart";
        Queue(sim, 3);

        ASSERT_TRUE(spooler_.WaitForSent(5, 20s));
        EXPECT_EQ(SentCount(), 4u);
        EXPECT_EQ(AcceptedTextSubmits(sim), 4u);
        EXPECT_NE(ComLog().find("Reconnect(" + sim.port() + "): Try 1\n"), std::string::npos);
        EXPECT_TRUE(WaitForState(sim, kPortFailed, false));
    }

    const std::string logFile_ = registry_.dir() + "/com.log";
};

// The device hangs up right after the bring-up, and the link goes; a new line appears at the
// same link a little later.
TEST_P(PortRecovery, AfterAHangUpAndAReplugTheWaitingEntriesGoOut) {
    size_t bringUpLines = 0;
    {
        SimProcess counting;
        ports().AddPort(counting.port(), true, false, false);
        ports().Reinitialize(counting.port(), true);
        bringUpLines = counting.Commands().size();
        ports().RemoveAllPorts(kAnyState);
    }
    SimProcess& sim =
        AddSim({"--hangup-after", std::to_string(bringUpLines), "--replug-after", "400"});
    EXPECT_TRUE(WaitForState(sim, kPortFailed, true)) << "the hang-up went unnoticed";

    Queue(sim, 5);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(spooler_.Sent().empty()) << "entries failed instead of waiting for their port";

    ASSERT_TRUE(spooler_.WaitForSent(5, 20s));
    EXPECT_EQ(SentCount(), 5u);
    EXPECT_EQ(AcceptedTextSubmits(sim), 5u);
    const std::string log = ComLog();
    const std::string name = "(" + sim.port() + "): ";
    EXPECT_NE(log.find("Reconnect" + name + "Try 1\n"), std::string::npos);
    EXPECT_NE(log.find("Reconnect" + name + "Try 2\n"), std::string::npos);
    const size_t lastTry = log.rfind("Reconnect" + name + "Try ");
    EXPECT_NE(log.find("Connect" + name + "CreateFile failed!"), std::string::npos);
    EXPECT_NE(log.find("Connect" + name + "Succeeded!", lastTry), std::string::npos);
}

// The device restarts mid-run: it forgets text mode, and its SIM wants the PIN again. The
// entry sent into the restart fails; the next ones go out once the port is up again, in text
// mode, with the stored PIN entered once.
TEST_P(PortRecovery, AfterADeviceRestartTheNextEntriesGoOutInTextMode) {
    sims_.push_back(std::make_unique<SimProcess>(std::vector<std::string>{"--pin", "4321"}));
    SimProcess& sim = *sims_.back();
    ASSERT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    ASSERT_EQ(ports().SetPin(sim.port(), 1, "4321"), 1);
    ASSERT_EQ(ports().EnterStoredPin(sim.port()), 1);
    ASSERT_EQ(ports().Reinitialize(sim.port(), true), 1);
    Queue(sim, 1);
    ASSERT_TRUE(spooler_.WaitForSent(1));

    const size_t pinsBefore = CountOf(sim.Commands(), "AT+CPIN=");
    RestartAndSendAgain(sim);
    EXPECT_EQ(CountOf(sim.Commands(), "AT+CPIN=") - pinsBefore, 1u);
}

// A device without a PIN that restarts forgets only text mode: it refuses the text-mode send
// as a parameter of PDU mode, and the next entries go out once the port is up again.
TEST_P(PortRecovery, AfterARestartWithoutAPinTheNextEntriesGoOutInTextMode) {
    sims_.push_back(std::make_unique<SimProcess>());
    SimProcess& sim = *sims_.back();
    ASSERT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    ASSERT_EQ(ports().Reinitialize(sim.port(), true), 1);
    Queue(sim, 1);
    ASSERT_TRUE(spooler_.WaitForSent(1));

    RestartAndSendAgain(sim);
}

// Entries queued together with the one sent into a restart wait for the port to come back,
// also those already handed to the port's sender, and none of them fails.
TEST_P(PortRecovery, EntriesBehindTheOneSentIntoARestartWaitForThePort) {
    sims_.push_back(std::make_unique<SimProcess>());
    SimProcess& sim = *sims_.back();
    ASSERT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    ASSERT_EQ(ports().Reinitialize(sim.port(), true), 1);
    Queue(sim, 1);
    ASSERT_TRUE(spooler_.WaitForSent(1));

    ASSERT_EQ(sim.Control({{"restart", true}}).value("ok", false), true);
    Queue(sim, 4);
    ASSERT_TRUE(spooler_.WaitForSent(5, 20s));
    EXPECT_EQ(spooler_.Sent()[1].status, kEntryFailed) << "sent into the restart";
    EXPECT_EQ(SentCount(), 4u);
    EXPECT_EQ(AcceptedTextSubmits(sim), 4u);
}

// A device that keeps its SIM unlocked through a restart but prints "RDY": nothing it answers
// afterwards would show the restart, yet it has forgotten text mode and the port's init line.
// Both are set again before the next entries go out, and none of them fails.
TEST_P(PortRecovery, AfterAnAnnouncedRestartTheSettingsAreAppliedAgainBeforeTheNextEntries) {
    const std::string init = "AT+CSMP=17,167,0,0";
    sims_.push_back(
        std::make_unique<SimProcess>(std::vector<std::string>{"--restart-announce", "RDY"}));
    SimProcess& sim = *sims_.back();
    ASSERT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    ASSERT_TRUE(ports().SetInitText(sim.port(), init));
    ASSERT_EQ(ports().Reinitialize(sim.port(), true), 1);
    Queue(sim, 1);
    ASSERT_TRUE(spooler_.WaitForSent(1));
    const size_t initsBefore = CountOf(sim.Commands(), init);
    const size_t textModesBefore = CountOf(sim.Commands(), "AT+CMGF=1");

    ASSERT_EQ(sim.Control({{"restart", true}}).value("ok", false), true);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (CountOf(sim.Commands(), init) == initsBefore &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(CountOf(sim.Commands(), init), initsBefore + 1) << "the restart went unseen";
    EXPECT_TRUE(WaitForState(sim, kPortFailed, false));
    EXPECT_EQ(CountOf(sim.Commands(), "AT+CMGF=1"), textModesBefore + 1);

    Queue(sim, 3);
    ASSERT_TRUE(spooler_.WaitForSent(4, 20s));
    EXPECT_EQ(SentCount(), 4u);
    EXPECT_EQ(AcceptedTextSubmits(sim), 4u);
    EXPECT_NE(ComLog().find("Reconnect(" + sim.port() + "): Try 1\n"), std::string::npos);
}

// The device is not there when the port is added (its link is missing): the port is kept
// failed, its entries wait, and once a device appears at the link the tries bring it up.
TEST_P(PortRecovery, APortWhoseDeviceWasAbsentWhenAddedComesUpOncePluggedIn) {
    sims_.push_back(std::make_unique<SimProcess>());
    SimProcess& sim = *sims_.back();
    sim.Unplug();
    ASSERT_EQ(ports().AddPort(sim.port(), true, false, false), 1);
    EXPECT_TRUE(WaitForState(sim, kPortFailed, true));

    Queue(sim, 3);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(spooler_.Sent().empty()) << "entries failed instead of waiting for their port";

    sim.Replug();
    ASSERT_TRUE(spooler_.WaitForSent(3, 20s));
    EXPECT_EQ(SentCount(), 3u);
    EXPECT_EQ(AcceptedTextSubmits(sim), 3u);
    const std::string log = ComLog();
    const std::string name = "(" + sim.port() + "): ";
    EXPECT_NE(log.find("Reconnect" + name + "Try 2\n"), std::string::npos);
    const size_t lastTry = log.rfind("Reconnect" + name + "Try ");
    EXPECT_NE(log.find("Connect" + name + "Succeeded!", lastTry), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, PortRecovery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Parallel" : "OneLock"; });

}  // namespace
}  // namespace revovu::test
