// Start and stop seen from the C host: the component values read at start and written at stop,
// the ports of "Ports", the reports of ports that did not come up, the active spoolers, and the
// SIM PIN at bring-up.
#include <algorithm>
#include <fstream>

#include "c_host_fixture.h"
#include "device/port.h"

namespace revovu::test {
namespace {

// Expected when no port came up, whether every listed port failed or the list was empty. The tests
// compare this text and the next one whole, so a change of wording in the component has to be made
// here too.
const char* const kNoDevices =
    "Attention: No devices could be initialized. Probably no messages can be sent or received.";
// Takes the place of the text above as soon as one port is up: a start ends with one summary or
// the other, or with none when every port came up.
const char* const kSomeDevicesFailed =
    "Attention: At least one device could not be initialized and is probably not available.";

// The report of a port whose line did not open, which comes before the summary.
::testing::Matcher<const std::string&> CannotOpen(const std::string& port) {
    // Only the beginning is compared, so whatever the component adds after the question does not
    // matter. The port's path appears twice, first as the name of the port and then in the error
    // of open().
    return ::testing::StartsWith("The port \"" + port + "\" cannot be opened: open(" + port +
                                 "): No such file or directory; is the device plugged in?");
}

// No flag is set in a constructor here: the tests are about what the registry holds before and
// after a run, so each sets the values it starts from.
class LifecycleOnSim : public CHostOnSim {
  protected:
    // The component's own reports: status 2.
    static std::vector<std::string> ComponentInfos(const HostRun& run) {
        std::vector<std::string> texts;
        for (const json& info : run.Events("info")) {
            // Info events of another status are passed over, so an exact match on the result says
            // nothing about them. A report with a "ws" fails the test but is still collected.
            if (info["status"] == 2) {
                EXPECT_EQ(info["ws"], "");
                texts.push_back(info["text"]);
            }
        }
        return texts;
    }
    // n counts the "spooler-status" steps of the run from 0 and is not the spooler's number: after
    // steps asking for 1 and then 2, n = 1 gives the state of spooler 2. The tests expect 1 for a
    // spooler that is not running and 2 for one that is.
    static int SpoolerState(const HostRun& run, size_t n) {
        return run.Step("spooler-status", n)["status"];
    }
    static size_t CountOf(const SimProcess& sim, const std::string& prefix) {
        size_t count = 0;
        for (const std::string& command : sim.Commands()) {
            // The prefix has to include the last sign of the command: "AT+CPIN=" counts entered
            // PINs and "AT+CPIN?" counts queries, while "AT+CPIN" would mix the two.
            count += command.starts_with(prefix) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(LifecycleOnSim, InboxIntervalReadAtStartIsSavedAtStop) {
    // Pairs of the stored value and the one found after the stop. Missing and 0 both fall back to
    // 20, while 1 and 45 are kept, so 1 shows that small values are not raised.
    const std::pair<std::optional<uint32_t>, uint32_t> cases[] = {
        {std::nullopt, 20}, {0u, 20}, {45u, 45}, {1u, 1}};
    for (const auto& [stored, inForce] : cases) {
        SCOPED_TRACE(stored ? std::to_string(*stored) : "missing");
        // Every run writes the value when it stops, so without this the missing case would hold
        // only as long as it comes first in the table.
        ComponentKey()->DeleteValue("Inbox Interval");
        if (stored) {
            SetNumber("Inbox Interval", *stored);
        }
        HostRun run = RunHost({"init", "exit"});
        ASSERT_EQ(run.exitCode(), 0) << run.output();
        EXPECT_EQ(Number("Inbox Interval"), inForce);
    }
}

TEST_F(LifecycleOnSim, StopWritesEveryValueEvenWhenNoneWasStored) {
    HostRun run = RunHost({"init", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(Number("Inbox Active"), 0u);
    EXPECT_EQ(Number("Outbox Active"), 0u);
    EXPECT_EQ(Number("Inbox Interval"), 20u);
    EXPECT_EQ(Number("Outbox Index"), 0u);
    EXPECT_EQ(Number("Inbox Replace CR LF"), 0u);
    auto key = ComponentKey();
    // A start value that differs from the expected one, so that an empty list really read from the
    // registry can be told from a string nobody filled.
    std::string ports = "unset";
    EXPECT_TRUE(key->ReadString("Ports", ports));
    EXPECT_EQ(ports, "") << "no ports give the empty list";
}

TEST_F(LifecycleOnSim, WithNoPortsNeitherSpoolerStarts) {
    SetNumber("Inbox Active", 1);
    SetNumber("Outbox Active", 1);
    HostRun run = RunHost(
        {"register", "init", "spooler-status", "1", "spooler-status", "2", "ports", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_THAT(ComponentInfos(run), ::testing::ElementsAre(kNoDevices));
    EXPECT_EQ(SpoolerState(run, 0), 1);
    EXPECT_EQ(SpoolerState(run, 1), 1);
    // With an empty list the step returns -1 rather than a count of 0.
    EXPECT_EQ(run.Step("ports")["rc"], -1);
    // Never started, never stopped: the settings stay as they were.
    EXPECT_EQ(Number("Inbox Active"), 1u);
    EXPECT_EQ(Number("Outbox Active"), 1u);
}

TEST_F(LifecycleOnSim, PortsTextAfterTheLastBarIsNoPort) {
    SimProcess& first = StartSim();
    SimProcess& second = StartSim();
    // Only a name closed by a bar counts, so this list holds the first port alone. The stop then
    // writes back the list in force, and the second name is gone from the registry.
    SetString("Ports", first.port() + "|" + second.port());
    HostRun run = RunHost({"register", "init", "ports", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("ports")["names"], first.port() + "|");
    EXPECT_EQ(run.Step("ports")["count"], 1);
    EXPECT_TRUE(ComponentInfos(run).empty()) << run.output();
    EXPECT_EQ(String("Ports"), first.port() + "|");
    // The second simulator runs and would have answered, so its empty command list shows that the
    // port was not even tried.
    EXPECT_TRUE(second.Commands().empty());
}

TEST_F(LifecycleOnSim, EmptyNamesInPortsAreSkipped) {
    SimProcess& sim = StartSim();
    // There is an empty name before the first bar and another between the last two. Neither is
    // reported as a failed port, and the stop writes the list back without them.
    SetString("Ports", "|" + sim.port() + "||");
    HostRun run = RunHost({"register", "init", "ports", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_TRUE(ComponentInfos(run).empty()) << run.output();
    EXPECT_EQ(run.Step("ports")["names"], sim.port() + "|");
    EXPECT_EQ(run.Step("ports")["count"], 1);
    EXPECT_EQ(String("Ports"), sim.port() + "|");
}

// Device paths as udev names them make long lists: "Ports" is read whole up to the list
// buffer, and a list too long even for that is left as stored, never cut back or emptied.
TEST_F(LifecycleOnSim, LongPortsListsAreReadWholeAndNeverCutBack) {
    SimProcess& sim = StartSim();
    const std::filesystem::path byId = registry_.dir() + "/serial/by-id";
    std::filesystem::create_directories(byId);
    auto deviceLink = [&](int n) {
        // Two digits with a leading zero, so all names have the same length: n = 3 gives "103" and
        // then "03". From n = 100 on the numbers would repeat.
        const std::string digits = std::to_string(100 + n).substr(1);
        return (byId / ("usb-Revovu_RS-100_GSM_Modem_0123456789AB_00" + digits + "-if00-port0"))
            .string();
    };
    std::string ports;
    for (int n = 0; n < 13; ++n) {
        ports += deviceLink(n) + "|";
    }
    std::filesystem::create_symlink(sim.port(), deviceLink(0));  // the others are unplugged
    registry_.SetTiming("Command Timeout", 300);                 // the probe of each waits
    // The list must be longer than the ordinary string buffer yet fit the list buffer. Outside
    // that window the test would pass without showing that the larger buffer is used.
    ASSERT_GT(ports.size(), reg::kStringBuffer);
    ASSERT_LT(ports.size(), reg::kListBuffer);
    SetString("Ports", ports);
    HostRun run = RunHost({"register", "init", "ports", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    std::vector<::testing::Matcher<const std::string&>> reports;
    // Starts at 1 because name 0 is the linked device. The twelve failed ports are reported in the
    // order of the list, and the summary follows as the thirteenth text.
    for (int n = 1; n < 13; ++n) {
        reports.push_back(CannotOpen(deviceLink(n)));
    }
    reports.push_back(::testing::Eq(kSomeDevicesFailed));
    EXPECT_THAT(ComponentInfos(run), ::testing::ElementsAreArray(reports));
    EXPECT_EQ(run.Step("ports")["count"], 13);
    EXPECT_EQ(String("Ports"), ports);
    EXPECT_FALSE(sim.Commands().empty()) << "the linked device was brought up";

    std::string unreadable;
    // Adds whole names until the list is at least as long as the list buffer, whatever that size
    // is.
    for (int n = 0; unreadable.size() < reg::kListBuffer; ++n) {
        unreadable += deviceLink(n) + "|";
    }
    SetString("Ports", unreadable);
    HostRun tooLong = RunHost({"register", "init", "exit"});
    ASSERT_EQ(tooLong.exitCode(), 0) << tooLong.output();
    EXPECT_THAT(ComponentInfos(tooLong), ::testing::ElementsAre(kNoDevices));
    // A start that cannot read the list behaves as if there were no ports, but the stop must not
    // save that empty list over the stored one. The comparison covers the whole stored value.
    EXPECT_EQ(ComponentKey()->ReadValue("Ports"), reg::StringValue("Ports", unreadable));
}

TEST_F(LifecycleOnSim, OneOfTwoPortsUpIsReportedAndTheSpoolersStart) {
    SimProcess& sim = StartSim();
    ConfigurePort(sim.port());
    ConfigurePort(registry_.dir() + "/no-such-tty");
    SetNumber("Inbox Active", 1);
    SetNumber("Outbox Active", 1);
    HostRun run = RunHost(
        {"register", "init", "spooler-status", "1", "spooler-status", "2", "ports", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_THAT(
        ComponentInfos(run),
        ::testing::ElementsAre(CannotOpen(registry_.dir() + "/no-such-tty"), kSomeDevicesFailed));
    // One working port is enough for both spoolers to start.
    EXPECT_EQ(SpoolerState(run, 0), 2);
    EXPECT_EQ(SpoolerState(run, 1), 2);
    EXPECT_EQ(run.Step("ports")["count"], 2) << "a failed port stays in the list";
}

TEST_F(LifecycleOnSim, StopSavesTheActiveFlagsInForceBeforeIt) {
    ReadyDevice();
    SetNumber("Inbox Active", 1);
    SetNumber("Outbox Active", 1);
    HostRun running = RunHost({"init", "spooler-status", "1", "exit"});
    EXPECT_EQ(SpoolerState(running, 0), 2) << running.output();
    EXPECT_EQ(Number("Inbox Active"), 1u);
    EXPECT_EQ(Number("Outbox Active"), 1u);

    // The argument 3 stops both spoolers in one step, as the remaining 0 shows. The flags were 1
    // before this run, so the zeros below come from its stop.
    HostRun stopped = RunHost({"init", "spooler-stop", "3", "exit"});
    EXPECT_EQ(stopped.Step("spooler-stop")["spoolers"], 0) << stopped.output();
    EXPECT_EQ(Number("Inbox Active"), 0u);
    EXPECT_EQ(Number("Outbox Active"), 0u);

    // The device is still configured, so it is the saved zeros alone that keep the spoolers from
    // starting.
    HostRun next = RunHost({"init", "spooler-status", "1", "spooler-status", "2", "exit"});
    EXPECT_EQ(SpoolerState(next, 0), 1);
    EXPECT_EQ(SpoolerState(next, 1), 1);
}

TEST_F(LifecycleOnSim, ASecondStartAddsThePortsAgain) {
    SimProcess& sim = ReadyDevice();
    // Both starts happen in one run of the host, and the middle "ports" falls between them. The
    // second start can find the port only because the stop leaves "Ports" in the registry.
    HostRun run = RunHost({"init", "ports", "exit", "ports", "init", "ports", "exit"});
    ASSERT_EQ(run.Steps("ports").size(), 3u) << run.output();
    EXPECT_EQ(run.Step("ports", 0)["names"], sim.port() + "|");
    EXPECT_EQ(run.Step("ports", 1)["rc"], -1) << "stopping closes and removes every port";
    EXPECT_EQ(run.Step("ports", 2)["names"], sim.port() + "|");
}

struct PinCase {
    const char* name;
    bool queryPin;
    std::string storedPin;
    bool comesUp;
    size_t pinEntries;  // "AT+CPIN=" commands
};

// The headless dialogs cancel, so a wrong stored PIN leaves the port down after one try; a
// port that does not query the PIN is initialised without a PIN command.
TEST_F(LifecycleOnSim, StoredPinAtBringUp) {
    const PinCase cases[] = {
        {"stored_pin_right", true, "1234", true, 1},
        {"stored_pin_wrong", true, "9999", false, 1},
        {"no_stored_pin", true, "", false, 0},
        {"pin_not_queried", false, "1234", true, 0},  // initialised without asking
    };
    // A locked SIM leaves commands with an error line only; they wait this long.
    registry_.SetTiming("Command Timeout", 1000);
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess& sim = StartSim({"--pin", "1234"});
        CPort port(sim.port());
        port.SetQueryPin(c.queryPin);
        ASSERT_EQ(port.SetPin(true, c.storedPin), 1);
        HostRun run = RunHost({"register", "init", "exit"});
        ASSERT_EQ(run.exitCode(), 0) << run.output();
        // A port counts as up when the component reports nothing at all, so any report of status
        // 2, whatever its text, reads as a failed bring-up.
        EXPECT_EQ(ComponentInfos(run).empty(), c.comesUp) << run.output();
        EXPECT_EQ(CountOf(sim, "AT+CPIN="), c.pinEntries);
        EXPECT_EQ(CountOf(sim, "AT+CPIN?") > 0, c.queryPin);
        ForgetDevices();
    }
}

// Three starts with a wrong stored PIN would block a SIM that allows three tries: the first
// start spends one and keeps the refusal, the next ones leave the port down without a try.
TEST_F(LifecycleOnSim, AStoredPinTheSimRefusedCostsOneTryInThreeStarts) {
    registry_.SetTiming("Command Timeout", 1000);
    SimProcess& sim = StartSim({"--pin", "1234", "--pin-tries", "3"});
    ConfigurePort(sim.port(), 1);
    const std::string comLog = registry_.dir() + "/com.log";
    SetString("Log-File", comLog);
    CPort port(sim.port());
    port.LoadSettings(false);
    ASSERT_EQ(port.SetPin(true, "9999"), 1);

    // Three starts in one run. The refusal has to outlast each stop, or the second and third start
    // would spend the two tries left.
    HostRun run = RunHost({"register", "init", "exit", "init", "exit", "init", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(CountOf(sim, "AT+CPIN="), 1u);
    EXPECT_GE(CountOf(sim, "AT+CPIN?"), 3u) << "every start asked";
    const std::string refused = "The SIM Card in the device on port \"" + sim.port() +
                                "\" did not accept the stored PIN. The stored PIN is not entered "
                                "again until a PIN is typed.";
    const std::vector<std::string> infos = ComponentInfos(run);
    // Each start gives both texts, the refusal of the port and the summary, since this is the only
    // port. They are counted, so their order is not checked here.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), refused), 3) << run.output();
    EXPECT_EQ(std::count(infos.begin(), infos.end(), kNoDevices), 3) << run.output();
    CPort after(sim.port());
    // Asks the SIM itself once the host is done: it still wants the PIN, so of its three tries
    // only one was spent.
    ASSERT_EQ(after.LoadSettings(true), 1);
    EXPECT_EQ(after.GetPinState(), kPinSimPin) << "two tries left, no PUK needed";
    after.Disconnect();
    uint32_t mark = 0;
    // The mark lies in the port's own key below the component's, where a later start can find it.
    EXPECT_TRUE(
        reg::Key::Open(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + sim.port())
            ->ReadNumber("PIN Refused", mark));
    EXPECT_EQ(mark, 1u);
    std::ifstream in(comLog);
    const std::string log{std::istreambuf_iterator<char>(in), {}};
    // The command must be in the log first, for an empty log would pass the next check as well.
    // Then neither the log nor the host's output may show the digits that were entered.
    EXPECT_NE(log.find("AT+CPIN="), std::string::npos) << "the log was written";
    EXPECT_EQ(log.find("9999"), std::string::npos) << log;
    EXPECT_EQ(run.output().find("9999"), std::string::npos) << run.output();
}

}  // namespace
}  // namespace revovu::test
