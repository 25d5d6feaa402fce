// A daemon whose modem takes longer for a message than a lease lasts keeps its claims: the
// leases are renewed while it sends, so the other daemon takes none of them and no message
// goes twice.
#include "shared_fixture.h"

namespace revovu::test {
namespace {

class LongSends : public SharedStore {};

TEST_F(LongSends, ClaimsStayWithTheDaemonThatSendsThem) {
    Host& slow = AddHost(1, kLeaseMs / 3);  // a message takes longer than a lease
    ASSERT_TRUE(StartDaemon(slow)) << slow.daemon().Log();
    PgClient db(pg_->Conninfo());
    for (int n = 0; n < 3; ++n) {
        db.Query("INSERT INTO revovu.outbox (destination, text) VALUES ($1, $2)",
                 {"+4917012345", "m" + std::to_string(n)});
    }
    ASSERT_TRUE(
        WaitForValue(db, "SELECT count(*) FROM revovu.outbox WHERE state = 'claimed'", "2"));
    Host& idle = AddHost(1);
    ASSERT_TRUE(StartDaemon(idle)) << idle.daemon().Log();

    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.outbox WHERE state = 'sent'", "3",
                             std::chrono::seconds(120)));
    // A stop finishes the message on the line: one the slow daemon still had counts too.
    slow.daemon().Signal(SIGTERM);
    ASSERT_EQ(slow.daemon().WaitForExit(std::chrono::seconds(60)), 0) << slow.daemon().Log();
    const std::map<std::string, int> sent = SentTexts(AllHosts());
    EXPECT_EQ(sent.size(), 3u);
    for (const auto& [text, times] : sent) {
        EXPECT_EQ(times, 1) << text;
    }
}

}  // namespace
}  // namespace revovu::test
