// The revovu command while the daemon runs: it goes through the daemon and says so, so a send
// and a watching inbox work at the same time, and the lists are the daemon's.
#include "daemon_fixture.h"

namespace revovu::test {
namespace {

using ::testing::HasSubstr;

// Runs the revovu command against a daemon on the fixture's private bus and checks what it prints
// against the simulated modem and a separate bus client. The fixture exports the bus address,
// which is how the command finds the daemon. Each test configures the simulator and registry
// first, starts the daemon, then runs commands. The last two also run the command without the
// daemon, to tell its own answers from the daemon's.
class CliThroughDaemon : public DaemonOnSim {};

TEST_F(CliThroughDaemon, SendAndInboxWatchAtTheSameTimeBothWork) {
    SimProcess& sim = ConfiguredSim();
    SetInboxInterval(1);
    StartDaemon();
    CliRun sent;
    ProgramResult watched = RunUntilSignalled(
        {"inbox", "--watch", "--json"},
        [&] {
            sent = Run({"send", "--to", "+4917012345", "Sent while watching"});
            EXPECT_TRUE(sim.PushStored("+491701112223", "Arrived while watching"));
            // The watching command deletes it from the store once it printed it.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Both conditions are needed: the inbox is also empty before the message arrives, and
            // the device deletion can come before the watcher has taken the message from the
            // store. Running out of time fails nothing here; the checks below do.
            while (std::chrono::steady_clock::now() < deadline &&
                   (CountOf(sim, "AT+CMGD=") == 0 || !Client().InboxList().empty())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        },
        SIGTERM);
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_THAT(sent.out, HasSubstr("to +4917012345 sent (1 part)"));
    EXPECT_THAT(sent.err, HasSubstr("through the daemon on the bus at " + bus_.address()));
    ASSERT_EQ(sim.Submits().size(), 1u);
    EXPECT_EQ(sim.Submits()[0]["text"], "Sent while watching");
    EXPECT_EQ(watched.exitCode, 0) << watched.output;
    EXPECT_THAT(watched.output, HasSubstr("\"text\":\"Arrived while watching\""));
    EXPECT_TRUE(Client().InboxList().empty());

    // The outcome stays in the daemon's store.
    const int id = std::stoi(sent.out.substr(sent.out.find("message ") + 8));
    CliRun status = Run({"send", "--id", std::to_string(id), "--status"});
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(status.out, "message " + std::to_string(id) + ": sent\n");
}

TEST_F(CliThroughDaemon, InboxPrintsTheStoreAndKeepsItWhenAsked) {
    SimProcess& sim = ConfiguredSim();
    SetInboxInterval(1);
    StartDaemon();
    ASSERT_TRUE(sim.PushStored("+491701112223", "In the store"));
    // The daemon deletes from the device only after its commit, so this command shows the message
    // is in the store before the inbox is read.
    ASSERT_TRUE(WaitForCommand(sim, "AT+CMGD=", 1));
    CliRun kept = Run({"inbox", "--keep"});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_THAT(kept.out, HasSubstr("From +491701112223 at 2024-05-01 12:30:00\nIn the store\n"));
    EXPECT_EQ(Client().InboxList().size(), 1u);
    // Without --keep, printing takes the message out of the store, so this run has to follow the
    // --keep one.
    CliRun taken = Run({"inbox", "--json"});
    ASSERT_EQ(taken.JsonLines().size(), 1u) << taken.out;
    EXPECT_EQ(taken.JsonLines()[0]["text"], "In the store");
    EXPECT_TRUE(Client().InboxList().empty());
}

TEST_F(CliThroughDaemon, PortAndServiceListsAreTheDaemons) {
    SimProcess& sim = ConfiguredSim();
    StartDaemon();
    CliRun ports = Run({"port", "list", "--json"});
    EXPECT_EQ(ports.exitCode, 0) << ports.err;
    EXPECT_EQ(ports.JsonLines().at(0),
              json::parse(R"([{"port":")" + sim.port() + R"(","in_daemon":true}])"));
    CliRun services = Run({"service", "list", "--json"});
    EXPECT_EQ(services.exitCode, 0) << services.err;
    const json listed = services.JsonLines().at(0)["services"];
    ASSERT_EQ(listed.size(), 1u) << services.out;
    EXPECT_EQ(listed[0]["name"], "Sms");
    EXPECT_EQ(listed[0]["port"], sim.port());

    EXPECT_EQ(StopDaemon(), 0);
    // With no daemon on the bus the command lists the ports itself, and the in_daemon key is
    // absent, not false.
    CliRun hosted = Run({"port", "list", "--json"});
    EXPECT_EQ(hosted.JsonLines().at(0)[0]["port"], sim.port());
    EXPECT_FALSE(hosted.JsonLines().at(0)[0].contains("in_daemon"));
}

TEST_F(CliThroughDaemon, ConfigReadsAreTheDaemonsWhateverRegistryTheUserHas) {
    ConfiguredSim();
    // 7 differs from the 20 printed from the other registry, so the value shows which registry
    // answered.
    SetInboxInterval(7);
    StartDaemon();
    // A user whose own registry is another one, or none he may read.
    setenv("REVOVU_REGISTRY", File("another.db").c_str(), 1);
    CliRun one = Run({"config", "get", "inbox-interval"});
    CliRun all = Run({"config", "get", "--json"});
    setenv("REVOVU_NO_DAEMON", "1", 1);
    CliRun hosted = Run({"config", "get", "inbox-interval"});
    unsetenv("REVOVU_NO_DAEMON");
    // Restored before the checks, because a failing ASSERT leaves the test at once and would skip
    // it.
    setenv("REVOVU_REGISTRY", registry_.path().c_str(), 1);

    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, "7\n");
    EXPECT_THAT(one.err, HasSubstr("through the daemon"));
    ASSERT_EQ(all.JsonLines().size(), 1u) << all.out;
    EXPECT_EQ(all.JsonLines()[0]["inbox_interval"], 7);
    // The configured flag, which stays false even while the daemon runs the outbox for itself.
    EXPECT_EQ(all.JsonLines()[0]["outbox_active"], false);
    EXPECT_EQ(hosted.out, "20\n");
}

}  // namespace
}  // namespace revovu::test
