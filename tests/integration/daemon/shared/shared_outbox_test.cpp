// Three daemons with two sims each share one outbox and one inbox: 600 messages queued by four
// clients (two inserting rows, two through the daemons' buses) go out once each, also when one
// daemon is killed in the middle; every received message is in the inbox once, with the host
// and the port that took it.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>

#include "shared_fixture.h"

namespace revovu::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kPerClient = 150;
constexpr int kReceivedPerSim = 3;
// The services the clients name in turn: "" is each daemon's default, and names compare
// ignoring letter case as the registry's do.
const char* const kServices[] = {"Sms", "second", ""};

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

std::string TextOf(int client, int n) {
    return "c" + std::to_string(client) + "-" + std::to_string(n);
}

// Inserts the client's messages as rows, ten to a transaction.
void InsertRows(const std::string& conninfo, int client) {
    PgClient db(conninfo);
    for (int n = 0; n < kPerClient; n += 10) {
        db.Query("BEGIN");
        for (int i = n; i < n + 10; ++i) {
            db.Query("INSERT INTO revovu.outbox (service, destination, text) VALUES ($1, $2, $3)",
                     {kServices[i % 3], "+4917012345", TextOf(client, i)});
        }
        db.Query("COMMIT");
    }
}

// Queues the client's messages through a daemon's bus; the identifiers acknowledged.
std::vector<int32_t> SendThroughBus(const std::string& address, int client) {
    BusClient bus(address);
    std::vector<int32_t> ids;
    for (int n = 0; n < kPerClient; ++n) {
        const SendReply reply =
            bus.MessageSend("+4917012345", TextOf(client, n), 0, kServices[n % 3]);
        EXPECT_EQ(reply.status, 0) << reply.error;
        ids.push_back(reply.id);
    }
    return ids;
}

class SharedOutbox : public SharedStore {};

TEST_F(SharedOutbox, SixHundredMessagesGoOutOnceEachThoughADaemonIsKilled) {
    for (int h = 0; h < 3; ++h) {
        AddHost(2);
    }
    Host& killed = *hosts_[2];
    // The three ways to the connection string: the command line, a file of the daemon's user
    // alone, the environment.
    const std::string file = hosts_[1]->directory() + "/store.conf";
    std::ofstream(file) << pg_->Conninfo() << "\n";
    chmod(file.c_str(), 0600);
    ASSERT_TRUE(hosts_[0]->StartDaemon({"--store", pg_->Uri()})) << hosts_[0]->daemon().Log();
    ASSERT_TRUE(hosts_[1]->StartDaemon({"--store-file", file})) << hosts_[1]->daemon().Log();
    ASSERT_TRUE(killed.StartDaemon({}, {"REVOVU_STORE=" + pg_->Conninfo()}))
        << killed.daemon().Log();

    std::thread rows0(InsertRows, pg_->Conninfo(), 0);
    std::thread rows1(InsertRows, pg_->Conninfo(), 1);
    std::vector<int32_t> busIds2, busIds3;
    std::thread bus2([&] { busIds2 = SendThroughBus(hosts_[0]->bus().address(), 2); });
    std::thread bus3([&] { busIds3 = SendThroughBus(hosts_[1]->bus().address(), 3); });
    for (size_t h = 0; h < hosts_.size(); ++h) {
        for (size_t s = 0; s < 2; ++s) {
            for (int k = 0; k < kReceivedPerSim; ++k) {
                EXPECT_TRUE(hosts_[h]->sims()[s]->PushCmt(
                    "+491709999",
                    "in " + std::to_string(h) + std::to_string(s) + std::to_string(k)));
            }
        }
    }
    PgClient db(pg_->Conninfo());
    EXPECT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.inbox",
                             std::to_string(6 * kReceivedPerSim), std::chrono::seconds(30)));
    // Killed in the middle, while its ports are sending.
    EXPECT_TRUE(WaitUntil([&] { return SentTexts(AllHosts()).size() >= 200; }));
    const size_t sentByKilledBefore = SentTexts({&killed}).size();
    killed.daemon().Signal(SIGKILL);
    ASSERT_EQ(killed.daemon().WaitForExit(std::chrono::seconds(10)), 128 + SIGKILL);
    for (std::thread* client : {&rows0, &rows1, &bus2, &bus3}) {
        client->join();
    }

    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.outbox WHERE state = 'sent'", "600"))
        << db.Value(
               "SELECT string_agg(state || ' ' || count, ', ') FROM (SELECT state, count(*) "
               "FROM revovu.outbox GROUP BY state) s")
        << "\n"
        << hosts_[0]->daemon().Log();
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox"), "600");
    EXPECT_GT(sentByKilledBefore, 0u);

    // Counted from the sims: each message once, but for the one in flight on each port of
    // the killed daemon, which may have gone out without its outcome written.
    const std::map<std::string, int> sent = SentTexts(AllHosts());
    const std::map<std::string, int> sentByKilled = SentTexts({&killed});
    std::set<std::string> queued;
    for (int client = 0; client < 4; ++client) {
        for (int n = 0; n < kPerClient; ++n) {
            queued.insert(TextOf(client, n));
        }
    }
    size_t twice = 0;
    for (const std::string& text : queued) {
        const auto found = sent.find(text);
        ASSERT_NE(found, sent.end()) << text << " was never sent";
        if (found->second > 1) {
            EXPECT_EQ(found->second, 2) << text;
            EXPECT_TRUE(sentByKilled.contains(text)) << text << " went twice without the kill";
            ++twice;
        }
    }
    EXPECT_EQ(sent.size(), queued.size()) << "the sims took texts nobody queued";
    EXPECT_LE(twice, killed.sims().size());
    std::cout << "sent by the killed daemon before the kill: " << sentByKilledBefore
              << ", sent twice: " << twice << "\n";

    // Each row names the host and the port that sent it; the bus reads the outcome back.
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox WHERE host IS NULL OR port IS NULL"),
              "0");
    EXPECT_EQ(BusClient(hosts_[0]->bus().address()).MessageGetOutcome(busIds2.back()).state,
              "sent");

    // The inbox: every received message once, with the host and the port that took it.
    const Rows inbox = db.Query("SELECT host, port, text FROM revovu.inbox ORDER BY text");
    ASSERT_EQ(inbox.size(), static_cast<size_t>(6 * kReceivedPerSim));
    std::set<std::string> texts;
    for (const auto& row : inbox) {
        const size_t h = row[2][3] - '0', s = row[2][4] - '0';
        EXPECT_EQ(row[0], HostName());
        EXPECT_EQ(row[1], hosts_[h]->sims()[s]->port()) << row[2];
        texts.insert(row[2]);
    }
    EXPECT_EQ(texts.size(), inbox.size());
    for (size_t h = 0; h < 2; ++h) {
        EXPECT_THAT(hosts_[h]->daemon().Log(), Not(HasSubstr("could not be stored")));
    }
}

}  // namespace
}  // namespace revovu::test
