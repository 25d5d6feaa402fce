// Eight host threads queue and delete thousands of entries while the outbox spooler sends
// through revovu-sim, whose first submissions fail; half the entries are due a minute later.
// Nothing may be lost or doubled: every queued entry is reported once, as sent or failed, or
// deleted, or is still waiting. Once with one port and one lock, once with several ports that
// send in parallel, where deletions also meet entries handed to a port's sender.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <thread>

#include "platform/registry.h"
#include "spool_fixture.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

constexpr int kHosts = 8;
constexpr int kEntriesPerHost = 300;
constexpr int kFailingSubmits = 40;

struct HostResult {
    std::vector<int32_t> queued;
    int32_t deleted = 0;  // as DeleteWaiting counted them
};

struct StressMode {
    const char* name;
    bool parallel;
    int ports;
};

class OutboxStress : public SpoolOnSim, public ::testing::WithParamInterface<StressMode> {
  protected:
    // Queues its entries, deleting now one of its earlier ones, now all of its waiting ones.
    HostResult RunHost(int host, const std::string& port) {
        std::mt19937 random(host);
        HostResult result;
        const std::string workstation = "host" + std::to_string(host);
        for (int i = 0; i < kEntriesPerHost; ++i) {
            COutboxEntry entry;
            entry.destination = "+49170" + std::to_string(host);
            entry.portName = port;
            entry.text = workstation + " " + std::to_string(i);
            entry.workstation = workstation;
            entry.resendAttempts = 0;  // a refused submission fails its entry
            // Every other entry is due a minute later, so it waits and deletions find it.
            entry.sendTime = clock_.Later(i % 2 ? 60s : 0s);
            result.queued.push_back(spooler_.outbox().Queue(&entry));
            if (random() % 3 == 0) {
                const int32_t id = result.queued[random() % result.queued.size()];
                result.deleted += spooler_.outbox().DeleteWaiting(id, workstation);
            }
            if (i % 100 == 99) {
                result.deleted += spooler_.outbox().DeleteWaiting(-1, workstation);
            }
        }
        return result;
    }
};

TEST_P(OutboxStress, EveryEntryIsReportedOnceOrDeletedOrWaiting) {
    ASSERT_TRUE(ports().SetParallel(GetParam().parallel));
    std::vector<SimProcess*> sims;
    for (int i = 0; i < GetParam().ports; ++i) {
        sims.push_back(&AddSim({"--fail-submits", std::to_string(kFailingSubmits)}));
    }
    ASSERT_TRUE(spooler_.outbox().CreateThread());
    spooler_.outbox().Start();

    std::vector<HostResult> results(kHosts);
    std::vector<std::thread> hosts;
    for (int host = 0; host < kHosts; ++host) {
        const std::string port = sims[host % sims.size()]->port();
        hosts.emplace_back([&, host, port] { results[host] = RunHost(host, port); });
    }
    for (std::thread& host : hosts) {
        host.join();
    }

    std::set<int32_t> queued;
    int32_t deletedCounted = 0;
    for (const HostResult& result : results) {
        queued.insert(result.queued.begin(), result.queued.end());
        deletedCounted += result.deleted;
    }
    ASSERT_EQ(queued.size(), size_t{kHosts * kEntriesPerHost}) << "identifiers are unique";
    uint32_t stored = 0;
    auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    ASSERT_TRUE(key && key->ReadNumber("Outbox Index", stored));
    EXPECT_EQ(static_cast<int32_t>(stored), spooler_.outbox().NextIdentifier()) << "the latest";

    const size_t expectedOutcomes = queued.size() - static_cast<size_t>(deletedCounted);
    clock_.Advance(60s);
    spooler_.outbox().RunNow();
    ASSERT_TRUE(spooler_.WaitForSent(expectedOutcomes, 60s));
    spooler_.outbox().EndThread();
    EXPECT_EQ(spooler_.outbox().WaitingCount(), 0);

    std::map<int32_t, int> seen;  // identifier: reports
    int sent = 0, failed = 0;
    for (const COutboxEntry& entry : spooler_.Sent()) {
        ++seen[entry.messageId];
        sent += entry.status == kEntrySent;
        failed += entry.status == kEntryFailed;
    }
    for (const COutboxEntry& entry : spooler_.Deleted()) {
        ++seen[entry.messageId];
    }
    EXPECT_EQ(spooler_.Deleted().size(), static_cast<size_t>(deletedCounted));
    EXPECT_EQ(spooler_.Queued().size(), queued.size());
    EXPECT_EQ(seen.size(), queued.size());
    for (const auto& [id, reports] : seen) {
        EXPECT_EQ(reports, 1) << "entry " << id;
        EXPECT_TRUE(queued.count(id)) << "entry " << id << " was never queued";
    }
    RecordProperty("reported", static_cast<int>(expectedOutcomes));
    RecordProperty("deleted", deletedCounted);
    EXPECT_EQ(sent + failed, static_cast<int>(expectedOutcomes));
    EXPECT_EQ(failed, kFailingSubmits * GetParam().ports);
    std::vector<nlohmann::json> submits;
    for (const SimProcess* sim : sims) {
        const auto ofSim = sim->Submits();
        submits.insert(submits.end(), ofSim.begin(), ofSim.end());
    }
    EXPECT_EQ(submits.size(), expectedOutcomes) << "one try of one part each";
    EXPECT_EQ(std::count_if(submits.begin(), submits.end(),
                            [](const nlohmann::json& s) { return s.value("accepted", false); }),
              sent);
}

INSTANTIATE_TEST_SUITE_P(Modes, OutboxStress,
                         ::testing::Values(StressMode{"OnePortOneLock", false, 1},
                                           StressMode{"ThreePortsInParallel", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu::test
