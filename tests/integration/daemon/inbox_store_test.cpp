// Receiving through the daemon: a message the device holds is committed to the store and
// signalled before the device may delete it; a store that cannot take it leaves it on the
// device; the inbox interface lists and deletes what is kept.
#include <sqlite3.h>

#include "daemon_fixture.h"

namespace revovu::test {
namespace {

class DaemonInbox : public DaemonOnSim {
  protected:
    DaemonInbox() { registry_.SetTiming("Store Busy Timeout", 200); }
};

TEST_F(DaemonInbox, StoredMessageIsCommittedSignalledThenDeletedFromTheDevice) {
    SimProcess& sim = ConfiguredSim();
    SetInboxInterval(1);
    StartDaemon();
    SignalRecorder signals(bus_.address());
    ASSERT_TRUE(sim.PushStored("+491701112223", "Kept by the daemon"));

    auto incoming = signals.WaitFor("MessageIncoming", [](const json&) { return true; });
    ASSERT_TRUE(incoming) << daemon_->Log();
    EXPECT_EQ((*incoming)["from"], "+491701112223");
    EXPECT_EQ((*incoming)["text"], "Kept by the daemon");
    EXPECT_TRUE(WaitForCommand(sim, "AT+CMGD=", 1));

    const std::vector<StoredIncoming> stored = Client().InboxList();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, (*incoming)["store_id"].get<int64_t>());
    EXPECT_EQ(stored[0].text, "Kept by the daemon");
    EXPECT_GT(stored[0].unixTime, 0);
    EXPECT_EQ(Client().InboxDelete(stored[0].id), 0);
    EXPECT_TRUE(Client().InboxList().empty());
    EXPECT_EQ(Client().InboxDelete(stored[0].id), -1);
    // Neither the log nor the journal gets a message text unless asked for.
    EXPECT_EQ(daemon_->Log().find("Kept by the daemon"), std::string::npos) << daemon_->Log();
}

TEST_F(DaemonInbox, MessageStaysOnTheDeviceWhileTheStoreCannotCommitIt) {
    SimProcess& sim = ConfiguredSim();
    SetInboxInterval(1);
    StartDaemon();
    SignalRecorder signals(bus_.address());

    // Another connection holds the store's write lock: the daemon's commit fails.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(StorePath().c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(sim.PushStored("+491701112223", "Wait for the store"));
    EXPECT_TRUE(
        daemon_->WaitForLog("could not be stored: left on the device", std::chrono::seconds(20)))
        << daemon_->Log();
    EXPECT_EQ(CountOf(sim, "AT+CMGD="), 0u);

    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    auto incoming = signals.WaitFor("MessageIncoming", [](const json&) { return true; });
    ASSERT_TRUE(incoming) << daemon_->Log();
    EXPECT_EQ((*incoming)["text"], "Wait for the store");
    EXPECT_TRUE(WaitForCommand(sim, "AT+CMGD=", 1));
    EXPECT_EQ(Client().InboxList().size(), 1u);
}

// --on-receive: the program reads the message as JSON; only a clean exit in time takes the
// message out of the store.
TEST_F(DaemonInbox, OnReceiveProgramTakesTheMessageOnlyWhenItSucceeds) {
    registry_.SetTiming("On Receive Timeout", 500);
    struct Case {
        const char* what;
        std::string script;  // empty: a program that does not exist
        bool taken;
    };
    const Case cases[] = {
        {"exits 0", "cat > \"$0.json\"\nexit 0\n", true},
        {"exits 3", "cat > \"$0.json\"\nexit 3\n", false},
        {"runs out of time", "cat > \"$0.json\"\nsleep 30\n", false},
        {"cannot start", "", false},
    };
    SimProcess& sim = ConfiguredSim();
    SetInboxInterval(1);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program = File("on-receive-" + std::to_string(++number));
        if (!c.script.empty()) {
            std::ofstream(program) << "#!/bin/sh\n" << c.script;
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        }
        ChildProcess& daemon = StartDaemon({"--on-receive", program});
        const std::string text = "Message " + std::to_string(number);
        ASSERT_TRUE(sim.PushStored("+491701112223", text));
        EXPECT_TRUE(daemon.WaitForLog("--on-receive: " + program, std::chrono::seconds(20)))
            << daemon.Log();
        std::vector<std::string> kept;
        for (const StoredIncoming& m : Client().InboxList()) {
            kept.push_back(m.text);
        }
        EXPECT_EQ(std::find(kept.begin(), kept.end(), text) == kept.end(), c.taken);
        if (!c.script.empty()) {
            const json given = json::parse(std::ifstream(program + ".json"));
            EXPECT_EQ(given["from"], "+491701112223");
            EXPECT_EQ(given["text"], text);
            // Local time, as the library gives it, with the local offset.
            EXPECT_THAT(given["time"].get<std::string>(),
                        ::testing::MatchesRegex("2024-05-01T12:30:00[+-][0-9][0-9]:[0-9][0-9]"));
            EXPECT_GT(given["id"].get<int64_t>(), 0);
        }
        EXPECT_EQ(StopDaemon(), 0);
        client_.reset();
    }
}

}  // namespace
}  // namespace revovu::test
