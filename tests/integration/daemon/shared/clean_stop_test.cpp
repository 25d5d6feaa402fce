// A daemon that stops cleanly gives back the messages it claimed but did not send, so the
// others need not wait for its lease to end.
#include "shared_fixture.h"

namespace revovu::test {
namespace {

class SharedStoreStop : public SharedStore {};

TEST_F(SharedStoreStop, UnsentClaimsGoBackToTheQueue) {
    Host& host = AddHost(1, 100);
    ASSERT_TRUE(StartDaemon(host)) << host.daemon().Log();
    PgClient db(pg_->Conninfo());
    for (int n = 0; n < 5; ++n) {
        db.Query("INSERT INTO revovu.outbox (destination, text) VALUES ($1, $2)",
                 {"+4917012345", "m" + std::to_string(n)});
    }
    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.outbox WHERE state = 'sent'", "1"));
    host.daemon().Signal(SIGTERM);
    ASSERT_EQ(host.daemon().WaitForExit(std::chrono::seconds(20)), 0) << host.daemon().Log();

    const std::string sent = std::to_string(SentCount(AllHosts()));
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox WHERE state = 'sent'"), sent);
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox WHERE state <> 'sent'"),
              db.Value("SELECT count(*) FROM revovu.outbox WHERE state = 'queued' AND "
                       "claimed_by IS NULL AND lease_until IS NULL"));
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.outbox WHERE state = 'claimed'"), "0");
}

}  // namespace
}  // namespace revovu::test
