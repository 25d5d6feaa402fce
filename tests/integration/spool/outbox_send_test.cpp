// Outbox entries sent through revovu-sim: tries and status against a device that refuses
// submissions, the port an entry goes to, narrow-band socket segments, stopping during a pass,
// and queueing while an entry is being sent.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "spool/splitter.h"
#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// Entries are built by Entry for one simulated device and then take one of two paths: straight
// into SendEntry, which writes its outcome back into the caller's entry, or through Queue, from
// which the outbox thread takes them after CreateThread and Start. The outcome is read from three
// sides that must agree: the entry's own fields, the spooler's record of tries and reports, and
// the sim's list of submissions. The queue tests need real overlap, so they first wait for a send
// to be under way and act only then.
class OutboxOnSim : public SpoolOnSim {
  protected:
    // The send time is the test clock's present, so a queued entry is due without advancing the
    // clock. Two resends allow three tries of a part.
    COutboxEntry Entry(const SimProcess& sim, std::string text = "Hello") {
        COutboxEntry entry;
        entry.destination = "+4917099";
        entry.portName = sim.port();
        entry.text = std::move(text);
        entry.splitting = 1;
        entry.resendAttempts = 2;
        entry.sendTime = clock_.Now();
        entry.status = kEntrySending;
        return entry;
    }
    // The sim lists refused submissions too, so counting what arrived needs this filter; a record
    // without the flag counts as refused.
    static std::vector<nlohmann::json> Accepted(const SimProcess& sim) {
        std::vector<nlohmann::json> accepted;
        for (const nlohmann::json& submit : sim.Submits()) {
            if (submit.value("accepted", false)) {
                accepted.push_back(submit);
            }
        }
        return accepted;
    }
};

struct TryCase {
    const char* name;
    // The sim refuses this many submissions and then accepts; 1000 is more than any row tries, so
    // it means always.
    int failSubmits;
    int32_t resendAttempts;
    size_t textLength;  // 160 or less is one part
    size_t submits;
    int32_t status;
    // SendEntry uses resendAttempts both ways: the allowed resends go in, the tries made for the
    // last part come out.
    int32_t lastPartTries;
};

TEST_F(OutboxOnSim, TriesAndStatusAgainstARefusingDevice) {
    // Resends are capped at ten: 25 asked for still gives 1 + 10 = 11 submissions. In the last row
    // 400 characters make three parts; the first takes two tries and the others one each, so 4
    // submissions and 1 try for the last part. A single part accepted on its second try ends as
    // sent, while the three-part entry stays failed although its retry was accepted.
    const TryCase cases[] = {
        {"always_refused_resend_2", 1000, 2, 5, 3, kEntryFailed, 3},
        {"always_refused_resend_25", 1000, 25, 5, 11, kEntryFailed, 11},
        {"one_part_refused_once", 1, 2, 5, 2, kEntrySent, 2},
        {"three_parts_first_refused_once", 1, 2, 400, 4, kEntryFailed, 1},
    };
    for (const TryCase& c : cases) {
        SimProcess& sim = AddSim({"--fail-submits", std::to_string(c.failSubmits)});
        COutboxEntry entry = Entry(sim, std::string(c.textLength, 'x'));
        entry.resendAttempts = c.resendAttempts;
        const bool sent = spooler_.outbox().SendEntry(entry);
        EXPECT_EQ(sent, c.status == kEntrySent) << c.name;
        EXPECT_EQ(sim.Submits().size(), c.submits) << c.name;
        EXPECT_EQ(entry.status, c.status) << c.name;
        EXPECT_EQ(entry.resendAttempts, c.lastPartTries) << c.name;
        // Holds for the row that ends as sent as well, so this field alone does not tell the
        // outcome.
        EXPECT_EQ(entry.protocolResult, 500) << c.name;
        EXPECT_EQ(entry.parts, c.textLength > 160 ? 3 : 1) << c.name;
        // The next row then has its own sim as the only port.
        ports().RemoveAllPorts(kAnyState);
    }
    // Failed entries are reported like sent ones, one report for each row; index 2 is the one row
    // that ends as sent.
    const auto reported = spooler_.Sent();
    ASSERT_EQ(reported.size(), std::size(cases));
    EXPECT_EQ(reported[2].status, kEntrySent);
}

TEST_F(OutboxOnSim, AllPartsReachTheDeviceInOrder) {
    SimProcess& sim = AddSim();
    // 320 characters would fill two parts of 160 exactly; the three expected below show that not
    // every part carries 160 of them. Two different letters make swapped parts visible.
    COutboxEntry entry = Entry(sim, std::string(200, 'a') + std::string(120, 'b'));
    entry.enumerateSplitting = 1;
    ASSERT_TRUE(spooler_.outbox().SendEntry(entry));
    std::vector<std::string> parts;
    // The expected texts come from the splitter itself, so this checks that the parts arrive whole
    // and in order, not where the text is cut.
    SplitEntry(parts, entry);
    const auto accepted = Accepted(sim);
    ASSERT_EQ(accepted.size(), 3u);
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(accepted[i].value("decoded", ""), parts[i]);
        EXPECT_EQ(accepted[i].value("da", ""), "+4917099");
    }
    using Try = RecordingSpooler::Try;
    EXPECT_EQ(spooler_.Tries(), (std::vector<Try>{{1, 3, true}, {2, 3, true}, {3, 3, true}}));
}

TEST_F(OutboxOnSim, EveryTryIsToldWithItsPart) {
    SimProcess& sim = AddSim({"--fail-submits", "1"});
    COutboxEntry entry = Entry(sim, std::string(170, 't'));
    spooler_.outbox().SendEntry(entry);
    using Try = RecordingSpooler::Try;
    // Each try is part number, number of parts, and whether it was accepted. 170 characters make
    // two parts, and the refused first part is repeated before the second is begun.
    EXPECT_EQ(spooler_.Tries(), (std::vector<Try>{{1, 2, false}, {1, 2, true}, {2, 2, true}}));
}

TEST_F(OutboxOnSim, AnUnknownPortNameSendsThroughTheLastPort) {
    SimProcess& first = AddSim();
    SimProcess& last = AddSim();
    COutboxEntry entry = Entry(first);
    // The entry's own port would be the first one, so only the replaced name can lead it to the
    // last.
    entry.portName = "COM42";
    EXPECT_TRUE(spooler_.outbox().SendEntry(entry));
    EXPECT_TRUE(first.Submits().empty());
    EXPECT_EQ(Accepted(last).size(), 1u);
}

TEST_F(OutboxOnSim, MarkedOrFailedPortFailsTheEntryUntried) {
    SimProcess& sim = AddSim();
    // The second state has the ready bit set as well: failed outweighs ready.
    for (int32_t state : {kPortMarked, kPortFailed | kPortReady}) {
        SetState(sim.port(), state);
        COutboxEntry entry = Entry(sim);
        EXPECT_FALSE(spooler_.outbox().SendEntry(entry));
        EXPECT_EQ(entry.status, kEntryFailed);
        // Still the two resends put in, not a count of tries, because the entry is turned away
        // before its text is split.
        EXPECT_EQ(entry.resendAttempts, 2);
        EXPECT_EQ(entry.parts, 0);
    }
    EXPECT_TRUE(sim.Submits().empty());
}

TEST_F(OutboxOnSim, TextWithoutRoomIsReportedFailedUntried) {
    SimProcess& sim = AddSim();
    COutboxEntry entry = Entry(sim, std::string(200, 'x'));
    // One character more than a part holds, so no split leaves room for the text itself. Here
    // resendAttempts does come back as the number of tries, 0.
    entry.addBefore = std::string(161, '+');
    EXPECT_FALSE(spooler_.outbox().SendEntry(entry));
    EXPECT_EQ(entry.parts, kNoParts);
    EXPECT_EQ(entry.status, kEntryFailed);
    EXPECT_EQ(entry.resendAttempts, 0);
    EXPECT_TRUE(sim.Submits().empty());
}

TEST_F(OutboxOnSim, NarrowBandSocketSegmentsCarryTheAddBeforeText) {
    SimProcess& sim = AddSim();
    COutboxEntry entry = Entry(sim, std::string(200, 'n'));
    entry.nbsSplitting = 1;
    entry.addBefore = "AB";
    entry.useNotificationString = 1;  // ignored here: the prefix is always put in front
    ASSERT_TRUE(spooler_.outbox().SendEntry(entry));
    EXPECT_EQ(entry.parts, 2);
    const auto accepted = Accepted(sim);
    ASSERT_EQ(accepted.size(), 2u);
    // 23 characters are the 2 of the prefix and the 21 of the segment header with its closing
    // space. The header's last four digits are the number of segments, 02, and this segment's
    // number, 01 or 02.
    EXPECT_EQ(accepted[0].value("decoded", "").substr(0, 23), "AB//SCKL15CC15CC010201 ");
    EXPECT_EQ(accepted[1].value("decoded", "").substr(0, 23), "AB//SCKL15CC15CC010202 ");
}

TEST_F(OutboxOnSim, StoppingDuringAPassFinishesTheEntryAndKeepsTheRest) {
    SimProcess& sim = AddSim({"--delay", "100"});
    std::promise<void> sending;
    bool first = true;
    spooler_.onBeforeSend = [&](const COutboxEntry&) {
        // A promise can be set only once and a second set_value throws, so later entries must not
        // reach it.
        if (std::exchange(first, false)) {
            sending.set_value();
        }
    };
    for (int i = 0; i < 5; ++i) {
        const COutboxEntry entry = Entry(sim);
        spooler_.outbox().Queue(&entry);
    }
    ASSERT_TRUE(spooler_.outbox().CreateThread());
    spooler_.outbox().Start();
    // Without this wait Stop could come before any entry was begun, and the report awaited below
    // would never arrive.
    sending.get_future().wait();
    spooler_.outbox().Stop();
    ASSERT_TRUE(spooler_.WaitForSent(1));
    EXPECT_FALSE(spooler_.WaitForSent(2, 500ms));
    EXPECT_EQ(spooler_.Sent()[0].status, kEntrySent);
    EXPECT_EQ(spooler_.outbox().WaitingCount(), 4);
    EXPECT_EQ(Accepted(sim).size(), 1u);
}

// Queueing needs nothing of a device: it returns while a send holds the port, here in the
// pause after a refused try, before the device has seen the second try.
TEST_F(OutboxOnSim, QueueingDoesNotWaitForASendInProgress) {
    // Keeps the gap between the refused try and the second one open long enough for the checks
    // made inside it.
    registry_.SetTiming("Resend Pause", 3000);
    SimProcess& sim = AddSim({"--fail-submits", "1"});
    ports().SetOwnNumber(sim.port(), "+4917011");
    const COutboxEntry sending = Entry(sim, "sent first");
    spooler_.outbox().Queue(&sending);
    ASSERT_TRUE(spooler_.outbox().CreateThread());
    spooler_.outbox().Start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Timed by the real clock, since the test clock does not move by itself.
    while (sim.Submits().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(sim.Submits().size(), 1u) << "the first try was refused; the send goes on";

    const COutboxEntry queued = Entry(sim, "queued meanwhile");
    EXPECT_GT(spooler_.outbox().Queue(&queued), 0);
    EXPECT_EQ(sim.Submits().size(), 1u) << "queueing waited for the send";
    EXPECT_TRUE(spooler_.Sent().empty());
    ASSERT_EQ(spooler_.Queued().size(), 2u);
    // Entry leaves ownNumber unset, so it was filled in from the port during queueing, which
    // therefore must not need the busy port's lock either.
    EXPECT_EQ(spooler_.Queued()[1].ownNumber, "+4917011");

    ASSERT_TRUE(spooler_.WaitForSent(2));
    EXPECT_EQ(spooler_.Sent()[0].status, kEntrySent);
    EXPECT_EQ(spooler_.Sent()[1].text, "queued meanwhile");
}

}  // namespace
}  // namespace revovu::test
