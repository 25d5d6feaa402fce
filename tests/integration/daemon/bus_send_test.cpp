// Sending through the daemon: a call from busctl reaches the device and its outcome reaches a
// subscriber as a signal; the bus shows what the daemon offers; what the library refuses is
// answered with its status and kept as the outcome.
#include <cmath>
#include <sstream>

#include "daemon_fixture.h"

namespace revovu::test {
namespace {

using ::testing::HasSubstr;

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class DaemonSend : public DaemonOnSim {};

TEST_F(DaemonSend, BusctlCallReachesTheSimAndTheSentSignalReachesASubscriber) {
    SimProcess& sim = ConfiguredSim();
    StartDaemon();
    // Subscribed before the call, since the bus does not replay signals to those who join later.
    SignalRecorder signals(bus_.address());

    // After the signature come its eight values in order, the third being the destination and the
    // seventh the text, as in BusClient::MessageSend.
    ProgramResult call = Busctl({"call", "org.revovu.Daemon", "/org/revovu/Component",
                                 "org.revovu.Component1", "MessageSend", "ssssdisi", "", "",
                                 "+4917012345", "", "0", "0", "Hello over the bus", "0"});
    ASSERT_EQ(call.exitCode, 0) << call.output;
    std::istringstream reply(call.output);
    std::string types;
    int status = -1, id = 0;
    // busctl prints the reply's signature before its values, so "ii 0 7" is read as types "ii",
    // status 0 and id 7.
    reply >> types >> status >> id;
    ASSERT_EQ(types, "ii") << call.output;
    EXPECT_EQ(status, 0);
    ASSERT_GT(id, 0);

    // Matching on the id ties the signal to this very call.
    auto sent = signals.WaitFor("MessageSent", [&](const json& s) { return s["id"] == id; });
    ASSERT_TRUE(sent) << daemon_->Log();
    EXPECT_EQ((*sent)["status"], 1);
    EXPECT_EQ((*sent)["parts"], 1);
    EXPECT_GT((*sent)["unix_time"].get<int64_t>(), 0);
    ASSERT_EQ(sim.Submits().size(), 1u);
    EXPECT_EQ(sim.Submits()[0]["text"], "Hello over the bus");
    // Asked right after the signal, so the outcome must already be stored when MessageSent goes
    // out.
    EXPECT_EQ(Client().MessageGetOutcome(id).state, "sent");
    // This signal may come before or after MessageSent; WaitFor finds it either way because it
    // searches everything recorded so far.
    EXPECT_TRUE(signals.WaitFor("MessageInfo", [](const json& s) {
        return s["info"].get<std::string>().find("successfully sent") != std::string::npos;
    }));
}

// The bus speaks UTF-8 whatever code page the library's hosts speak: the daemon converts on
// the way in and on the way out.
TEST_F(DaemonSend, TextsCrossTheBusAsUtf8WhateverTheHostCodePage) {
    SimProcess& sim = ConfiguredSim();
    reg::Key::Create(reg::Root::LocalMachine, kComponentKey)
        ->WriteString("Host Code Page", "ISO-8859-1");
    // Both settings are written before the daemon starts. The interval serves the second half,
    // where the pushed message has to be noticed within WaitFor's 20 seconds.
    SetInboxInterval(1);
    StartDaemon();
    SignalRecorder signals(bus_.address());

    // "Grüße" takes 7 bytes in UTF-8 but 5 in ISO-8859-1, so a conversion left out or done twice
    // would change the text the SIM decodes.
    ProgramResult call =
        Busctl({"call", "org.revovu.Daemon", "/org/revovu/Component", "org.revovu.Component1",
                "MessageSend", "ssssdisi", "", "", "+4917012345", "", "0", "0", "Grüße", "0"});
    ASSERT_EQ(call.exitCode, 0) << call.output;
    ASSERT_TRUE(signals.WaitFor("MessageSent", [](const json& s) { return s["status"] == 1; }))
        << daemon_->Log();
    ASSERT_EQ(sim.Submits().size(), 1u);
    EXPECT_EQ(sim.Submits()[0]["decoded"], "Grüße");

    // The opposite direction: the text arrives from the device and must leave the daemon as UTF-8.
    ASSERT_TRUE(sim.PushStored("+491701112223", "Schöne Grüße"));
    auto incoming = signals.WaitFor("MessageIncoming", [](const json&) { return true; });
    ASSERT_TRUE(incoming) << daemon_->Log();
    EXPECT_EQ((*incoming)["text"], "Schöne Grüße");
}

TEST_F(DaemonSend, IntrospectionShowsTheMethodsSignalsAndTheInbox) {
    ConfiguredSim();
    StartDaemon();
    // Asks with gdbus, a client independent of sd-bus, so the description has to make sense to
    // another D-Bus implementation.
    ProgramResult introspected =
        RunProgram({"gdbus", "introspect", "--address", bus_.address(), "--dest",
                    "org.revovu.Daemon", "--object-path", "/org/revovu/Component"});
    ASSERT_EQ(introspected.exitCode, 0) << introspected.output;
    // The open bracket closes each method or signal name, so a longer name with the same beginning
    // does not pass for it.
    for (const char* part :
         {"interface org.revovu.Component1", "MessageSend(", "MessageDelete(", "SpoolerStart(",
          "SpoolerStop(", "SpoolerTransmitNow(", "SpoolerGetStatus(", "ServiceGetNames(",
          "ServiceGetProps(", "LibraryGetName(", "LibraryGetAPIVersion(", "MessageSent(",
          "MessageInfo(", "MessageIncoming(", "interface org.revovu.Inbox1", "List(", "Fetch(",
          "Delete("}) {
        EXPECT_THAT(introspected.output, HasSubstr(part));
    }
    ProgramResult names = Busctl({"call", "org.revovu.Daemon", "/org/revovu/Component",
                                  "org.revovu.Component1", "ServiceGetNames"});
    // Reads as status 0, then an array of one name.
    EXPECT_EQ(names.output, "ias 0 1 \"Sms\"\n");
    ProgramResult version = Busctl({"call", "org.revovu.Daemon", "/org/revovu/Component",
                                    "org.revovu.Component1", "LibraryGetAPIVersion"});
    EXPECT_EQ(version.output, "ii 0 1\n");
}

TEST_F(DaemonSend, RefusedMessagesGetTheLibrarysStatusAndNothingReachesTheDevice) {
    SimProcess& sim = ConfiguredSim();
    StartDaemon();
    struct Case {
        const char* what;
        std::string destination;
        double sendTime;
        std::string service;
        int32_t status;
    };
    // The bar and the NaN time share status 2, while an unknown service has its own, 30.
    const Case cases[] = {
        {"a bar in the destination", "+49170|1", 0, "", 2},
        {"no such service", "+4917012345", 0, "Nowhere", 30},
        {"a send time that is no number", "+4917012345", std::nan(""), "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SendReply reply = Client().MessageSend(c.destination, "text", c.sendTime, c.service);
        // A refusal travels in a normal reply. If the daemon answered with a D-Bus error instead,
        // the status would be -99 and the error's name would be printed.
        EXPECT_EQ(reply.status, c.status) << reply.error;
        // Without an id there is no stored outcome to ask for; with one, the outcome must repeat
        // the status of the reply.
        if (reply.id > 0) {
            const StoredOutcome outcome = Client().MessageGetOutcome(reply.id);
            EXPECT_EQ(outcome.state, "refused");
            EXPECT_EQ(outcome.sendStatus, c.status);
        }
    }
    // For an id that was not handed out the daemon answers -1, distinct from the client's -99 for
    // a failed call.
    EXPECT_EQ(Client().MessageGetOutcome(987654).status, -1);
    // The daemon is stopped before the submits are read, so nothing can still be on its way to the
    // device when the list is found empty.
    EXPECT_EQ(StopDaemon(), 0);
    EXPECT_TRUE(sim.Submits().empty());
}

}  // namespace
}  // namespace revovu::test
