// revovu inbox: the stored messages printed and deleted (or kept), as JSON lines, and --watch
// printing pushed and polled messages until SIGTERM.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

// Gives a simulated device some messages, runs the inbox command and checks both the printed text
// and the number of AT+CMGD= commands the simulator received, since a deletion is what tells a
// taken message from a kept one. This helper builds a stored message in the JSON form the
// simulator is started with. Runs within a test share the simulator, so each finds what the one
// before it left.
json Stored(const std::string& from, const std::string& text) {
    return {{"from", from}, {"text", text}, {"timestamp", SimProcess::kDefaultTimestamp}};
}

class InboxCommand : public CliOnSim {};

TEST_F(InboxCommand, PrintsEachMessageAndDeletesItUnlessKept) {
    SimProcess& sim = ConfiguredSim(
        {}, {Stored("+491701112223", "First"), Stored("+491709998887", "Second\nline")});
    CliRun kept = Run({"inbox", "--keep"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_EQ(kept.out,
              "From +491701112223 at 2024-05-01 12:30:00\nFirst\n\n"
              "From +491709998887 at 2024-05-01 12:30:00\nSecond\nline\n\n");
    EXPECT_EQ(CountOf(sim, "AT+CMGD="), 0u);

    CliRun taken = Run({"inbox", "--json"});
    ASSERT_EQ(taken.exitCode, 0) << taken.err;
    auto lines = taken.JsonLines();
    ASSERT_EQ(lines.size(), 2u) << taken.out;
    EXPECT_EQ(lines[0]["from"], "+491701112223");
    EXPECT_EQ(lines[0]["to"], "+4917000001");
    // The offset is that of the machine running the test, so only its form can be checked.
    EXPECT_THAT(lines[0]["time"].get<std::string>(),
                ::testing::MatchesRegex("2024-05-01T12:30:00[+-][0-9][0-9]:[0-9][0-9]"));
    EXPECT_EQ(lines[0]["text"], "First");
    EXPECT_EQ(lines[1]["text"], "Second\nline");
    EXPECT_EQ(CountOf(sim, "AT+CMGD="), 2u);

    CliRun empty = Run({"inbox"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    // The count goes to stderr, which leaves stdout empty for a script that reads it.
    EXPECT_THAT(empty.err, ::testing::HasSubstr("0 messages"));
}

TEST_F(InboxCommand, WatchPrintsWhatArrivesUntilTerminated) {
    SimProcess& sim = ConfiguredSim({}, {Stored("+491701112223", "Waiting already")});
    reg::Key::Create(reg::Root::LocalMachine, kComponentKey)->WriteNumber("Inbox Interval", 1);
    ProgramResult result = RunUntilSignalled(
        {"inbox", "--watch", "--json"},
        [&] {
            // The stored message is deleted once printed; then one is pushed and one stored.
            EXPECT_TRUE(WaitForCommand(sim, "AT+CMGD=", 1));
            EXPECT_TRUE(sim.PushCmt("+491705556667", "Pushed"));
            EXPECT_TRUE(sim.PushStored("+491704443332", "Polled"));
            // The second deletion belongs to the polled message; a +CMT push hands over its text
            // without storing it. Signalling before this could end the watch with that message
            // unread.
            EXPECT_TRUE(WaitForCommand(sim, "AT+CMGD=", 2));
        },
        SIGTERM);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> texts;
    std::istringstream out(result.output);
    for (std::string line; std::getline(out, line);) {
        if (line.starts_with('{')) {
            texts.push_back(json::parse(line)["text"]);
        }
    }
    // Pushed and polled messages arrive by different ways, so their order is not fixed.
    EXPECT_THAT(texts, ::testing::UnorderedElementsAre("Waiting already", "Pushed", "Polled"));
    EXPECT_EQ(Component("Inbox Active"), 0u) << "the watch's spooler is not saved as active";
}

TEST_F(InboxCommand, WithoutADeviceItFails) {
    // An ordinary add would fail its device test here and leave no port to try.
    ASSERT_EQ(Run({"port", "add", File("no-tty"), "--no-test"}).exitCode, 0);
    CliRun run = Run({"inbox"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr("No devices could be initialized"));
}

}  // namespace
}  // namespace revovu::test
