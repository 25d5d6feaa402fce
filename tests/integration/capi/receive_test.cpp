// Messages that reach the C host: stored ones by polling (now and by the inbox spooler at its
// interval) and pushed ones by "+CMT:", with the received callback's arguments, its info text,
// deletion from the device by the callback's answer, and a callback that calls the library.
#include "c_host_fixture.h"
#include "platform/ole_date.h"

namespace revovu::test {
namespace {

// Given to ConfigurePort() for the device's port and expected back as the "to" of polled and
// pushed messages alike.
const char* const kOwnNumber = "+4917000001";

// Stamps the message with the simulator's default timestamp, which is why a received time can be
// compared with SimTimestamp(). An empty `from` gives a message without an originator.
json TextMessage(const std::string& from, const std::string& text) {
    return {{"from", from}, {"text", text}, {"timestamp", SimProcess::kDefaultTimestamp}};
}

class ReceiveOnSim : public CHostOnSim {
  protected:
    // The simulator is started first because ConfigurePort() needs its port. Call this before
    // RunHost(), so that the inbox is filled and the port configured when the host runs "init".
    // The result refers to the simulator itself, so its command log can be read after the host has
    // ended.
    SimProcess& DeviceWith(std::vector<json> inbox, std::vector<std::string> args = {}) {
        SimProcess& sim = StartSim(std::move(args), std::move(inbox));
        ConfigurePort(sim.port(), 0, kOwnNumber);
        return sim;
    }
    // Counts the AT+CMGD= commands the device was given, not the messages gone from its store: two
    // commands for the same place count twice.
    static size_t Deletions(const SimProcess& sim) {
        size_t count = 0;
        for (const std::string& command : sim.Commands()) {
            count += command.starts_with("AT+CMGD=") ? 1 : 0;
        }
        return count;
    }
    // An OLE date counts days, so the 1e-6 the tests allow is 0.0864 seconds: room for rounding,
    // but too little to hide a time that is one second off.
    static double SimTimestamp() { return OleDate::FromFields(2024, 5, 1, 12, 30, 0).value(); }
};

TEST_F(ReceiveOnSim, PollHandsOverEachMessageAndDeletesWhatTheHostTook) {
    SimProcess& sim = DeviceWith(
        {TextMessage("+491701112223", "First"), TextMessage("+491709998887", "Second one")});
    HostRun run =
        RunHost({"register", "init", "poll", "wait", "info", "2", "5000", "poll", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("poll", 0)["rc"], 0);
    EXPECT_EQ(run.Step("poll", 0)["deleted"], 2);
    EXPECT_EQ(run.Step("poll", 1)["deleted"], 0) << "nothing is left to hand over";
    auto received = run.Events("received");
    ASSERT_EQ(received.size(), 2u) << run.output();
    EXPECT_EQ(received[0]["type"], 1);
    EXPECT_EQ(received[0]["from"], "+491701112223");
    EXPECT_EQ(received[0]["to"], kOwnNumber);
    EXPECT_EQ(received[0]["text"], "First");
    EXPECT_NEAR(received[0]["time"].get<double>(), SimTimestamp(), 1e-6);
    EXPECT_EQ(received[1]["from"], "+491709998887");
    EXPECT_EQ(received[1]["text"], "Second one");
    std::vector<std::string> infos;
    for (const json& info : run.Events("info")) {
        // Infos with another status are passed over, so the list holds just the message texts.
        // ElementsAre then demands them in the order of the inbox.
        if (info["status"] == 1) {
            EXPECT_EQ(info["ws"], "");
            infos.push_back(info["text"]);
        }
    }
    EXPECT_THAT(infos,
                ::testing::ElementsAre("A message from +491701112223 was received: First",
                                       "A message from +491709998887 was received: Second one"));
    EXPECT_EQ(Deletions(sim), 2u);
}

TEST_F(ReceiveOnSim, KeptMessagesStayOnTheDeviceAndComeAgain) {
    SimProcess& sim = DeviceWith({TextMessage("+491701112223", "Keep me")});
    // "keep 1" makes the callback answer that the message is not taken. The second poll therefore
    // finds the same message again, which gives two received events for one stored message.
    HostRun run = RunHost({"register", "keep", "1", "init", "poll", "poll", "exit"});
    EXPECT_EQ(run.Step("poll", 0)["deleted"], 0);
    EXPECT_EQ(run.Step("poll", 1)["deleted"], 0);
    EXPECT_EQ(run.Events("received").size(), 2u) << run.output();
    EXPECT_EQ(Deletions(sim), 0u);
}

TEST_F(ReceiveOnSim, WithoutAReceivedCallbackNothingIsDeleted) {
    SimProcess& sim = DeviceWith({TextMessage("+491701112223", "Nobody listens")});
    // There is no "register" step, so nobody can take the message, and a message nobody took has
    // to stay on the device.
    HostRun run = RunHost({"init", "poll", "exit"});
    EXPECT_EQ(run.Step("poll")["deleted"], 0) << run.output();
    EXPECT_EQ(Deletions(sim), 0u);
}

TEST_F(ReceiveOnSim, AnEmptyOriginatorIsAnUnknownSender) {
    DeviceWith({TextMessage("", "Who?")});
    HostRun run = RunHost({"register", "init", "poll", "wait", "info", "2", "5000", "exit"});
    bool found = false;
    // The text is searched for among the infos instead of read at a fixed index, so other infos
    // may come before it.
    for (const json& info : run.Events("info")) {
        found |= info["text"] == "A message from an unknown sender was received: Who?";
    }
    EXPECT_TRUE(found) << run.output();
}

TEST_F(ReceiveOnSim, AnUnknownLanguageTableIsNamedInTheInfo) {
    // "Hi" behind a header that names the locking shift table of language 6, not known here.
    DeviceWith({{{"pdu", "00440C91947110112232000042105021030080070325010640A601"}}},
               {"--no-text-mode"});
    HostRun run = RunHost({"register", "init", "poll", "wait", "info", "2", "5000", "exit"});
    ASSERT_EQ(run.Events("received").size(), 1u) << run.output();
    // The text itself reaches the callback without any remark; the note about the table is
    // appended to the info text alone.
    EXPECT_EQ(run.Events("received")[0]["text"], "Hi");
    bool found = false;
    for (const json& info : run.Events("info")) {
        found |= info["text"] ==
                 "A message from +491701112223 was received: Hi (national language table 6 "
                 "unknown: read with the default alphabet)";
    }
    EXPECT_TRUE(found) << run.output();
}

TEST_F(ReceiveOnSim, LineBreaksAreMadeUniformWhenSoConfigured) {
    // Both values run against the same stored text "one\ntwo": 0 hands it over as it is, 1 turns
    // the lone line feed into "\r\n". The value is set before the host starts, and ForgetDevices()
    // ends the turn so that the next one has a device of its own.
    for (uint32_t replace : {0u, 1u}) {
        SCOPED_TRACE(replace);
        SetNumber("Inbox Replace CR LF", replace);
        DeviceWith({TextMessage("+491701112223", "one\ntwo")});
        HostRun run = RunHost({"register", "init", "poll", "exit"});
        ASSERT_EQ(run.Events("received").size(), 1u) << run.output();
        EXPECT_EQ(run.Events("received")[0]["text"], replace ? "one\r\ntwo" : "one\ntwo");
        ForgetDevices();
    }
}

TEST_F(ReceiveOnSim, TheInboxSpoolerPollsAtItsInterval) {
    SetNumber("Inbox Active", 1);
    SetNumber("Inbox Interval", 1);
    SimProcess& sim = DeviceWith({TextMessage("+491701112223", "By the spooler")});
    // The script has no "poll" step, so the inbox spooler alone can bring the message. It deletes
    // by the callback's answer just as an explicit poll does.
    HostRun run = RunHost({"register", "init", "wait", "received", "1", "5000", "exit"});
    ASSERT_EQ(run.Step("wait")["ok"], 1) << run.output();
    EXPECT_EQ(run.Events("received")[0]["text"], "By the spooler");
    EXPECT_EQ(Deletions(sim), 1u);
}

// The received callback asks for a poll, a transmit now and a port's character set while it
// is told of a message: none of them waits for the poll it runs in; the poll asked for
// follows once that one has ended, and the host can stop.
TEST_F(ReceiveOnSim, AReceivedCallbackMayCallTheLibrary) {
    SimProcess& sim = DeviceWith({TextMessage("+491701112223", "Call back")});
    // The "sleep" leaves time for the poll the callback asked for: it starts after the "poll"
    // step's own poll has ended, and an immediate "exit" could come before it.
    HostRun run = RunHost({"register", "reenter", "1", "init", "poll", "sleep", "1000", "exit"},
                          std::chrono::seconds(30));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("poll")["deleted"], 1);
    EXPECT_EQ(run.Step("exit")["rc"], 0);
    auto reentry = run.Events("reentry");
    ASSERT_EQ(reentry.size(), 1u) << run.output();
    EXPECT_EQ(reentry[0]["from"], "received");
    EXPECT_EQ(reentry[0]["poll"], 0);
    EXPECT_EQ(reentry[0]["deleted"], 0) << "not awaited: done after the poll that asked";
    EXPECT_EQ(reentry[0]["transmit"], 0);
    EXPECT_EQ(reentry[0]["spoolers"], 1) << "the inbox bit acted on";
    EXPECT_EQ(reentry[0]["ports"], 0);
    EXPECT_EQ(reentry[0]["charset_rc"], 0);
    EXPECT_NE(reentry[0]["charset"], "");
    EXPECT_EQ(run.Events("received").size(), 1u);
    EXPECT_EQ(Deletions(sim), 1u);
    // One AT+CMGL belongs to the "poll" step and one to the callback's request. The second listing
    // finds an empty store, so it brings no further received event and no second deletion.
    size_t listings = 0;
    for (const std::string& command : sim.Commands()) {
        listings += command.starts_with("AT+CMGL") ? 1 : 0;
    }
    EXPECT_EQ(listings, 2u) << "the poll the callback asked for";
}

// Pushed "+CMT:" indications (text form here; the device tests cover the PDU form).
TEST_F(ReceiveOnSim, PushedMessagesArriveAtOnce) {
    // The store starts empty, so whatever is received must have been pushed.
    SimProcess& sim = DeviceWith({});
    // The host touches the marker after "init", and the pushes wait for it: a message pushed
    // earlier would reach a device the host has not yet set up.
    HostRun run = RunHostBeside(
        {"register", "init", "touch", Marker("up"), "wait", "received", "2", "10000", "exit"},
        Marker("up"), [&] {
            EXPECT_TRUE(sim.PushCmt("+491701112223", "Hello"));
            EXPECT_TRUE(sim.PushCmt("+491709998887", "Again", "24/12/31,23:59:59-04"));
        });
    ASSERT_EQ(run.Step("wait")["ok"], 1) << run.output();
    auto received = run.Events("received");
    EXPECT_EQ(received[0]["from"], "+491701112223");
    EXPECT_EQ(received[0]["text"], "Hello");
    EXPECT_EQ(received[0]["to"], kOwnNumber);
    EXPECT_NEAR(received[0]["time"].get<double>(), SimTimestamp(), 1e-6);
    EXPECT_EQ(received[1]["text"], "Again");
    // The time is expected as the sender's clock showed it, with the zone left out. The "-04"
    // means four quarters of an hour behind UTC; converted, the time would be 00:59:59 on 1
    // January.
    EXPECT_NEAR(received[1]["time"].get<double>(),
                OleDate::FromFields(2024, 12, 31, 23, 59, 59).value(), 1e-6);
    EXPECT_EQ(Deletions(sim), 0u) << "a pushed message is in no store";
}

}  // namespace
}  // namespace revovu::test
