// The daemon's bus methods with a shared store: MessageSend inserts a row (its send time
// kept), MessageGetOutcome reads it, MessageDelete takes a waiting row out, and the inbox
// methods list and delete the rows of the shared inbox. And the texts of the rows.
#include "platform/ole_date.h"
#include "shared_fixture.h"

namespace revovu::test {
namespace {

class BusOnSharedStore : public SharedStore {};

TEST_F(BusOnSharedStore, MethodsWorkOnTheRows) {
    Host& host = AddHost(1);
    ASSERT_TRUE(StartDaemon(host)) << host.daemon().Log();
    BusClient bus(host.bus().address());
    PgClient db(pg_->Conninfo());

    const SendReply reply =
        bus.MessageSend("+4917012345", "Tomorrow", OleDate::Now().value() + 1, "Sms");
    ASSERT_EQ(reply.status, 0) << reply.error;
    const std::string id = std::to_string(reply.id);
    EXPECT_EQ(db.Value("SELECT state || ' ' || service || ' ' || text || ' ' || "
                       "(send_at > now() + interval '23 hours') FROM revovu.outbox WHERE id = $1",
                       {id}),
              "queued Sms Tomorrow true");
    EXPECT_EQ(bus.MessageGetOutcome(reply.id).state, "queued");
    const ProgramResult deleted = RunProgram(
        {"busctl", "--address=" + host.bus().address(), "call", "org.revovu.Daemon",
         "/org/revovu/Component", "org.revovu.Component1", "MessageDelete", "is", id, ""});
    EXPECT_EQ(deleted.output, "ii 0 1\n");
    EXPECT_EQ(db.Value("SELECT state FROM revovu.outbox WHERE id = $1", {id}), "deleted");
    EXPECT_EQ(bus.MessageGetOutcome(reply.id).state, "deleted");

    // A given identifier takes the place of its row, and the database counts on after it.
    const double tomorrow = OleDate::Now().value() + 1;
    for (const char* text : {"Given", "Given again"}) {
        const ProgramResult given =
            RunProgram({"busctl", "--address=" + host.bus().address(), "call", "org.revovu.Daemon",
                        "/org/revovu/Component", "org.revovu.Component1", "MessageSend", "ssssdisi",
                        "Sms", "", "+4917012345", "", std::to_string(tomorrow), "0", text, "77"});
        EXPECT_EQ(given.output, "ii 0 77\n");
    }
    EXPECT_EQ(db.Value("SELECT string_agg(text, ',') FROM revovu.outbox WHERE id = 77"),
              "Given again");
    EXPECT_EQ(bus.MessageSend("+4917012345", "After", tomorrow).id, 78);

    ASSERT_TRUE(host.sims()[0]->PushCmt("+491709999", "Hello inbox"));
    ASSERT_TRUE(WaitForValue(db, "SELECT count(*) FROM revovu.inbox", "1"));
    const std::vector<StoredIncoming> listed = bus.InboxList();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].originator, "+491709999");
    EXPECT_EQ(listed[0].text, "Hello inbox");
    EXPECT_EQ(bus.InboxDelete(listed[0].id), 0);
    EXPECT_EQ(db.Value("SELECT count(*) FROM revovu.inbox"), "0");
    EXPECT_NE(bus.InboxDelete(listed[0].id), 0);
}

// The tables hold UTF-8 whatever the host code page: a received text is converted into it, a
// row's text out of it for the library.
TEST_F(BusOnSharedStore, TextsCrossTheHostCodePage) {
    Host& host = AddHost(1);
    host.SetComponentText("Host Code Page", "ISO-8859-1");
    ASSERT_TRUE(StartDaemon(host)) << host.daemon().Log();
    PgClient db(pg_->Conninfo());
    ASSERT_TRUE(host.sims()[0]->PushCmt("+491709999", "Grüße"));
    EXPECT_TRUE(
        WaitForValue(db, "SELECT text FROM revovu.inbox", "Grüße", std::chrono::seconds(20)))
        << host.daemon().Log();

    db.Query("INSERT INTO revovu.outbox (destination, text) VALUES ('+4917012345', 'Grüße')");
    ASSERT_TRUE(WaitForValue(db, "SELECT state FROM revovu.outbox", "sent")) << host.daemon().Log();
    ASSERT_EQ(host.sims()[0]->Submits().size(), 1u);
    EXPECT_EQ(host.sims()[0]->Submits()[0]["decoded"], "Grüße");
}

}  // namespace
}  // namespace revovu::test
