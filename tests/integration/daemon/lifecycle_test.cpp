// The daemon's life: SIGHUP reads the ports and services again; a stop leaves the configured
// spooler flags as they were and the waiting messages for the next start; the bus policy
// refuses every caller but root and the revovu group.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "daemon_fixture.h"
#include "platform/ole_date.h"

namespace revovu::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class DaemonLifecycle : public DaemonOnSim {};

TEST_F(DaemonLifecycle, SighupPutsNewPortsAndServicesIntoService) {
    SimProcess& first = ConfiguredSim();
    ChildProcess& daemon = StartDaemon();
    SimProcess& second = StartSim();
    ASSERT_EQ(Run({"port", "add", second.port()}).exitCode, 0);
    ASSERT_EQ(Run({"service", "add", "Second", "--port", second.port()}).exitCode, 0);
    EXPECT_THAT(Client().Names("DeviceGetPorts").second, ElementsAre(first.port()));
    EXPECT_THAT(Client().Names("ServiceGetNames").second, ElementsAre("Sms"));

    daemon.Signal(SIGHUP);
    ASSERT_TRUE(daemon.WaitForLog("2 ports in service", std::chrono::seconds(20))) << daemon.Log();
    EXPECT_THAT(Client().Names("DeviceGetPorts").second, ElementsAre(first.port(), second.port()));
    EXPECT_THAT(Client().Names("ServiceGetNames").second, ElementsAre("Sms", "Second"));
    SignalRecorder signals(bus_.address());
    const SendReply reply =
        Client().MessageSend("+4917012345", "Through the new port", 0, "Second");
    ASSERT_EQ(reply.status, 0) << reply.error;
    auto sent = signals.WaitFor("MessageSent", [&](const json& s) { return s["id"] == reply.id; });
    ASSERT_TRUE(sent) << daemon.Log();
    EXPECT_EQ((*sent)["status"], 1);
    ASSERT_EQ(second.Submits().size(), 1u);
    EXPECT_EQ(second.Submits()[0]["text"], "Through the new port");
    EXPECT_TRUE(first.Submits().empty());
}

TEST_F(DaemonLifecycle, WaitingMessageSurvivesAStopAndKeepsItsOutcomeAfterDeletion) {
    ConfiguredSim();
    StartDaemon();
    const double tomorrow = OleDate::Now().value() + 1;
    const SendReply reply = Client().MessageSend("+4917012345", "Tomorrow", tomorrow);
    ASSERT_EQ(reply.status, 0) << reply.error;
    EXPECT_EQ(Client().OutboxCount(), 1);
    client_.reset();
    EXPECT_EQ(StopDaemon(), 0);
    // The daemon ran the spoolers for itself; the configuration says they are not active.
    EXPECT_NE(Component("Outbox Active"), 1u);
    EXPECT_NE(Component("Inbox Active"), 1u);

    ChildProcess& again = StartDaemon();
    EXPECT_THAT(again.Log(), HasSubstr("1 of 1 stored messages without an outcome queued again"));
    EXPECT_EQ(Client().OutboxCount(), 1);
    EXPECT_EQ(Client().MessageGetOutcome(reply.id).state, "queued");
    ProgramResult deleted =
        Busctl({"call", "org.revovu.Daemon", "/org/revovu/Component", "org.revovu.Component1",
                "MessageDelete", "is", std::to_string(reply.id), ""});
    EXPECT_EQ(deleted.output, "ii 0 1\n");
    EXPECT_EQ(Client().MessageGetOutcome(reply.id).state, "deleted");
    client_.reset();
    EXPECT_EQ(StopDaemon(), 0);

    ChildProcess& third = StartDaemon();
    EXPECT_EQ(Client().OutboxCount(), 0);
    EXPECT_THAT(third.Log(), Not(HasSubstr("queued again")));
}

// A service asks no one, even when the session that started it has a display: a SIM that
// wants its PIN, with none stored, leaves its port down instead of a dialog no one answers.
TEST_F(DaemonLifecycle, StartedFromADesktopItOpensNoDialog) {
    SimProcess& sim = ConfiguredSim({"--pin", "2468"});
    reg::Key::Create(reg::Root::LocalMachine, PortKey(sim.port()))->WriteNumber("Query PIN", 1);
    const char* chosen = getenv("REVOVU_TOOLKIT");
    const std::string toolkit = chosen != nullptr ? chosen : "";
    unsetenv("REVOVU_TOOLKIT");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    StartDaemon();
    unsetenv("QT_QPA_PLATFORM");
    if (chosen != nullptr) {
        setenv("REVOVU_TOOLKIT", toolkit.c_str(), 1);
    }
    EXPECT_EQ(StopDaemon(), 0) << daemon_->Log();
}

TEST_F(DaemonLifecycle, BusPolicyRefusesCallersOutsideRootAndTheGroup) {
    ConfiguredSim();
    StartDaemon();
    const std::vector<std::string> call = {"busctl",
                                           "--address=" + bus_.address(),
                                           "call",
                                           "org.revovu.Daemon",
                                           "/org/revovu/Component",
                                           "org.revovu.Component1",
                                           "LibraryGetAPIVersion"};
    ProgramResult allowed = RunProgram(call);
    EXPECT_EQ(allowed.output, "ii 0 1\n");
    if (getuid() != 0) {
        // The bus came up with the policy file included, so dbus-daemon parsed it; another
        // user to call as needs root.
        GTEST_SKIP() << "a second user needs root";
    }
    std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                         "--clear-groups"};
    asNobody.insert(asNobody.end(), call.begin(), call.end());
    ProgramResult refused = RunProgram(asNobody);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_THAT(refused.output, HasSubstr("Access denied")) << refused.output;
}

}  // namespace
}  // namespace revovu::test
