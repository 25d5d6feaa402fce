// revovu config and revovu port: the registry values they write, the device test of port add,
// and the refusals.
#include "cli_fixture.h"
#include "device/port.h"
#include "platform/serial_line.h"

namespace revovu::test {
namespace {

// Drives the command line against a test registry and simulated devices, then checks the exit
// status, the printed text and the registry values left behind. The port tests share one path:
// start a simulator or name a path with no device, run port add on it, and read the result back
// through String, Number or a freshly loaded CPort. Exit status 2 stands for a command line that
// is refused as such, 1 for a well-formed command that fails. Command Timeout is set before the
// add in the tests whose device leaves commands unanswered.
class ConfigCommand : public CliOnSim {};

TEST_F(ConfigCommand, GetShowsWhatAStartWouldUse) {
    CliRun run = Run({"config", "get", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json values = json::parse(run.out);
    EXPECT_EQ(values["inbox_interval"], 20);
    EXPECT_EQ(values["inbox_active"], false);
    EXPECT_EQ(values["outbox_active"], false);
    EXPECT_EQ(values["inbox_replace_cr_lf"], false);
    EXPECT_EQ(values["inbox_join_parts"], true);
    EXPECT_EQ(values["join_timeout"], 86400);
    EXPECT_EQ(values["parallel_ports"], false);
    EXPECT_TRUE(values.at("log_file").is_null());
    // Written straight into the registry, because config set refuses 0 for this setting. The
    // command then prints the value in force, 20, and not the stored 0.
    reg::Key::Create(reg::Root::LocalMachine, kComponentKey)->WriteNumber("Inbox Interval", 0);
    EXPECT_EQ(Run({"config", "get", "inbox-interval"}).out, "20\n") << "0 means the default";
    reg::Key::Create(reg::Root::LocalMachine, kComponentKey)->WriteNumber("Join Timeout", 0);
    EXPECT_EQ(Run({"config", "get", "join-timeout"}).out, "86400\n") << "its own default";
}

TEST_F(ConfigCommand, SetWritesTheRegistryValue) {
    struct SetCase {
        Args args;
        const char* value;
        // A row fills either number or text. The loop compares number when it is set and text
        // otherwise, so a row with neither would expect the value to be absent.
        std::optional<uint32_t> number;
        std::optional<std::string> text;
    };
    // A setting answers to its option name and to its registry name in upper or lower case.
    // Durations take a unit and are stored in seconds: 2m is 2 * 60 = 120, 90m is 90 * 60 = 5400.
    // Switches are stored as 1 or 0, whichever word was typed.
    const SetCase cases[] = {
        {{"inbox-interval", "45"}, "Inbox Interval", 45u, std::nullopt},
        {{"Inbox Interval", "2m"}, "Inbox Interval", 120u, std::nullopt},
        {{"inbox-active", "on"}, "Inbox Active", 1u, std::nullopt},
        {{"OUTBOX ACTIVE", "yes"}, "Outbox Active", 1u, std::nullopt},
        {{"outbox-active", "0"}, "Outbox Active", 0u, std::nullopt},
        {{"replace-crlf", "true"}, "Inbox Replace CR LF", 1u, std::nullopt},
        {{"inbox-join-parts", "off"}, "Inbox Join Parts", 0u, std::nullopt},
        {{"join-timeout", "90m"}, "Join Timeout", 5400u, std::nullopt},
        {{"parallel-ports", "on"}, "Parallel Ports", 1u, std::nullopt},
        {{"log-file", "/var/log/revovu-com.log"},
         "Log-File",
         std::nullopt,
         "/var/log/revovu-com.log"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.value);
        Args args = {"config", "set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each row is checked right after its own command, because later rows overwrite the same
        // value: Inbox Interval is 45 after the first row and 120 after the second.
        CliRun run = Run(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        if (c.number) {
            EXPECT_EQ(Component(c.value), c.number);
        } else {
            EXPECT_EQ(String(kComponentKey, c.value), c.text);
        }
    }
}

TEST_F(ConfigCommand, BadValuesAreUsageErrors) {
    // The rows cover an interval below and one above the range, a unit that does not exist, a word
    // that is no switch, a registry value that cannot be set from here, an unknown name and a
    // control character. The last literal is split because a hex escape takes in every hex digit
    // after it, and b is one.
    const Args cases[] = {{"inbox-interval", "0"},
                          {"inbox-interval", "1000001"},
                          {"inbox-interval", "5x"},
                          {"inbox-active", "maybe"},
                          {"outbox-index", "7"},
                          {"no-such-setting", "1"},
                          {"log-file",
                           "a\x01"
                           "b"}};
    for (const Args& c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        Args args = {"config", "set"};
        args.insert(args.end(), c.begin(), c.end());
        CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2);
        // One newline means one line of message, so a refusal must not be followed by a page of
        // usage text.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_FALSE(Component("Inbox Interval").has_value());
}

class PortCommand : public CliOnSim {};

TEST_F(PortCommand, AddTestsTheDeviceAndStoresThePortAsTheWizardDoes) {
    SimProcess& sim = StartSim();
    CliRun run = Run({"port", "add", sim.port(), "--baud", "57600", "--own-number", "+4917000001",
                      "--init", "AT+CMEE=1", "--init", "ATS0=0", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json added = json::parse(run.out);
    EXPECT_EQ(added["manufacturer"], "Revovu");
    EXPECT_EQ(added["model"], "RS-100");
    // Each name in "Ports" is followed by a bar, the last one too, so a list of one port still
    // ends in "|".
    EXPECT_EQ(String(kComponentKey, "Ports"), sim.port() + "|");
    EXPECT_EQ(Number(PortKey(sim.port()), "Baud Rate"), 57600u);
    EXPECT_EQ(String(PortKey(sim.port()), "Own Number"), "+4917000001");
    // The --init options are joined in the order given, with CR LF between them and none at the
    // end. The same text goes to a second key under Modem Configs, and both copies have to agree.
    EXPECT_EQ(String(PortKey(sim.port()), "Init"), "AT+CMEE=1\r\nATS0=0");
    EXPECT_EQ(String(std::string(kComponentKey) + "\\Modem Configs\\User " + sim.port(), "Init"),
              "AT+CMEE=1\r\nATS0=0");
    // Probed, initialised with the init lines, identified.
    EXPECT_GE(CountOf(sim, "AT+CMEE=1"), 1u);
    EXPECT_GE(CountOf(sim, "AT+CGMI"), 1u);

    CliRun shown = Run({"port", "show", sim.port(), "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const json port = json::parse(shown.out);
    EXPECT_EQ(port["baud"], 57600);
    EXPECT_EQ(port["own_number"], "+4917000001");
    EXPECT_EQ(port["query_pin"], false);

    // Added again: the stored settings are taken over, "Ports" names it once.
    ASSERT_EQ(Run({"port", "add", sim.port()}).exitCode, 0);
    EXPECT_EQ(String(kComponentKey, "Ports"), sim.port() + "|");
    EXPECT_EQ(String(PortKey(sim.port()), "Own Number"), "+4917000001");
}

TEST_F(PortCommand, PinIsEnteredAndStoredProtected) {
    // A locked SIM leaves commands before the PIN with an error line only; they wait this long.
    registry_.SetTiming("Command Timeout", 1000);
    SimProcess& sim = StartSim({"--pin", "4321"});
    // The PIN comes from standard input, the second argument of Run, so it does not appear among
    // the command's arguments.
    CliRun run = Run({"port", "add", sim.port(), "--query-pin", "--pin-stdin"}, "4321\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One entry for the whole add. A SIM allows few wrong attempts before it asks for the PUK, so
    // a retry with a wrong PIN would use up another.
    EXPECT_EQ(CountOf(sim, "AT+CPIN=\"4321\""), 1u);
    const auto stored = String(PortKey(sim.port()), "PIN");
    ASSERT_TRUE(stored.has_value());
    // The stored text must not show the digits, yet the CPort below gets "4321" back from it, so
    // the protection has to be reversible; a hash would not do.
    EXPECT_THAT(*stored, ::testing::Not(::testing::HasSubstr("4321")));
    CPort port(sim.port());
    port.LoadSettings(false);
    EXPECT_EQ(port.GetPin(), "4321");
    EXPECT_TRUE(port.GetQueryPin());
    EXPECT_THAT(Run({"port", "show", sim.port()}).out,
                ::testing::Not(::testing::HasSubstr("4321")));

    // A second simulator has a port of its own, so a "Ports" list that still names just the first
    // one shows that the failed add was not appended.
    SimProcess& other = StartSim({"--pin", "4321"});
    CliRun wrong = Run({"port", "add", other.port(), "--query-pin", "--pin-stdin"}, "1111\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_THAT(wrong.err, ::testing::HasSubstr("The PIN is not correct."));
    EXPECT_EQ(String(kComponentKey, "Ports"), sim.port() + "|") << "a failed add stores nothing";
}

// Adding the port again keeps a refusal of its stored PIN unless a PIN is typed on the way.
TEST_F(PortCommand, OnlyATypedPinLiftsTheRefusalOfTheStoredPin) {
    registry_.SetTiming("Command Timeout", 1000);
    SimProcess& sim = StartSim({"--pin", "4321"});
    ASSERT_EQ(Run({"port", "add", sim.port(), "--no-test"}).exitCode, 0);
    CPort port(sim.port());
    port.LoadSettings(false);
    // The refused state is built by hand, a stored PIN of 9999 and the mark 1, because --no-test
    // kept the add away from the device. The last check of this test confirms that 9999 was never
    // sent.
    ASSERT_EQ(port.SetPin(true, "9999"), 1);
    ASSERT_TRUE(reg::Key::Open(reg::Root::LocalMachine, PortKey(sim.port()))
                    ->WriteNumber("PIN Refused", 1));

    CliRun again = Run({"port", "add", sim.port(), "--no-test"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // With no PIN typed, the stored one is still the one that was refused, so its mark has to
    // survive the rewriting of the port's settings.
    EXPECT_EQ(Number(PortKey(sim.port()), "PIN Refused"), 1u);

    CliRun typed = Run({"port", "add", sim.port(), "--query-pin", "--pin-stdin"}, "4321\n");
    ASSERT_EQ(typed.exitCode, 0) << typed.err;
    // The mark is set to 0, not deleted: Number has to return a value here.
    EXPECT_EQ(Number(PortKey(sim.port()), "PIN Refused"), 0u);
    // A new object is needed, since the one above was given 9999 and would not show what the
    // command has stored.
    CPort loaded(sim.port());
    loaded.LoadSettings(false);
    EXPECT_EQ(loaded.GetPin(), "4321");
    EXPECT_EQ(CountOf(sim, "AT+CPIN=\"9999\""), 0u);
}

// A start enters a PIN only for a port that asks for it: added without --query-pin, a SIM that
// wants its PIN keeps the port from every start, which the add says.
TEST_F(PortCommand, AddWarnsOfASimThatNoStartWouldUnlock) {
    registry_.SetTiming("Command Timeout", 1000);
    // Shared by the checks that expect the warning and those that rule it out. If the wording
    // changes, the first check fails, and the later ones cannot pass merely because the text is
    // outdated.
    const std::string warns = "wants its PIN (SIM PIN) and the port does not ask for it";
    SimProcess& locked = StartSim({"--pin", "4321"});
    CliRun plain = Run({"port", "add", locked.port()});
    // A locked SIM does not fail the add; the status stays 0 and the warning goes to stderr.
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_THAT(plain.err,
                ::testing::HasSubstr("warning: the SIM in the device on " + locked.port()));
    EXPECT_THAT(plain.err, ::testing::HasSubstr(warns));
    EXPECT_THAT(plain.err, ::testing::HasSubstr("--query-pin"));

    CPort port(locked.port());
    port.LoadSettings(false);
    // Stores the PIN together with the request to enter it. The next add takes both over from the
    // registry, so it needs no options and has no reason to warn.
    ASSERT_EQ(port.SetPin(true, "4321"), 1);
    CliRun stored = Run({"port", "add", locked.port()});
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_THAT(stored.err, ::testing::Not(::testing::HasSubstr(warns)));

    SimProcess& other = StartSim({"--pin", "4321"});
    CliRun asked = Run({"port", "add", other.port(), "--query-pin", "--pin-stdin"}, "4321\n");
    EXPECT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_THAT(asked.err, ::testing::Not(::testing::HasSubstr(warns)));

    CliRun unlocked = Run({"port", "add", StartSim().port()});
    EXPECT_EQ(unlocked.exitCode, 0) << unlocked.err;
    EXPECT_EQ(unlocked.err, "");
}

TEST_F(PortCommand, FailedDeviceTestStoresNothing) {
    // None is a path with nothing behind it, Sim a running simulator, HeldSim a simulator whose
    // line the test itself keeps open during the command.
    enum class Line { None, Sim, HeldSim };
    struct FailCase {
        const char* name;
        std::vector<std::string> simArgs;
        Line line;
        const char* message;
    };
    const FailCase cases[] = {
        {"no_line", {}, Line::None, "Unable to connect to the port"},
        {"no_line_says_why",
         {},
         Line::None,
         "No such file or directory; is the device plugged in?"},
        {"held_line_names_the_usual_holder",
         {},
         Line::HeldSim,
         "Resource temporarily unavailable; another program holds the line; ModemManager"},
        {"silent_device", {"--delay", "2000"}, Line::Sim, "is not usable"},
    };
    registry_.SetTiming("Command Timeout", 300);  // the silent device's answers come too late
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string port = c.line == Line::None ? File("no-tty") : StartSim(c.simArgs).port();
        // Declared outside the if so that it lives until the end of the iteration. Inside that
        // block it would be gone before the command runs, and the line would be free again.
        SerialLine holder;
        if (c.line == Line::HeldSim) {
            ASSERT_TRUE(holder.Open(port));
        }
        CliRun run = Run({"port", "add", port});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.err, ::testing::HasSubstr(c.message));
        // The port's key must not exist at all; an empty key would already be a trace of the
        // failed add. For "Ports", a missing value and an empty one both count as nothing stored.
        EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, PortKey(port)).has_value());
        EXPECT_EQ(String(kComponentKey, "Ports").value_or(""), "");
    }
}

TEST_F(PortCommand, RemoveTakesThePortAndItsSettings) {
    ASSERT_EQ(Run({"port", "add", File("a"), "--no-test"}).exitCode, 0);
    ASSERT_EQ(Run({"port", "add", File("b"), "--no-test", "--query-pin"}).exitCode, 0);
    ASSERT_EQ(Run({"service", "add", "OnB", "--port", File("b")}).exitCode, 0);
    CliRun listed = Run({"port", "list", "--json"});
    ASSERT_EQ(listed.exitCode, 0);
    const json ports = json::parse(listed.out);
    ASSERT_EQ(ports.size(), 2u);
    // The list keeps the order in which ports were added, so index 1 is b, the one added with
    // --query-pin.
    EXPECT_EQ(ports[1]["query_pin"], true);

    CliRun removed = Run({"port", "remove", File("b")});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    // A service that still names the port does not block the removal. It is reported on stderr,
    // and the status stays 0.
    EXPECT_THAT(removed.err, ::testing::HasSubstr("\"OnB\" still sends through"));
    EXPECT_EQ(String(kComponentKey, "Ports"), File("a") + "|");
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine, PortKey(File("b"))).has_value());

    CliRun unknown = Run({"port", "remove", File("b")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(Run({"port", "show", File("b")}).exitCode, 1);
}

// Thirteen udev paths pass 1023 characters; an empty item a hand edit left is no port.
TEST_F(PortCommand, ALongPortsListIsReadWholeAndEmptyNamesAreNoPorts) {
    std::vector<std::string> names;
    for (int n = 10; n < 23; ++n) {
        names.push_back(File("serial/by-id/usb-Revovu_RS-100_GSM_Modem_0123456789AB_00" +
                             std::to_string(n) + "-if00-port0"));
        ASSERT_EQ(Run({"port", "add", names.back(), "--no-test"}).exitCode, 0);
    }
    // Guards the test itself: if the list fitted the buffer, reading it back whole would prove
    // nothing.
    ASSERT_GT(String(kComponentKey, "Ports")->size(), reg::kStringBuffer);
    auto listed = [&] {
        CliRun run = Run({"port", "list", "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> ports;
        for (const json& port : json::parse(run.out)) {
            ports.push_back(port["port"]);
        }
        return ports;
    };
    EXPECT_EQ(listed(), names);
    // The bars at both ends give "|first|...|last||", an empty item at the front and another at
    // the back. Reading has to skip both and return the same thirteen names in the same order.
    reg::Key::Open(reg::Root::LocalMachine, kComponentKey)
        ->WriteString("Ports", "|" + *String(kComponentKey, "Ports") + "|");
    EXPECT_EQ(listed(), names);

    // The service sheet's first port.
    CliRun added = Run({"service", "add", "Sms"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    CliRun shown = Run({"service", "show", "Sms", "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Added without --port, the service gets the first real port, not the empty item that now
    // leads the list.
    EXPECT_EQ(json::parse(shown.out)["port"], names.front());
}

TEST_F(PortCommand, BadNamesAndOptionsAreUsageErrors) {
    // A bar separates the names in "Ports" and a backslash separates registry keys, so neither may
    // be part of a port name. The last row has a good --init before the bad one, which shows that
    // later ones are checked as well.
    const Args cases[] = {{"add", "a|b", "--no-test"},
                          {"add", "a\\b", "--no-test"},
                          {"add", "x", "--parity", "sometimes"},
                          {"add", "x", "--stop-bits", "3"},
                          {"add", "x", "--data-bits", "9"},
                          {"frobnicate"},
                          // One command per --init: nothing that ends or edits it in the device.
                          {"add", "x", "--no-test", "--init", "AT+CMEE=1\rAT+CMGD=1,4"},
                          {"add", "x", "--no-test", "--init", "ATE0\nAT+CMGD=1,4"},
                          {"add", "x", "--no-test", "--init", "ATE0\b\b\b\bAT+CMGD=1,4"},
                          {"add", "x", "--no-test", "--init", "ATE0", "--init", "AT\x7f\x1b"}};
    for (const Args& c : cases) {
        // The remainder keeps the index inside a row of one word: 1 % 1 is 0 for "frobnicate",
        // while longer rows use index 1.
        SCOPED_TRACE(c[0] + " " + c[1 % c.size()]);
        Args args = {"port"};
        args.insert(args.end(), c.begin(), c.end());
        CliRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // The rows with --no-test would have stored a port had they been accepted, so the empty list
    // shows that the refusal comes before the first write.
    EXPECT_EQ(String(kComponentKey, "Ports").value_or(""), "");
}

}  // namespace
}  // namespace revovu::test
