// revovu send: the outcome and its exit status, progress of a long message, refusals, the text
// from stdin, and the saved spooler state left as it was.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

class SendCommand : public CliOnSim {};

// Checks both ends: what the command reports, and the text and destination address the simulated
// device recorded.
TEST_F(SendCommand, SentMessageExitsZeroAndTheDeviceHasIt) {
    SimProcess& sim = ConfiguredSim();
    CliRun run = Run({"send", "--to", "+4917012345", "Hello from the CLI"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, ::testing::HasSubstr("to +4917012345 sent (1 part)"));
    auto submits = sim.Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0]["text"], "Hello from the CLI");
    EXPECT_EQ(submits[0]["da"], "+4917012345");
}

// A part of a concatenated 7-bit message holds 153 characters, so 400 need three: 153 + 153 + 94.
TEST_F(SendCommand, LongMessageShowsEachPartAndReportsThemAsJson) {
    SimProcess& sim = ConfiguredSim();
    const std::string text(400, 'p');
    CliRun human = Run({"send", "--to", "+4917012345", text});
    ASSERT_EQ(human.exitCode, 0) << human.err;
    // Progress goes to stderr, which leaves stdout to the outcome.
    EXPECT_THAT(human.err, ::testing::HasSubstr("part 1/3 sent\npart 2/3 sent\npart 3/3 sent"));

    CliRun scripted = Run({"send", "--to", "+4917012345", "--json", text});
    ASSERT_EQ(scripted.exitCode, 0) << scripted.err;
    auto lines = scripted.JsonLines();
    ASSERT_EQ(lines.size(), 1u) << scripted.out;
    EXPECT_EQ(lines[0]["status"], "sent");
    EXPECT_EQ(lines[0]["parts"], 3);
    EXPECT_EQ(lines[0]["destination"], "+4917012345");
    EXPECT_TRUE(lines[0]["error"].is_null());
    EXPECT_EQ(scripted.err, "") << "no progress lines in JSON mode";
    // Both runs count, since the simulator keeps its list: 3 parts + 3 parts.
    EXPECT_EQ(sim.Submits().size(), 6u);
}

// The simulator is told to fail 100 submits, far more than are tried, so no retry can get through.
// Two resends after the first attempt make 3 tries.
TEST_F(SendCommand, RefusedMessageExitsOneWithTheDeviceError) {
    SimProcess& sim = ConfiguredSim({"--fail-submits", "100", "--fail-code", "38"});
    ASSERT_EQ(Run({"service", "edit", "Sms", "--resend", "2"}).exitCode, 0);
    CliRun run = Run({"send", "--to", "+4917012345", "--json", "Nope"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    auto lines = run.JsonLines();
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0]["status"], "failed");
    EXPECT_EQ(lines[0]["error"], 38);
    EXPECT_EQ(lines[0]["refused_by"], "device");
    EXPECT_EQ(lines[0]["tries"], 3);
    // Checked before the second send, which would add its own attempts to the list.
    EXPECT_EQ(sim.Submits().size(), 3u);

    CliRun human = Run({"send", "--to", "+4917012345", "Nope"});
    EXPECT_EQ(human.exitCode, 1);
    EXPECT_THAT(human.out, ::testing::HasSubstr("failed: refused by the device: +CMS ERROR: 38"));
}

// A number that passes the queue's check but not the device's message format (text mode here)
// is refused by the library before anything is sent, or by the device when it reaches it; either
// way the message is reported refused, never as one that no device took.
TEST_F(SendCommand, NumbersTheLibraryOrTheDeviceRefuseAreReportedAsRefused) {
    SimProcess& sim = ConfiguredSim();
    struct Case {
        const char* name;
        const char* to;
        const char* reason;
        const char* refusedBy;
    };
    const Case cases[] = {
        {"semi_octets_text_mode_cannot_carry", "+49170a",
         "failed: refused before it reached the device: its number", "library"},
        {"longer_than_any_address", "+4917012345678901234567890",
         "failed: refused by the device: +CMS ERROR: 305", "device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRun human = Run({"send", "--to", c.to, "x"});
        EXPECT_EQ(human.exitCode, 1) << human.err;
        EXPECT_THAT(human.out, ::testing::HasSubstr(c.reason));
        CliRun scripted = Run({"send", "--to", c.to, "--json", "x"});
        EXPECT_EQ(scripted.exitCode, 1) << scripted.err;
        auto lines = scripted.JsonLines();
        ASSERT_EQ(lines.size(), 1u) << scripted.out;
        EXPECT_EQ(lines[0]["refused_by"], c.refusedBy);
    }
    // The device refused the long number with an error, and that attempt is not recorded as a
    // submit either.
    EXPECT_TRUE(sim.Submits().empty());
    // An empty submit list would also fit a refusal by the device, so the command traffic is
    // searched to show that the first number never got that far.
    EXPECT_EQ(CountOf(sim, "AT+CMGS=\"+49170a"), 0u) << "the library sent the number it refused";
}

// Before sending, the command says how the text travels; a service of the fixed table warns
// of the characters it turns into blanks. New services use the automatic alphabet.
TEST_F(SendCommand, SaysHowTheTextTravels) {
    // The case that changes the alphabet has to come last, because the edit stays in the service
    // and would apply to the cases after it.
    ConfiguredSim();
    struct Case {
        const char* name;
        const char* alphabet;  // nullptr: as the service was added
        // In the case of parts of 70, one Cyrillic letter turns the whole text into UCS2: 1 + 140
        // = 141 units, one more than two parts of 70 hold, hence three parts.
        std::string text;
        const char* travel;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {"extension_characters", nullptr, "Gr\u00FC\u00DFe \u20AC [x]",
         "1 part, 7-bit with 3 extension characters", nullptr},
        {"cyrillic_goes_as_ucs2", nullptr, "\u041F\u0440\u0438\u0432\u0435\u0442",
         "1 part, UCS2, 70 per part", nullptr},
        {"ucs2_parts_of_70", nullptr, "\u0416" + std::string(140, 'a'),
         "3 parts, UCS2, 70 per part", nullptr},
        {"fixed_table_warns", "default", "Gr\u00FC\u00DFe \u20AC [x]", "1 part, 7-bit",
         "3 characters have no place in the alphabet and go out as blanks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.alphabet != nullptr) {
            ASSERT_EQ(Run({"service", "edit", "Sms", "--alphabet", c.alphabet}).exitCode, 0);
        }
        CliRun run = Run({"send", "--to", "+4917012345", c.text});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_THAT(run.err, ::testing::HasSubstr("revovu: " + std::string(c.travel) + "\n"));
        if (c.warning != nullptr) {
            EXPECT_THAT(run.err, ::testing::HasSubstr(c.warning));
        } else {
            EXPECT_THAT(run.err, ::testing::Not(::testing::HasSubstr("warning")));
        }
    }
    // In JSON mode the coding is a field of the result, and stderr stays empty instead of carrying
    // the line about how the text travels.
    CliRun scripted = Run({"send", "--to", "+4917012345", "--json", "plain"});
    ASSERT_EQ(scripted.exitCode, 0) << scripted.err;
    EXPECT_EQ(scripted.JsonLines().at(0)["coding"], "7bit");
    EXPECT_EQ(scripted.err, "");
}

// Only the line break at the end goes; the one between the lines is part of the message.
TEST_F(SendCommand, TextComesFromStdinWithoutItsLastLineBreak) {
    SimProcess& sim = ConfiguredSim();
    CliRun run = Run({"send", "--to", "+4917012345"}, "line one\nline two\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(sim.Submits().size(), 1u);
    EXPECT_EQ(sim.Submits()[0]["text"], "line one\nline two");
}

// Exit status 2 marks arguments that are wrong in themselves, such as 30 February or an odd count
// of hex digits. A service that does not exist is status 1, since only the configuration can tell.
TEST_F(SendCommand, RefusalsBeforeAnythingIsSent) {
    SimProcess& sim = ConfiguredSim();
    struct Refusal {
        const char* name;
        Args args;
        int exitCode;
        const char* message;
    };
    const Refusal cases[] = {
        {"no_such_service", {"--service", "Other", "--to", "+491", "x"}, 1, "no service named"},
        {"bar_in_destination", {"--to", "+49|1", "x"}, 2, "gives no number"},
        {"destination_without_number", {"--to", ";;", "x"}, 2, "gives no number"},
        {"unknown_time", {"--to", "+491", "--at", "soon", "x"}, 2, "--at"},
        {"impossible_date", {"--to", "+491", "--at", "2025-02-30 10:00", "x"}, 2, "--at"},
        {"hex_not_hex", {"--to", "+491", "--hex", "4G"}, 2, "--hex"},
        {"hex_odd", {"--to", "+491", "--hex", "414"}, 2, "--hex"},
        {"missing_destination", {"x"}, 2, "--to"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = {"send"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.message));
        // Each refusal is one line on stderr, with no help text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_TRUE(sim.Submits().empty());

    // With splitting off a text must fit one message, and 161 letters are one septet more than the
    // 160 it holds.
    ASSERT_EQ(Run({"service", "edit", "Sms", "--no-splitting"}).exitCode, 0);
    CliRun tooLong = Run({"send", "--to", "+491", std::string(161, 'l')});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_THAT(tooLong.err, ::testing::HasSubstr("too long"));
}

// A saved 0 must not stop the command from sending, and sending must not leave a 1 behind; the
// round with 1 checks that the value is not cleared either.
TEST_F(SendCommand, TheSavedOutboxStateStaysAsItWas) {
    ConfiguredSim();
    for (uint32_t active : {0u, 1u}) {
        SCOPED_TRACE(active);
        reg::Key::Create(reg::Root::LocalMachine, kComponentKey)
            ->WriteNumber("Outbox Active", active);
        CliRun run = Run({"send", "--to", "+4917012345", "x"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Component("Outbox Active"), active);
    }
}

// --no-test lets a port be added that does not exist, so the failure comes only when send opens
// it. The service is made the default because send names none.
TEST_F(SendCommand, WithoutADeviceNothingIsQueued) {
    CliRun run = Run({"port", "add", File("no-tty"), "--no-test"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(Run({"service", "add", "Sms", "--port", File("no-tty")}).exitCode, 0);
    ASSERT_EQ(Run({"service", "default", "Sms"}).exitCode, 0);
    CliRun send = Run({"send", "--to", "+4917012345", "x"});
    EXPECT_EQ(send.exitCode, 1);
    EXPECT_THAT(send.err,
                ::testing::HasSubstr("The port \"" + File("no-tty") + "\" cannot be opened: open(" +
                                     File("no-tty") + "): No such file or directory"));
    EXPECT_THAT(send.err, ::testing::HasSubstr("No devices could be initialized"));
    EXPECT_THAT(send.err, ::testing::HasSubstr("not queued"));
}

// Due in an hour, the message is certain to be still waiting in the outbox when the signal comes.
TEST_F(SendCommand, InterruptedWhileWaitingTakesTheMessageOutOfTheOutbox) {
    SimProcess& sim = ConfiguredSim();
    ProgramResult result = RunUntilSignalled(
        {"send", "--to", "+4917012345", "--at", "+1h", "later"},
        [&] {
            // Once the device sees the start-up commands the command catches the signal.
            ASSERT_TRUE(sim.WaitForCommands(4, std::chrono::seconds(10)));
            // Leaves half a second after the start-up commands for the message to be queued, as
            // the device traffic does not show that step.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        },
        SIGINT);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_THAT(result.output, ::testing::HasSubstr("taken out of the outbox unsent"));
    EXPECT_TRUE(sim.Submits().empty());
    EXPECT_EQ(Component("Outbox Active"), 0u);
}

// Interrupted while a long message goes out, the command ends after the part on the line: the
// message is reported failed with the parts that went out, and the saved outbox state stays.
TEST_F(SendCommand, InterruptedWhileSendingStopsAfterThePartOnTheLine) {
    // The delay slows the simulator's answers, so that the signal finds most of the message still
    // unsent.
    SimProcess& sim = ConfiguredSim({"--delay", "10"});
    // More parts than a concatenated message can have.
    ASSERT_EQ(Run({"service", "edit", "Sms", "--no-concatenate"}).exitCode, 0);
    // One octet counts the parts of a concatenated message, so 255 is the most it can have. With
    // concatenation off, 100000 / 160 = 625 parts are possible once Max Parts is raised above
    // that.
    auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    key->WriteNumber("Max Parts", 1000);  // 100 000 characters are 625 parts
    for (uint32_t active : {0u, 1u}) {
        SCOPED_TRACE(active);
        key->WriteNumber("Outbox Active", active);
        // The simulator goes on counting over both rounds, so each round measures from where the
        // last one ended.
        const size_t before = sim.Submits().size();
        const size_t sendsBefore = CountOf(sim, "AT+CMGS");
        ProgramResult result = RunUntilSignalled(
            {"send", "--to", "+4917012345", std::string(100000, 'k')},
            [&] { ASSERT_TRUE(WaitForCommand(sim, "AT+CMGS", sendsBefore + 3)); }, SIGINT);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_THAT(result.output, ::testing::HasSubstr("stops after the part on the line"));
        EXPECT_THAT(result.output, ::testing::HasSubstr("failed: interrupted after"));
        // Three sends were seen before the signal; the limit of 6 leaves room for those that go
        // out before it takes effect, and is still far from 625.
        EXPECT_LE(sim.Submits().size() - before, 6u) << "the rest of the message went out";
        EXPECT_EQ(Component("Outbox Active"), active);
    }
}

}  // namespace
}  // namespace revovu::test
