// Parallel ports against several revovu-sims. The slow device never shows the prompt for a
// message, so each of its sends holds its port until the prompt times out: what the other
// port does meanwhile is seen against that, not against a stopwatch.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// Long enough for the fast port's work under the thread sanitizer.
constexpr uint32_t kSlowSendMs = 5000;

class ParallelPorts : public SpoolOnSim {
  protected:
    ParallelPorts() {
        registry_.SetTiming("Prompt Timeout", kSlowSendMs);
        EXPECT_TRUE(ports().SetParallel(true));
        spooler_.onBeforeSend = [this](const COutboxEntry& entry) {
            std::lock_guard lock(mutex_);
            inFlight_.insert(entry.messageId);
            began_.insert(entry.messageId);
        };
        spooler_.onSent = [this](const COutboxEntry& entry) {
            std::lock_guard lock(mutex_);
            inFlight_.erase(entry.messageId);
            if (onReport) {
                onReport(entry);
            }
        };
    }

    // The hooks use this level: the spoolers end before it goes.
    ~ParallelPorts() override {
        spooler_.inbox().EndThread();
        spooler_.outbox().EndThread();
    }

    int32_t Queue(const SimProcess& sim, const std::string& text) {
        COutboxEntry entry;
        entry.destination = "+4917099";
        entry.portName = sim.port();
        entry.text = text;
        entry.resendAttempts = 0;
        entry.sendTime = clock_.Now();
        return spooler_.outbox().Queue(&entry);
    }
    void StartOutbox() {
        ASSERT_TRUE(spooler_.outbox().CreateThread());
        spooler_.outbox().Start();
    }
    // Waits until the sim has been asked for that many messages.
    static bool AwaitSubmissions(const SimProcess& sim, size_t count) {
        for (int i = 0; i < 2000; ++i) {
            if (CountOf(sim.Commands(), "AT+CMGS") >= count) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    static std::vector<std::string> AcceptedTexts(const SimProcess& sim) {
        std::vector<std::string> texts;
        for (const nlohmann::json& submit : sim.Submits()) {
            if (submit.value("accepted", false)) {
                texts.push_back(submit.value("text", ""));
            }
        }
        return texts;
    }
    bool InFlight(int32_t id) const { return inFlight_.count(id) != 0; }  // under mutex_

    std::mutex mutex_;
    std::set<int32_t> inFlight_, began_;
    std::function<void(const COutboxEntry&)> onReport;  // under mutex_
};

TEST_F(ParallelPorts, TheFastPortSendsInOrderWhileTheSlowOneIsBusy) {
    SimProcess& slow = AddSim({"--no-prompt"});
    SimProcess& fast = AddSim();
    StartOutbox();
    const int32_t slowFirst = Queue(slow, "slow 1");
    ASSERT_TRUE(AwaitSubmissions(slow, 1));

    std::vector<int32_t> fastIds;
    std::vector<bool> slowBusyAtFastReport;
    {
        std::lock_guard lock(mutex_);
        onReport = [&](const COutboxEntry& entry) {
            if (entry.portName == fast.port()) {
                slowBusyAtFastReport.push_back(InFlight(slowFirst));
            }
        };
    }
    for (int i = 1; i <= 3; ++i) {
        fastIds.push_back(Queue(fast, "fast " + std::to_string(i)));
    }
    const int32_t slowSecond = Queue(slow, "slow 2");
    fastIds.push_back(Queue(fast, "fast 4"));
    ASSERT_TRUE(spooler_.WaitForSent(6, 4 * std::chrono::milliseconds(kSlowSendMs)));
    spooler_.outbox().EndThread();

    EXPECT_EQ(slowBusyAtFastReport, std::vector<bool>(4, true))
        << "every message of the fast port went out during the slow port's first send";
    EXPECT_EQ(AcceptedTexts(fast),
              (std::vector<std::string>{"fast 1", "fast 2", "fast 3", "fast 4"}));
    std::vector<int32_t> slowReports;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        if (entry.portName == slow.port()) {
            slowReports.push_back(entry.messageId);
            EXPECT_EQ(entry.status, kEntryFailed);
        } else {
            EXPECT_EQ(entry.status, kEntrySent);
        }
    }
    EXPECT_EQ(slowReports, (std::vector<int32_t>{slowFirst, slowSecond}));
    EXPECT_EQ(CountOf(slow.Commands(), "AT+CMGS"), 2u);
}

TEST_F(ParallelPorts, TheFastPortIsPolledWhileTheSlowOneSends) {
    SimProcess& slow = AddSim({"--no-prompt"});
    SimProcess& fast = AddSim({}, {{{"from", "+491701112223"},
                                    {"timestamp", SimProcess::kDefaultTimestamp},
                                    {"text", "to the fast port"}}});
    StartOutbox();
    Queue(slow, "slow");
    ASSERT_TRUE(AwaitSubmissions(slow, 1));

    ASSERT_TRUE(spooler_.inbox().CreateThread());
    spooler_.inbox().Start();
    spooler_.inbox().RunNow();
    ASSERT_TRUE(spooler_.WaitForReceived(1, 3 * std::chrono::milliseconds(kSlowSendMs)));
    EXPECT_TRUE(spooler_.Sent().empty()) << "the poll waited for the slow port's send";
    EXPECT_EQ(spooler_.Received()[0].port, fast.port());
    ASSERT_TRUE(spooler_.WaitForSent(1, 3 * std::chrono::milliseconds(kSlowSendMs)));
}

// Handed to a port's sender but not begun, an entry still waits: it is counted and it can be
// deleted. A removal takes the busy port out of the list at once, so the entry behind the
// send on it goes through the last port, as an entry whose port is gone does.
TEST_F(ParallelPorts, EntriesBehindABusyPortStillWait) {
    SimProcess& fast = AddSim();
    SimProcess& slow = AddSim({"--no-prompt"});
    StartOutbox();
    const int32_t onLine = Queue(slow, "on the line");
    ASSERT_TRUE(AwaitSubmissions(slow, 1));
    const int32_t deleted = Queue(slow, "deleted");
    const int32_t moved = Queue(slow, "moved");
    {
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(InFlight(onLine));
    }
    EXPECT_EQ(spooler_.outbox().WaitingCount(), 2);
    EXPECT_EQ(spooler_.outbox().DeleteWaiting(deleted, ""), 1);
    EXPECT_EQ(spooler_.outbox().WaitingCount(), 1);

    EXPECT_TRUE(ports().RemovePort(slow.port(), kAnyState));  // waits for the send on it
    ASSERT_TRUE(spooler_.WaitForSent(2, 2 * std::chrono::milliseconds(kSlowSendMs)));
    spooler_.outbox().EndThread();

    std::map<int32_t, int32_t> status;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        EXPECT_TRUE(status.emplace(entry.messageId, entry.status).second) << entry.messageId;
    }
    EXPECT_EQ(status, (std::map<int32_t, int32_t>{{onLine, kEntryFailed}, {moved, kEntrySent}}));
    EXPECT_EQ(AcceptedTexts(fast), std::vector<std::string>{"moved"});
    ASSERT_EQ(spooler_.Deleted().size(), 1u);
    EXPECT_EQ(spooler_.Deleted()[0].messageId, deleted);
}

// Stopping with a send on the line of every port: those finish and are reported, nothing
// else begins, the rest waits; a new start sends the rest. Every entry is reported once.
TEST_F(ParallelPorts, StoppingWithSendsOnSeveralPortsReportsEachEntryOnce) {
    constexpr int kPorts = 3, kPerPort = 4;
    std::vector<SimProcess*> sims;
    for (int i = 0; i < kPorts; ++i) {
        sims.push_back(&AddSim({"--delay", "100"}));
    }
    StartOutbox();
    std::set<int32_t> queued;
    for (int n = 0; n < kPerPort; ++n) {
        for (SimProcess* sim : sims) {
            queued.insert(Queue(*sim, "entry " + std::to_string(n)));
        }
    }
    for (SimProcess* sim : sims) {
        ASSERT_TRUE(AwaitSubmissions(*sim, 1));
    }
    spooler_.outbox().Stop();
    spooler_.outbox().EndThread();

    std::set<int32_t> reported;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        EXPECT_TRUE(reported.insert(entry.messageId).second) << entry.messageId;
    }
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(reported, began_) << "every entry begun is reported, and none more";
        EXPECT_TRUE(inFlight_.empty());
    }
    EXPECT_GE(reported.size(), size_t{kPorts});
    EXPECT_EQ(static_cast<size_t>(spooler_.outbox().WaitingCount()),
              queued.size() - reported.size());

    StartOutbox();
    ASSERT_TRUE(spooler_.WaitForSent(queued.size(), 30s));
    spooler_.outbox().EndThread();
    std::map<int32_t, int> reports;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        ++reports[entry.messageId];
        EXPECT_EQ(entry.status, kEntrySent);
    }
    EXPECT_EQ(reports.size(), queued.size());
    for (const auto& [id, count] : reports) {
        EXPECT_EQ(count, 1) << id;
    }
    EXPECT_EQ(spooler_.outbox().WaitingCount(), 0);
}

}  // namespace
}  // namespace revovu::test
