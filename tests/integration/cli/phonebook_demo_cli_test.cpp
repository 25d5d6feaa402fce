// revovu phonebook through the component's port list, revovu demo from start to end, and the
// help and usage errors of every hosting command.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class PhonebookCommand : public CliOnSim {};

// The steps build on each other: the write without --index lands in entry 1, the next one names
// entry 7, and the later reads and the delete rely on both.
TEST_F(PhonebookCommand, WriteListReadAndDeleteEntries) {
    SimProcess& sim = ConfiguredSim();
    const Args port = {"phonebook", "--port", sim.port()};
    // Starts from a fresh copy of the common arguments on each call, so one command's arguments do
    // not pile up in the next.
    auto run = [&](Args more) {
        Args args = port;
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    };
    ASSERT_EQ(run({"write", "+4917011", "Anna Äpfel"}).exitCode, 0);
    ASSERT_EQ(run({"write", "+4917022", "Bob", "--index", "7"}).exitCode, 0);
    CliRun listed = run({"list", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const json entries = json::parse(listed.out);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], json({{"index", 1}, {"number", "+4917011"}, {"text", "Anna Äpfel"}}));
    EXPECT_EQ(entries[1]["index"], 7);

    // Plain output is one line per entry, with index, number and text separated by tabs.
    EXPECT_EQ(run({"read", "7"}).out, "7\t+4917022\tBob\n");
    ASSERT_EQ(run({"delete", "7"}).exitCode, 0);
    // Reading the entry just deleted is an error with exit status 1, not an empty success.
    EXPECT_EQ(run({"read", "7"}).exitCode, 1);

    CliRun stores = run({"storages", "--json"});
    ASSERT_EQ(stores.exitCode, 0);
    EXPECT_THAT(json::parse(stores.out).get<std::vector<std::string>>(), ::testing::Contains("SM"));
    EXPECT_EQ(run({"storage"}).out, "SM\n");
    CliRun charsets = run({"charsets", "--json"});
    EXPECT_THAT(json::parse(charsets.out).get<std::vector<std::string>>(),
                ::testing::Contains("HEX"));
    // The character set stays selected for the commands after this one, so the read of entry 1
    // below has to decode HEX back to the same umlaut.
    ASSERT_EQ(run({"charset", "HEX"}).exitCode, 0);
    EXPECT_EQ(run({"charset"}).out, "HEX\n");
    EXPECT_EQ(run({"read", "1"}).out, "1\t+4917011\tAnna Äpfel\n") << "the same text in HEX";
}

// The arguments are well formed, so the refusal is exit status 1; status 2 is for bad usage.
TEST_F(PhonebookCommand, APortTheComponentDoesNotHoldIsRefused) {
    ConfiguredSim();
    CliRun run = Run({"phonebook", "--port", File("other"), "list"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, ::testing::HasSubstr("is not a configured port"));
}

// Uses no fixture and runs the built program itself. REVOVU_BINARY_DIR must be set, because a
// std::string cannot be made from a null pointer.
TEST(DemoCommand, RunsFromStartToEnd) {
    ProgramResult result =
        RunProgram({std::string(std::getenv("REVOVU_BINARY_DIR")) + "/tools/cli/revovu", "demo"},
                   std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (const char* seen : {"part 1/3 sent", "part 3/3 sent", "the 3 parts make up the text",
                             "received from +491709876543", "The demo worked."}) {
        EXPECT_THAT(result.output, ::testing::HasSubstr(seen));
    }
}

// Neither call needs a configured device. Counting line breaks holds the usage error to exactly
// one line, so the help text must not follow it.
TEST_F(CliOnSim, EveryHostingCommandHasHelpAndRefusesUnknownOptions) {
    for (const char* command : {"send", "inbox", "port", "config", "phonebook", "demo"}) {
        SCOPED_TRACE(command);
        CliRun help = Run({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_THAT(help.out, ::testing::HasSubstr("Usage:"));
        CliRun bad = Run({command, "--no-such-option"});
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    }
}

}  // namespace
}  // namespace revovu::test
