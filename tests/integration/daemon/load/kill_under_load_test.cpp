// kill -9 while eight clients submit as fast as they can: every message the daemon
// acknowledged is in its store and queued again at the next start.
#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

#include "daemon_fixture.h"
#include "platform/ole_date.h"

namespace revovu::test {
namespace {

// Client threads submit over their own bus connections and collect the acknowledged ids in one set
// under a mutex. The main thread polls an atomic count, kills the daemon at the threshold and
// joins the threads. It then compares the set with the rows read straight from the SQLite file,
// and restarts the daemon on that file to check what it queues again.
constexpr int kClients = 8;
// A minimum: clients go on submitting until the kill takes effect, so the set may grow larger.
constexpr size_t kAcknowledgedBeforeKill = 400;

// A failed open or prepare gives an empty set, which the test then reports as lost messages
// instead of passing.
std::set<int32_t> QueuedInStore(const std::string& path) {
    std::set<int32_t> ids;
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT id FROM outbox WHERE state = 'queued'", -1, &s, nullptr) ==
            SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            ids.insert(sqlite3_column_int(s, 0));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ids;
}

class DaemonUnderLoad : public DaemonOnSim {};

TEST_F(DaemonUnderLoad, KillNineLosesNoAcknowledgedMessage) {
    ConfiguredSim();
    ChildProcess& daemon = StartDaemon();
    // Due tomorrow: they wait in the outbox, so the count after the restart is exact.
    const double tomorrow = OleDate::Now().value() + 1;
    std::mutex mutex;
    std::set<int32_t> acknowledged;
    std::atomic<size_t> count{0};
    std::atomic<int> failedCalls{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // c is copied because the loop changes it while the threads run; the rest outlives them
        // through the joins.
        clients.emplace_back([&, c] {
            BusClient client(bus_.address());
            for (int n = 0;; ++n) {
                const SendReply reply = client.MessageSend(
                    "+4917012345", std::to_string(c) + "-" + std::to_string(n), tomorrow);
                if (reply.status != 0) {
                    failedCalls += 1;
                    return;  // the daemon is gone
                }
                std::lock_guard lock(mutex);
                acknowledged.insert(reply.id);
                count = acknowledged.size();
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count < kAcknowledgedBeforeKill && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    daemon.Signal(SIGKILL);
    // Joining first lets the set be read without the mutex, and no ASSERT can return while a
    // thread is still joinable, which would terminate the program.
    for (std::thread& client : clients) {
        client.join();
    }
    // Death by signal is reported as 128 plus its number, here 128 + 9 = 137.
    ASSERT_EQ(daemon.WaitForExit(std::chrono::seconds(10)), 128 + SIGKILL);
    ASSERT_GE(acknowledged.size(), kAcknowledgedBeforeKill);
    EXPECT_EQ(failedCalls, kClients);  // each client saw the daemon go, mid-burst

    const std::set<int32_t> stored = QueuedInStore(StorePath());
    std::vector<int32_t> lost;
    // Checks one direction only: acknowledged {1, 2, 3} against stored {1, 3, 4} loses 2, while 4
    // was committed but its reply never arrived.
    std::set_difference(acknowledged.begin(), acknowledged.end(), stored.begin(), stored.end(),
                        std::back_inserter(lost));
    EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged messages are not in the store";
    std::cout << "acknowledged " << acknowledged.size() << ", stored " << stored.size()
              << " (stored but not acknowledged: " << stored.size() - acknowledged.size()
              << "), lost " << lost.size() << "\n";

    // StartDaemon destroys the previous ChildProcess, so the daemon reference must not be used
    // from here on.
    ChildProcess& again = StartDaemon();
    EXPECT_THAT(again.Log(), ::testing::HasSubstr(std::to_string(stored.size()) + " of " +
                                                  std::to_string(stored.size()) +
                                                  " stored messages without an outcome"));
    EXPECT_EQ(Client().OutboxCount(), static_cast<int32_t>(stored.size()));
}

}  // namespace
}  // namespace revovu::test
