// The outbox without devices: identifiers, deleting, the passes and the spooler thread's
// waits on a clock the test moves. With no port every due entry ends as failed at once.
#include "spool/outbox.h"

#include <gtest/gtest.h>

#include <thread>

#include "manual_clock.h"
#include "platform/registry.h"
#include "recording_spooler.h"
#include "returns_within.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using namespace std::chrono_literals;

class Outbox : public ::testing::Test {
  protected:
    COutboxEntry Entry(std::string workstation = "ws", int32_t messageId = -1) {
        COutboxEntry entry;
        entry.destination = "+4917099";
        entry.text = "hello";
        entry.workstation = std::move(workstation);
        entry.messageId = messageId;
        entry.sendTime = clock_.Now();
        entry.resendAttempts = 2;
        return entry;
    }
    COutboxEntry EntryDueIn(std::chrono::seconds delay) {
        COutboxEntry entry = Entry();
        entry.sendTime = clock_.Later(delay);
        return entry;
    }
    std::optional<uint32_t> StoredOutboxIndex() {
        auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
        uint32_t value = 0;
        if (!key || !key->ReadNumber("Outbox Index", value)) {
            return std::nullopt;
        }
        return value;
    }
    test::TempRegistry registry_;
    test::ManualClock clock_;
    test::RecordingSpooler spooler_{clock_};
    COutbox& outbox_ = spooler_.outbox();
};

TEST_F(Outbox, IdentifiersWrapBeforeTheLargestAndAreStored) {
    outbox_.SetNextIdentifier(2147483645);
    const COutboxEntry entry = Entry();
    EXPECT_EQ(outbox_.Queue(&entry), 2147483646);
    EXPECT_EQ(StoredOutboxIndex(), 2147483646u);
    EXPECT_EQ(outbox_.Queue(&entry), 1);
    EXPECT_EQ(outbox_.Queue(&entry), 2);
    EXPECT_EQ(StoredOutboxIndex(), 2u);
    EXPECT_EQ(outbox_.NextIdentifier(), 2);
}

TEST_F(Outbox, ACounterReadAsNegativeStartsAgainAtOne) {
    outbox_.SetNextIdentifier(-7);
    const COutboxEntry entry = Entry();
    EXPECT_EQ(outbox_.Queue(&entry), 1);
}

TEST_F(Outbox, AGivenIdentifierIsKeptAndLeavesTheCounter) {
    outbox_.SetNextIdentifier(41);
    const COutboxEntry five = Entry("ws", 5);
    EXPECT_EQ(outbox_.Queue(&five), 5);
    EXPECT_EQ(outbox_.Queue(&five), 5);  // may share its identifier
    EXPECT_EQ(outbox_.NextIdentifier(), 41);
    EXPECT_EQ(StoredOutboxIndex(), std::nullopt);
    EXPECT_EQ(outbox_.Queue(nullptr), -1);
    EXPECT_EQ(outbox_.WaitingCount(), 2);
}

TEST_F(Outbox, QueueingReportsACopyWithItsIdentifier) {
    COutboxEntry entry = Entry();
    entry.portName = "no such port";
    const int32_t id = outbox_.Queue(&entry);
    const auto queued = spooler_.Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].messageId, id);
    EXPECT_EQ(queued[0].ownNumber, "");  // no port of that name
    EXPECT_EQ(entry.messageId, -1);      // the caller's entry is not touched
}

TEST_F(Outbox, DeletingMatchesIdentifierAndWorkstation) {
    for (const char* ws : {"a", "b", "a", "c"}) {
        const COutboxEntry entry = Entry(ws);
        outbox_.Queue(&entry);
    }
    const COutboxEntry twin = Entry("b", 3);  // shares identifier 3 with the second "a"
    outbox_.Queue(&twin);

    EXPECT_EQ(outbox_.DeleteWaiting(99, ""), 0);
    EXPECT_EQ(outbox_.DeleteWaiting(3, ""), 1);  // the first match only
    EXPECT_EQ(outbox_.DeleteWaiting(-1, "a"), 1);
    EXPECT_EQ(outbox_.DeleteWaiting(2, "a"), 0);  // identifier 2 is at "b"
    EXPECT_EQ(outbox_.WaitingCount(), 3);
    EXPECT_EQ(outbox_.DeleteWaiting(-1, ""), 3);
    EXPECT_EQ(outbox_.WaitingCount(), 0);

    const auto deleted = spooler_.Deleted();
    ASSERT_EQ(deleted.size(), 5u);
    EXPECT_EQ(deleted[0].messageId, 3);
    EXPECT_EQ(deleted[0].workstation, "a");
    EXPECT_EQ(deleted[1].messageId, 1);
}

// The host's handlers may ask for the count, queue or delete while they are told of a
// queued or deleted entry; the outbox lock must be free then.
TEST_F(Outbox, NotificationsMayCallBackIntoTheOutbox) {
    int32_t countSeen = -1;
    spooler_.onQueued = [&](const COutboxEntry&) { countSeen = outbox_.WaitingCount(); };
    spooler_.onDeleted = [&](const COutboxEntry& entry) {
        if (entry.workstation == "first") {
            const COutboxEntry again = Entry("again");
            outbox_.Queue(&again);
        }
    };
    test::ReturnsWithin(10s, [&] {
        const COutboxEntry first = Entry("first");
        outbox_.Queue(&first);
        outbox_.DeleteWaiting(-1, "first");
    });
    // Seen while "again" was reported: "first" had gone, and "again" joins after its report.
    EXPECT_EQ(countSeen, 0);
    EXPECT_EQ(outbox_.WaitingCount(), 1);
}

TEST_F(Outbox, WithoutPortsADueEntryFailsUntried) {
    outbox_.Start();
    const COutboxEntry entry = Entry();
    outbox_.Queue(&entry);
    outbox_.Pass();
    const auto sent = spooler_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].status, kEntryFailed);
    EXPECT_EQ(sent[0].resendAttempts, 2);  // nothing tried: left as it was
    EXPECT_EQ(sent[0].protocolResult, 0);
    EXPECT_EQ(outbox_.WaitingCount(), 0);
    EXPECT_EQ(outbox_.WakeUpSeconds(), kNoWakeUp);
}

TEST_F(Outbox, PassSendsDueEntriesInQueueOrderAndWaitsForTheEarliest) {
    outbox_.Start();
    const COutboxEntry later = EntryDueIn(90s), soon = EntryDueIn(3600s), dueA = Entry("A"),
                       dueB = Entry("B");
    for (const COutboxEntry* entry : {&later, &dueA, &soon, &dueB}) {
        outbox_.Queue(entry);
    }
    outbox_.Pass();
    const auto sent = spooler_.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].workstation, "A");
    EXPECT_EQ(sent[1].workstation, "B");
    EXPECT_GE(outbox_.WakeUpSeconds(), 89u);
    EXPECT_LE(outbox_.WakeUpSeconds(), 90u);
    EXPECT_EQ(outbox_.WaitingCount(), 2);
}

TEST_F(Outbox, WakeUpIsAtMostADay) {
    outbox_.Start();
    const COutboxEntry entry = EntryDueIn(3 * 86400s);
    outbox_.Queue(&entry);
    outbox_.Pass();
    EXPECT_EQ(outbox_.WakeUpSeconds(), kMaxWakeUpSeconds);
}

// An entry queued while another is being sent starts the walk again from the head, so it is
// sent by the same pass.
TEST_F(Outbox, PassStartsAgainWhenTheQueueChanged) {
    outbox_.Start();
    spooler_.onSent = [&](const COutboxEntry& entry) {
        if (entry.workstation == "first") {
            const COutboxEntry added = Entry("added");
            outbox_.Queue(&added);
        }
    };
    const COutboxEntry first = Entry("first");
    outbox_.Queue(&first);
    outbox_.Pass();
    const auto sent = spooler_.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].workstation, "added");
}

TEST_F(Outbox, StartingMakesAPassAtOnceAndTheThreadWakesAtTheSendTime) {
    ASSERT_TRUE(outbox_.CreateThread());
    const COutboxEntry dueNow = Entry("now"), inNinety = EntryDueIn(90s);
    outbox_.Queue(&dueNow);
    outbox_.Queue(&inNinety);
    EXPECT_FALSE(spooler_.WaitForSent(1, 100ms)) << "stopped: no pass";
    outbox_.Start();
    ASSERT_TRUE(spooler_.WaitForSent(1));
    // The wait after the pass, until the second entry's time.
    ASSERT_TRUE(clock_.AwaitTimedWait(90000ms) || clock_.AwaitTimedWait(89000ms));
    EXPECT_FALSE(spooler_.WaitForSent(2, 50ms));
    clock_.Advance(90s);
    ASSERT_TRUE(spooler_.WaitForSent(2));
    EXPECT_EQ(spooler_.Sent()[1].workstation, "ws");
    outbox_.EndThread();
}

// Entries queued while the thread waits for a later one: one due after it is sent by the
// pass that wait ends in, one due before it cuts the wait short.
TEST_F(Outbox, EntriesQueuedWhileTheThreadWaitsGoOutAtTheirTimes) {
    ASSERT_TRUE(outbox_.CreateThread());
    outbox_.Start();
    COutboxEntry inSixty = EntryDueIn(60s), inTwoMinutes = EntryDueIn(120s),
                 inThirty = EntryDueIn(30s);
    inSixty.workstation = "60", inTwoMinutes.workstation = "120", inThirty.workstation = "30";
    outbox_.Queue(&inSixty);
    ASSERT_TRUE(clock_.AwaitTimedWait(60000ms) || clock_.AwaitTimedWait(59000ms));
    outbox_.Queue(&inTwoMinutes);
    const int waits = clock_.TimedWaits();
    outbox_.Queue(&inThirty);
    ASSERT_TRUE(clock_.AwaitTimedWait(30000ms, waits) || clock_.AwaitTimedWait(29000ms, waits));
    for (const int step : {30, 30, 60}) {
        const int before = clock_.TimedWaits();
        clock_.Advance(std::chrono::seconds(step));
        ASSERT_TRUE(spooler_.WaitForSent(spooler_.Sent().size() + 1)) << step;
        // The next step only once the thread waits again, else the advance moves that wait.
        for (int i = 0; i < 5000 && clock_.TimedWaits() == before; ++i) {
            std::this_thread::sleep_for(1ms);
        }
    }
    std::vector<std::string> order;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        order.push_back(entry.workstation);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"30", "60", "120"}));
    outbox_.EndThread();
}

TEST_F(Outbox, StoppedSpoolerKeepsEntriesAndIgnoresRunNow) {
    ASSERT_TRUE(outbox_.CreateThread());
    outbox_.Start();
    outbox_.Stop();
    EXPECT_TRUE(outbox_.Stopped());
    EXPECT_EQ(outbox_.Active(), 0);
    const COutboxEntry entry = Entry();
    outbox_.Queue(&entry);
    outbox_.RunNow();
    EXPECT_FALSE(spooler_.WaitForSent(1, 100ms));
    EXPECT_EQ(outbox_.WaitingCount(), 1);
    outbox_.Start();
    EXPECT_EQ(outbox_.Active(), 1);
    EXPECT_TRUE(spooler_.WaitForSent(1));
    outbox_.EndThread();
}

TEST_F(Outbox, EndingTheThreadStopsTheSpoolerAndKeepsTheQueue) {
    ASSERT_TRUE(outbox_.CreateThread());
    EXPECT_FALSE(outbox_.CreateThread());
    const COutboxEntry later = EntryDueIn(3600s);
    outbox_.Queue(&later);
    outbox_.Start();
    outbox_.EndThread();
    EXPECT_TRUE(outbox_.Stopped());
    EXPECT_EQ(outbox_.WaitingCount(), 1);
    const int waits = clock_.TimedWaits();
    ASSERT_TRUE(outbox_.CreateThread());  // a new start of the component
    outbox_.Start();
    // Advancing before the new thread has begun its wait would move that wait's end as well.
    ASSERT_TRUE(clock_.AwaitTimedWait(3600000ms, waits) || clock_.AwaitTimedWait(3599000ms, waits));
    clock_.Advance(3600s);
    EXPECT_TRUE(spooler_.WaitForSent(1));
}

TEST_F(Outbox, SplitWithoutListOrEntryGivesNoParts) {
    std::vector<std::string> parts{"stale"};
    EXPECT_EQ(spooler_.Split(&parts, nullptr), -1);
    EXPECT_TRUE(parts.empty());
    const COutboxEntry entry = Entry();
    EXPECT_EQ(spooler_.Split(nullptr, &entry), -1);
    EXPECT_EQ(spooler_.Split(&parts, &entry), 1);
    EXPECT_EQ(parts, std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace revovu
