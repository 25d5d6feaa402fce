// The inbox spooler on revovu-sim: polls in store order with deletion of what the host took,
// stores numbered from 0 or 1, ports passed over, texts and info as the host gets them, pushed
// messages, the thread's timing, a host that uses the ports while it is told of a message, and
// two polls asked for at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "returns_within.h"
#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// Without an index the sim puts the message in the first free place.
nlohmann::json TextMessage(const std::string& text, int index = -1) {
    nlohmann::json message = {
        {"from", "+491701112223"}, {"timestamp", SimProcess::kDefaultTimestamp}, {"text", text}};
    if (index >= 0) {
        message["index"] = index;
    }
    return message;
}

class InboxOnSim : public SpoolOnSim {
  protected:
    CInbox& inbox() { return spooler_.inbox(); }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const ReceivedMessage& message : spooler_.Received()) {
            texts.push_back(message.text);
        }
        return texts;
    }
    static size_t Exactly(const std::vector<std::string>& commands, const std::string& command) {
        return std::count(commands.begin(), commands.end(), command);
    }
    // Waits until the sim has seen that many listings; false when it has not within the time.
    static bool AwaitListings(const SimProcess& sim, size_t count,
                              std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (CountOf(sim.Commands(), "AT+CMGL") < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
};

TEST_F(InboxOnSim, ReportsInStoreOrderAndDeletesOnlyWhatTheHostTook) {
    SimProcess& sim =
        AddSim({"--store-size", "10"}, {TextMessage("seven", 7), TextMessage("two", 2)});
    spooler_.answerReceived = [](const ReceivedMessage& m) { return m.text == "seven" ? 0 : 1; };
    EXPECT_EQ(inbox().Poll(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"two", "seven"}));
    const auto commands = sim.Commands();
    EXPECT_EQ(CountOf(commands, "AT+CMGD=7"), 1u);
    EXPECT_EQ(CountOf(commands, "AT+CMGD="), 1u);

    EXPECT_EQ(inbox().Poll(), 0);  // "two" is still there and is reported again
    EXPECT_EQ(Texts(), (std::vector<std::string>{"two", "seven", "two"}));
}

// Devices number their stores from 0 or from 1: every index the listing gives is reported,
// in ascending order, and each one the host took is deleted once.
TEST_F(InboxOnSim, EveryListedIndexIsReportedWhereverTheStoreStarts) {
    for (int first : {0, 1}) {
        SCOPED_TRACE("first index " + std::to_string(first));
        SimProcess& sim = AddSim({"--first-index", std::to_string(first), "--store-size", "3"},
                                 {TextMessage("last", first + 2), TextMessage("first", first),
                                  TextMessage("middle", first + 1)});
        spooler_.answerReceived = [](const ReceivedMessage&) { return 0; };
        const size_t before = spooler_.Received().size();
        EXPECT_EQ(inbox().Poll(), 3);
        const std::vector<std::string> texts = Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before),
                                           texts.end()),
                  (std::vector<std::string>{"first", "middle", "last"}));
        const auto commands = sim.Commands();
        for (int index = first; index < first + 3; ++index) {
            EXPECT_EQ(Exactly(commands, "AT+CMGD=" + std::to_string(index)), 1u) << index;
        }
        EXPECT_EQ(CountOf(commands, "AT+CMGD="), 3u);
    }
}

TEST_F(InboxOnSim, MarkedAndFailedPortsArePassedOver) {
    SimProcess& marked = AddSim({}, {TextMessage("from marked")});
    SimProcess& failed = AddSim({}, {TextMessage("from failed")});
    SimProcess& ready = AddSim({}, {TextMessage("from ready")});
    SetState(marked.port(), kPortReady | kPortMarked);
    SetState(failed.port(), kPortFailed);
    spooler_.answerReceived = [](const ReceivedMessage&) { return 0; };
    EXPECT_EQ(inbox().Poll(), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"from ready"});
    EXPECT_EQ(spooler_.Received()[0].port, ready.port());
    EXPECT_EQ(CountOf(marked.Commands(), "AT+CMGL"), 0u);
    EXPECT_EQ(CountOf(failed.Commands(), "AT+CMGL"), 0u);
}

TEST_F(InboxOnSim, LineBreaksAreMadeUniformWhenAsked) {
    AddSim({}, {TextMessage("A\nB\rC")});
    inbox().Poll();
    inbox().SetReplaceCrLf(true);
    inbox().Poll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A\nB\rC", "A\r\nB\r\nC"}));
}

TEST_F(InboxOnSim, InfoTellsEightBitDataAndTheServiceCentre) {
    AddSim({"--no-text-mode"}, {{{"pdu", kEightBitDeliver}}});
    SimProcess& textMode = AddSim({}, {TextMessage("plain")});
    inbox().Poll();
    const auto received = spooler_.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].info, "8bit; SMSC:+491710760000;");
    EXPECT_EQ(received[0].originator, "+491701112223");
    EXPECT_EQ(received[1].info, " SMSC:;");
    EXPECT_EQ(received[1].recipient, ports().OwnNumber(textMode.port()));
}

TEST_F(InboxOnSim, PushedMessagesAreReportedAndNothingIsDeleted) {
    // Set before the port's reader thread runs, which calls it.
    spooler_.answerReceived = [](const ReceivedMessage&) { return 0; };
    SimProcess& sim = AddSim();
    ASSERT_TRUE(sim.PushCmt("+4930123", "pushed"));
    ASSERT_TRUE(spooler_.WaitForReceived(1));
    const ReceivedMessage message = spooler_.Received()[0];
    EXPECT_EQ(message.text, "pushed");
    EXPECT_EQ(message.originator, "+4930123");
    EXPECT_EQ(message.port, sim.port());
    EXPECT_TRUE(inbox().Stopped()) << "pushed messages need no running spooler";
    EXPECT_EQ(CountOf(sim.Commands(), "AT+CMGD"), 0u);
}

// The host's handler asks the port for its model while it is told of a message: the poll
// must not hold the port list lock then.
TEST_F(InboxOnSim, TheHostMayUseThePortsWhileTold) {
    SimProcess& sim = AddSim({}, {TextMessage("one"), TextMessage("two")});
    std::vector<std::string> models;
    spooler_.answerReceived = [&](const ReceivedMessage&) {
        models.push_back(ports().Model(sim.port()));
        return 0;
    };
    int32_t deleted = -1;
    ReturnsWithin(20s, [&] { deleted = inbox().Poll(); });
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(models, (std::vector<std::string>{"RS-100", "RS-100"}));
}

// A second poll asked for while the first tells the host of a message (when the port list
// lock is free) waits for the first to end: no message is reported twice, and each deletion
// removes the message that was reported, also where a new one took a place freed meanwhile.
TEST_F(InboxOnSim, TwoPollsAtOnceReportEachMessageOnce) {
    SimProcess& sim = AddSim({}, {TextMessage("one", 1), TextMessage("two", 2)});
    const size_t listings = CountOf(sim.Commands(), "AT+CMGL");
    std::thread second;
    std::atomic<bool> secondStarted{false}, thirdStored{false};
    spooler_.answerReceived = [&](const ReceivedMessage& message) {
        if (message.text == "one" && !secondStarted.exchange(true)) {
            second = std::thread([&] { inbox().Poll(); });
            // Time enough for the second poll to list the store, were it let in.
            AwaitListings(sim, listings + 2, 1s);
        }
        if (message.text == "two" && !thirdStored.exchange(true)) {
            // Arrives in place 1, which the first poll has freed by now.
            EXPECT_TRUE(sim.PushStored("+4930123", "three"));
        }
        return 0;
    };
    inbox().Poll();
    ASSERT_TRUE(secondStarted);
    second.join();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"one", "two", "three"}));
    const auto commands = sim.Commands();
    EXPECT_EQ(CountOf(commands, "AT+CMGD="), 3u) << "one deletion for each message reported";
    EXPECT_EQ(Exactly(commands, "AT+CMGD=1"), 2u);  // "one", then "three"
    EXPECT_EQ(Exactly(commands, "AT+CMGD=2"), 1u);
}

TEST_F(InboxOnSim, FirstPollOneIntervalAfterStartAndRunNowOnlyWhileStarted) {
    SimProcess& sim = AddSim({}, {TextMessage("waiting")});
    inbox().SetInterval(30);
    ASSERT_TRUE(inbox().CreateThread());
    inbox().Start();
    ASSERT_TRUE(clock_.AwaitTimedWait(30000ms));
    EXPECT_FALSE(spooler_.WaitForReceived(1, 200ms)) << "no poll at start";
    EXPECT_EQ(CountOf(sim.Commands(), "AT+CMGL"), 0u);

    clock_.Advance(30s);
    ASSERT_TRUE(spooler_.WaitForReceived(1));
    inbox().RunNow();
    ASSERT_TRUE(spooler_.WaitForReceived(2));
    inbox().Stop();
    inbox().RunNow();
    EXPECT_FALSE(spooler_.WaitForReceived(3, 200ms));
    inbox().EndThread();
}

}  // namespace
}  // namespace revovu::test
