// The database stopped and started again while two daemons send: they claim nothing while it
// is away, refuse what a client queues through the bus then, leave a received message on the
// device, and once it is back write the outcomes they kept, so every message goes out once
// and the received one is filed once.
#include "shared_fixture.h"

namespace revovu::test {
namespace {

using ::testing::HasSubstr;

constexpr int kMessages = 60;
// Each port holds at most this many claims: what it may still send while the database is away.
constexpr size_t kClaimsPerPort = 2;

// The number in the log line "the store is back: N outcomes written that had to wait".
size_t KeptOutcomesWritten(const std::string& log) {
    const std::string line = "the store is back: ";
    const size_t at = log.find(line);
    return at == std::string::npos ? 0 : std::stoul(log.substr(at + line.size()));
}

class StoreOutage : public SharedStore {};

TEST_F(StoreOutage, NothingAcknowledgedIsLostWhileTheDatabaseIsAway) {
    Host& first = AddHost(1, 20);
    Host& second = AddHost(1, 20);
    ASSERT_TRUE(StartDaemon(first)) << first.daemon().Log();
    ASSERT_TRUE(StartDaemon(second)) << second.daemon().Log();
    {
        PgClient db(pg_->Conninfo());
        for (int n = 0; n < kMessages; ++n) {
            db.Query("INSERT INTO revovu.outbox (destination, text) VALUES ($1, $2)",
                     {"+4917012345", "m" + std::to_string(n)});
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return SentCount(AllHosts()) >= 10; }));
    ASSERT_TRUE(pg_->Stop());
    const size_t sentAtStop = SentCount(AllHosts());
    for (Host* host : AllHosts()) {
        ASSERT_TRUE(host->daemon().WaitForLog("the store went away", std::chrono::seconds(10)))
            << host->daemon().Log();
    }
    const SendReply refused =
        BusClient(first.bus().address()).MessageSend("+4917012345", "refused");
    EXPECT_NE(refused.status, 0) << "acknowledged without a store";
    ASSERT_TRUE(first.sims()[0]->PushStored("+491709999", "while away"));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kLeaseMs));
    EXPECT_LE(SentCount(AllHosts()) - sentAtStop, 2 * kClaimsPerPort)
        << "the modems went on with messages claimed after the database went away";

    const size_t sentWhileAway = SentCount(AllHosts()) - sentAtStop;
    ASSERT_TRUE(pg_->Start());
    size_t kept = 0;
    for (Host* host : AllHosts()) {
        ASSERT_TRUE(host->daemon().WaitForLog("the store is back:", std::chrono::seconds(10)))
            << host->daemon().Log();
        kept += KeptOutcomesWritten(host->daemon().Log());
    }
    // What went out while the database was away had its outcome kept and written afterwards.
    EXPECT_GE(kept, std::max<size_t>(sentWhileAway, 1))
        << first.daemon().Log() << second.daemon().Log();
    PgClient db(pg_->Conninfo());
    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.outbox WHERE state = 'sent'",
                             std::to_string(kMessages)))
        << first.daemon().Log() << second.daemon().Log();
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox"), std::to_string(kMessages));
    const std::map<std::string, int> sent = SentTexts(AllHosts());
    EXPECT_EQ(sent.size(), static_cast<size_t>(kMessages));
    for (const auto& [text, times] : sent) {
        EXPECT_EQ(times, 1) << text;
    }
    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.inbox WHERE text = 'while away'", "1",
                             std::chrono::seconds(20)));
    EXPECT_EQ(db.Value("SELECT port FROM revovu.inbox"), first.sims()[0]->port());
}

}  // namespace
}  // namespace revovu::test
