// revovu send --report: it waits for the delivery report of every part and prints them; the
// exit status says whether every part was delivered.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class SendReport : public CliOnSim {};

// One outcome of a delivery report: how the simulator is started, what is added to the send
// command, and the exit status and piece of stdout expected from it.
struct ReportCase {
    const char* name;
    Args simArgs;
    Args sendArgs;
    int exitCode;
    const char* printed;
};

// The message itself is sent in each case; only the report differs. With --cnmi-ds 0 the device
// does not pass the report on by itself, so the command has to find it by polling. The time-outs
// of 1 and 2 seconds keep the cases that end without a final report short.
const ReportCase kCases[] = {
    {"delivered", {}, {}, 0, "part 1/1: delivered (status 0) at "},
    {"stored_and_listed_at_the_next_poll", {"--cnmi-ds", "0"}, {}, 0, "part 1/1: delivered"},
    {"failed", {"--report-status", "65"}, {}, 1, "part 1/1: failed: "},
    // Still trying is no final word: the command waits for one, and gives up at its time-out.
    {"still_trying",
     {"--report-status", "48"},
     {"--report-timeout", "2"},
     1,
     "part 1/1: still trying"},
    {"no_report_in_time",
     {"--report-delay", "60000"},
     {"--report-timeout", "1"},
     1,
     "part 1/1: no report came"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes, so it must stay in the namespace of ReportCase.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class SendReportCases : public SendReport, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(SendReportCases, ExitsZeroOnlyWhenEveryPartWasDelivered) {
    const ReportCase& c = GetParam();
    SimProcess& sim = ConfiguredSim(c.simArgs);
    // The listed report waits for a poll.
    ASSERT_EQ(Run({"config", "set", "inbox-interval", "1"}).exitCode, 0);
    Args args = {"send", "--to", "+4917012345", "--report"};
    args.insert(args.end(), c.sendArgs.begin(), c.sendArgs.end());
    // The text follows the options of the case, as the command's last argument.
    args.push_back("Tell me");
    CliRun run = Run(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("sent (1 part)"));
    EXPECT_THAT(run.out, ::testing::HasSubstr(c.printed));
    // A failed or missing report does not lead to another send: there is one submit in each case.
    ASSERT_EQ(sim.Submits().size(), 1u);
    // A submit without this field counts as one that did not ask for a report.
    EXPECT_TRUE(sim.Submits()[0].value("status_report", false));
}

// The names become part of the test names, so they must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Outcomes, SendReportCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 300 characters are more than the 160 of one message and fit two parts of 153, so one JSON line
// carries two reports.
TEST_F(SendReport, EveryPartIsReportedInJson) {
    SimProcess& sim = ConfiguredSim();
    CliRun run = Run({"send", "--to", "+4917012345", "--report", "--json", std::string(300, 'r')});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0]["status"], "sent");
    EXPECT_EQ(lines[0]["delivered"], true);
    ASSERT_EQ(lines[0]["reports"].size(), 2u);
    for (int part = 1; part <= 2; ++part) {
        // Parts are numbered from 1, the array from 0.
        const json& report = lines[0]["reports"][part - 1];
        EXPECT_EQ(report["part"], part);
        EXPECT_EQ(report["status"], 0);
        EXPECT_EQ(report["status_text"], "delivered");
        EXPECT_EQ(report["final"], true);
        EXPECT_TRUE(report["discharged"].is_string());
    }
    EXPECT_EQ(sim.Submits().size(), 2u);
}

// A service that asks for reports does so for a plain send too; the command then does not wait.
TEST_F(SendReport, AServiceCanAskForReportsOfEveryMessage) {
    // Sends once with the service's setting on and once with it off, then compares the two submits
    // in that order.
    SimProcess& sim = ConfiguredSim();
    ASSERT_EQ(Run({"service", "edit", "Sms", "--status-report"}).exitCode, 0);
    EXPECT_EQ(Number(std::string(kServicesKey) + "\\Sms", "Status Report"), 1u);
    CliRun shown = Run({"service", "show", "Sms", "--json"});
    ASSERT_EQ(shown.JsonLines().size(), 1u) << shown.out;
    EXPECT_EQ(shown.JsonLines()[0]["status_report"], true);
    CliRun run = Run({"send", "--to", "+4917012345", "Plain"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // No line about a part shows that the command ended without waiting for the report.
    EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("part 1/1")));
    ASSERT_EQ(Run({"service", "edit", "Sms", "--no-status-report"}).exitCode, 0);
    EXPECT_EQ(Run({"send", "--to", "+4917012345", "Plain"}).exitCode, 0);
    ASSERT_EQ(sim.Submits().size(), 2u);
    EXPECT_TRUE(sim.Submits()[0].value("status_report", false));
    EXPECT_FALSE(sim.Submits()[1].value("status_report", false));
}

}  // namespace
}  // namespace revovu::test
