// Delivery reports and new-message indications end to end: a message sent with the report
// option gets its report through the report callback with its identifier and part, however
// the device hands the report over (pushed, stored and announced, or only stored), in both
// message formats; a stored report is deleted from the device once taken; and a "+CMTI:" makes
// the inbox spooler poll long before its interval.
#include <fstream>
#include "c_host_fixture.h"

namespace revovu::test {
namespace {

const char* const kDestination = "+4917012345";
const std::string kReportOption = "16";

struct Routing {
    const char* name;
    std::vector<std::string> simArgs;
    bool stored;     // the device keeps the report in its store (and the host deletes it)
    bool needsPoll;  // nothing announces it: the next poll finds it
};

const Routing kRoutings[] = {
    {"pushed_text_mode", {}, false, false},
    {"pushed_pdu_mode", {"--no-text-mode"}, false, false},
    {"announced_text_mode", {"--cnmi-ds", "0,2"}, true, false},
    {"announced_pdu_mode", {"--cnmi-ds", "0,2", "--no-text-mode"}, true, false},
    {"listed_text_mode", {"--cnmi-ds", "0"}, true, true},
    {"listed_pdu_mode", {"--cnmi-ds", "0", "--no-text-mode"}, true, true},
};

class ReportsOnSim : public CHostOnSim {
  protected:
    // The inbox spooler runs with an interval no test waits for: only an indication or an
    // explicit poll makes it look.
    void QuietInbox() {
        SetNumber("Inbox Active", 1);
        SetNumber("Outbox Active", 1);
        SetNumber("Inbox Interval", 3600);
    }
    static std::vector<std::string> Deletions(const SimProcess& sim) {
        std::vector<std::string> deletions;
        for (const std::string& command : sim.Commands()) {
            if (command.starts_with("AT+CMGD=")) {
                deletions.push_back(command);
            }
        }
        return deletions;
    }
};

TEST_F(ReportsOnSim, EveryRoutingBringsTheReportWithIdentifierAndPart) {
    for (const Routing& routing : kRoutings) {
        SCOPED_TRACE(routing.name);
        QuietInbox();
        SetString("Log-File", registry_.dir() + "/com.log");
        SimProcess& sim = ReadyDevice(routing.simArgs);
        Steps steps = Join({{"register", "init"},
                            Send("Report me", kReportOption, "now", "", "ws1", "0", kDestination),
                            {"wait", "sent", "1", "15000"}});
        if (routing.needsPoll) {
            steps.push_back("poll");
        }
        steps = Join({steps, {"wait", "report", "1", "15000", "exit"}});
        HostRun run = RunHost(steps);
        const std::vector<json> accepted = Accepted(sim);
        const std::vector<std::string> deletions = Deletions(sim);
        ForgetDevices();
        EXPECT_EQ(run.exitCode(), 0) << run.output();
        const auto reports = run.Events("report");
        const auto sent = run.Events("sent");
        if (reports.size() != 1 || sent.size() != 1 || accepted.size() != 1) {
            std::ifstream log(registry_.dir() + "/com.log");
            ADD_FAILURE() << run.output() << std::string(std::istreambuf_iterator<char>(log), {});
            continue;
        }
        EXPECT_EQ(reports[0]["id"], sent[0]["id"]);
        EXPECT_EQ(reports[0]["part"], 1);
        EXPECT_EQ(reports[0]["status"], 0);
        EXPECT_EQ(reports[0]["text"], "delivered");
        EXPECT_EQ(reports[0]["to"], kDestination);
        EXPECT_GT(reports[0]["time"].get<double>(), 40000.0) << "the discharge time is a date";
        EXPECT_TRUE(accepted[0].value("status_report", false)) << accepted[0].dump();
        // The report was the first thing stored, at place 1.
        EXPECT_EQ(deletions, routing.stored ? std::vector<std::string>{"AT+CMGD=1"}
                                            : std::vector<std::string>{});
    }
}

// The device pushes the report while the send still waits for the device to settle: it is
// matched once the send has noted its reference, never taken for one nobody waits for.
TEST_F(ReportsOnSim, AReportThatOvertakesItsSendStillFindsIt) {
    registry_.SetTiming("Send Settle", 300);
    QuietInbox();
    ReadyDevice();
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("Quick report", kReportOption),
                                {"wait", "report", "1", "15000", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    ASSERT_EQ(run.Events("report").size(), 1u) << run.output();
    EXPECT_EQ(run.Events("report")[0]["id"], run.Events("sent").at(0)["id"]);
    EXPECT_EQ(run.Events("report")[0]["part"], 1);
}

TEST_F(ReportsOnSim, WithoutTheOptionNoReportIsAskedFor) {
    QuietInbox();
    SimProcess& sim = ReadyDevice();
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("No report", "0"),
                                {"wait", "sent", "1", "15000", "sleep", "300", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_TRUE(run.Events("report").empty()) << run.output();
    const auto accepted = Accepted(sim);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_FALSE(accepted[0].value("status_report", false));
}

TEST_F(ReportsOnSim, TheServiceValueAsksForReports) {
    QuietInbox();
    SimProcess& sim = ReadyDevice();
    auto key = reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\Sms");
    key->WriteNumber("Status Report", 1);
    HostRun run = RunHost(Join({{"register", "init"},
                                Send("Report by service", "0"),
                                {"wait", "report", "1", "15000", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    ASSERT_EQ(run.Events("report").size(), 1u) << run.output();
    EXPECT_EQ(run.Events("report")[0]["id"], run.Events("sent").at(0)["id"]);
    EXPECT_TRUE(Accepted(sim).at(0).value("status_report", false));
}

TEST_F(ReportsOnSim, EachPartOfALongMessageGetsItsOwnReport) {
    QuietInbox();
    ReadyDevice();
    HostRun run = RunHost(Join({{"register", "init"},
                                Send(std::string(300, 'a'), kReportOption),
                                {"wait", "report", "2", "15000", "exit"}}));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    const json sent = run.Events("sent").at(0);
    ASSERT_EQ(sent["parts"], 2);
    std::vector<int> parts;
    for (const json& report : run.Events("report")) {
        EXPECT_EQ(report["id"], sent["id"]);
        parts.push_back(report["part"].get<int>());
    }
    EXPECT_THAT(parts, ::testing::UnorderedElementsAre(1, 2)) << run.output();
}

// A failed delivery and a report no part of this process waits for (sent before a restart).
TEST_F(ReportsOnSim, AFailedAndAnUnknownReportReachTheHostAsTheyAre) {
    QuietInbox();
    SimProcess& sim = ReadyDevice({"--report-status", "70"});
    HostRun run = RunHostBeside(
        Join({{"register", "init"},
              Send("Undeliverable", kReportOption),
              {"wait", "report", "1", "15000", "touch", Marker("sent"), "wait", "report", "2",
               "15000", "exit"}}),
        Marker("sent"), [&] {
            EXPECT_EQ(sim.Control({{"report", {{"reference", 200}, {"recipient", "+4912"}}}})["ok"],
                      true);
        });
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    auto reports = run.Events("report");
    ASSERT_EQ(reports.size(), 2u) << run.output();
    EXPECT_EQ(reports[0]["id"], run.Events("sent").at(0)["id"]);
    EXPECT_EQ(reports[0]["status"], 70);
    EXPECT_EQ(reports[0]["text"], "failed: validity period expired");
    EXPECT_EQ(reports[1]["id"], -1);
    EXPECT_EQ(reports[1]["part"], 0);
    EXPECT_EQ(reports[1]["to"], "+4912");
}

// The report callback of a stored report runs within a poll: the poll it asks for is not
// awaited there, and the port is the host's to use.
TEST_F(ReportsOnSim, AReportCallbackMayAskForAPoll) {
    QuietInbox();
    ReadyDevice({"--cnmi-ds", "0"});
    HostRun run = RunHost(
        Join({{"register", "reenter", "1", "init"},
              Send("Report me", kReportOption),
              {"wait", "sent", "1", "15000", "poll", "wait", "report", "1", "15000", "exit"}}),
        std::chrono::seconds(30));
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    std::vector<json> reentries = run.Events("reentry");
    std::erase_if(reentries, [](const json& e) { return e["from"] != "report"; });
    ASSERT_EQ(reentries.size(), 1u) << run.output();
    EXPECT_EQ(reentries[0]["poll"], 0);
    EXPECT_EQ(reentries[0]["ports"], 0);
    EXPECT_EQ(run.Step("poll")["deleted"], 1) << "the report was taken and deleted";
}

TEST_F(ReportsOnSim, AnAnnouncedMessageWakesTheInboxLongBeforeItsInterval) {
    QuietInbox();
    SimProcess& sim = ReadyDevice();
    HostRun run = RunHostBeside(
        {"register", "init", "touch", Marker("up"), "wait", "received", "1", "15000", "exit"},
        Marker("up"), [&] { EXPECT_TRUE(sim.PushStored("+491709998887", "Hello at once")); });
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    auto received = run.Events("received");
    ASSERT_EQ(received.size(), 1u) << run.output();
    EXPECT_EQ(received[0]["text"], "Hello at once");
    EXPECT_EQ(Deletions(sim), std::vector<std::string>{"AT+CMGD=1"});
    EXPECT_THAT(sim.Commands(), ::testing::Contains("AT+CNMI=2,1,0,1,0"));
}

}  // namespace
}  // namespace revovu::test
