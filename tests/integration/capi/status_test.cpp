// The status codes of the exported functions, each for its cause, seen from the C host: what
// PVMessageSend refuses and why, the calls before PVSyncInit, null pointers, and the service
// functions over the profiles in the registry.
#include "c_host_fixture.h"

namespace revovu::test {
namespace {

// Drives a C host process through lists of steps and compares the JSON record of each step with
// the expected return code, size or text. A test first writes its profiles to the registry, then
// RunHost runs the steps in the order given, so a step before `init` or after `exit` shows the
// component when it is not running. Records are found by step name, with an index where a step
// runs more than once. The StatusOnSim tests share two services on one simulated port; the
// ServicesOfTheRegistry tests write their own profiles or do without.
struct SubmitCase {
    const char* name;
    std::string service;
    std::string destination;
    std::string text;
    std::string options;
    std::string when;
    int status;
};

class StatusOnSim : public CHostOnSim {
  protected:
    // Both services use the same port and differ in splitting, so a different status for the same
    // text comes from that setting. "Sms" has to be added before "Single": the buffer size test
    // expects the list "Sms|Single|" in this order.
    StatusOnSim() {
        SimProcess& sim = ReadyDevice();  // "Sms" splits and is the default
        Profile single;
        single.name = "Single";  // does not split
        single.port = sim.port();
        AddService(single);
    }
};

TEST_F(StatusOnSim, MessageSendRefusesEachCauseWithItsCode) {
    // One character either side of the limit for a single message: 280 hex digits are 140 octets,
    // as much as 160 characters of 7 bits fill (160 * 7 / 8 = 140).
    const std::string hex280 = "@repeat:280:A", hex281 = "@repeat:281:A";
    // Refused inputs stand beside accepted neighbours, so that a status points to one cause: a bar
    // gives 2 in the destination or the service but is kept in the text, and 161 characters give
    // 10 only where the service does not split. Splitting has a limit too, as the million
    // characters show. Odd times are no cause for refusal.
    const SubmitCase cases[] = {
        {"queued", "", "+4917012345", "Hi", "0", "now", 0},
        {"bar_in_text_is_kept", "", "+4917012345", "a|b", "0", "now", 0},
        {"bar_in_destination", "", "+49|17012345", "Hi", "0", "now", 2},
        {"bar_in_service", "Sms|x", "+4917012345", "Hi", "0", "now", 2},
        {"empty_destination", "", "", "Hi", "0", "now", 2},
        {"two_semicolons", "", ";;", "Hi", "0", "now", 2},
        {"one_semicolon", "", "49;17012345", "Hi", "0", "now", 2},
        {"no_such_service", "Nope", "+4917012345", "Hi", "0", "now", 30},
        {"names_compare_exactly", "sms", "+4917012345", "Hi", "0", "now", 30},
        {"160_on_single", "Single", "+4917012345", "@repeat:160:t", "0", "now", 0},
        {"161_on_single", "Single", "+4917012345", "@repeat:161:t", "0", "now", 10},
        {"161_on_splitting", "Sms", "+4917012345", "@repeat:161:t", "0", "now", 0},
        {"hex_280_on_single", "Single", "+4917012345", hex280, "8", "now", 0},
        {"hex_281_on_single", "Single", "+4917012345", hex281, "8", "now", 10},
        {"huge_on_single", "Single", "+4917012345", "@repeat:1000000:h", "0", "now", 10},
        {"huge_on_splitting", "Sms", "+4917012345", "@repeat:1000000:h", "0", "now", 10},
        {"time_invalid", "", "+4917012345", "Hi", "0", "invalid", 0},
        {"time_huge", "", "+4917012345", "Hi", "0", "huge", 0},
        {"time_nan", "", "+4917012345", "Hi", "0", "nan", 0},
    };
    // All sends go into one host run after a single `init`, so the nth "send" record belongs to
    // the nth case.
    Steps steps{"init"};
    for (const SubmitCase& c : cases) {
        steps = Join({steps, Send(c.text, c.options, c.when, c.service, "", "0", c.destination)});
    }
    // `send-nulls` leaves two records of its own, read below by name. The status comes after it,
    // so that the count includes what it queued.
    steps = Join({steps, {"send-nulls", "spooler-status", "2", "exit"}});
    HostRun run = RunHost(steps);
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    auto sends = run.Steps("send");
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(sends.size(), std::size(cases)) << run.output();
    int queued = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(sends[i]["rc"], cases[i].status);
        if (cases[i].status == 0) {
            ++queued;
            EXPECT_GE(sends[i]["id"], 1);
        } else {
            EXPECT_EQ(sends[i]["id"], 0) << "a refusal leaves the identifier alone";
        }
    }
    EXPECT_EQ(run.Step("send-null-destination")["rc"], 1);
    EXPECT_EQ(run.Step("send-null-texts")["rc"], 0);
    // Nothing refused was queued; the outbox spooler is not active, so all still wait.
    EXPECT_EQ(run.Step("spooler-status")["count"], queued + 1);
}

TEST_F(StatusOnSim, DestinationsAreCompletedFromTheirFields) {
    // Three fields are joined, with a plus only when the first is filled: "49;171;1234567" gives
    // "+491711234567", while ";030;1234" gives "0301234". A destination without semicolons keeps
    // its digits and leading plus and loses spaces, brackets, hyphens and dots.
    const std::pair<std::string, std::string> cases[] = {{"1;2;3", "+123"},
                                                         {";030;1234", "0301234"},
                                                         {"49;171;1234567", "+491711234567"},
                                                         {"+4917012345", "+4917012345"},
                                                         {"0171 (12)-3.4", "01711234"}};
    // The callbacks are registered before the start, so that no queued event of the sends is
    // missed.
    Steps steps{"register", "init"};
    for (const auto& [given, completed] : cases) {
        steps = Join({steps, Send("x", "0", "+3600", "", "", "0", given)});
    }
    // Waits for one queued event per case before `exit`, since the destinations are read from
    // these events and not from the sends.
    steps = Join({steps, {"wait", "queued", std::to_string(std::size(cases)), "5000", "exit"}});
    HostRun run = RunHost(steps);
    std::vector<std::string> destinations;
    for (const json& queued : run.Events("queued")) {
        const std::string record = queued["record"];
        // In "Sms|+123|..." the search from position 4 finds the bar at 8, and 8 - 4 = 4
        // characters give "+123".
        destinations.push_back(record.substr(4, record.find('|', 4) - 4));  // after "Sms|"
    }
    std::vector<std::string> expected;
    for (const auto& [given, completed] : cases) {
        expected.push_back(completed);
    }
    EXPECT_THAT(destinations, ::testing::UnorderedElementsAreArray(expected)) << run.output();
}

TEST_F(StatusOnSim, EmptyServiceNameWithoutDefaultIsNoService) {
    // An empty service name otherwise means the default, as the accepted sends of the first test
    // show. Without the value it gets 30, the same code as an unknown name.
    reg::Key::Create(reg::Root::LocalMachine, kServicesKey)->DeleteValue("Default Service");
    HostRun run = RunHost(Join({{"init"}, Send("Hi"), {"exit"}}));
    EXPECT_EQ(run.Step("send")["rc"], 30);
}

TEST_F(StatusOnSim, CallsBeforeInitAndAfterExitAreNotInitialised) {
    // The same calls run on both sides of an `init` and `exit` pair, so that a stop is shown to
    // bring back the state before the first start.
    const Steps notInitialised = Join(
        {Send("Hi"), {"delete", "-1", "", "poll", "spooler-status", "2", "spooler-start", "3"}});
    HostRun run = RunHost(Join({notInitialised, {"init", "exit"}, notInitialised, {"exit"}}));
    for (const char* step : {"send", "delete", "poll", "spooler-status", "spooler-start"}) {
        auto calls = run.Steps(step);
        // Without the exact count, a step that left no record would pass the loop below unnoticed.
        ASSERT_EQ(calls.size(), 2u) << step;
        for (const json& call : calls) {
            EXPECT_EQ(call["rc"], 5) << step;
        }
    }
    // Index 1 is the last `exit`; index 0 is the one that ended the running component.
    EXPECT_EQ(run.Step("exit", 1)["rc"], 0) << "exit when not initialised is 0";
}

TEST_F(StatusOnSim, NullPointersWhereTheInterfaceAllowsThem) {
    HostRun run = RunHost({"nulls", "init", "nulls", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    // The first run checks functions that work without a start. Delete, poll and the spooler calls
    // are checked in the second, because before `init` they would answer 5 whatever their
    // pointers.
    const json before = run.Step("nulls", 0), after = run.Step("nulls", 1);
    EXPECT_EQ(before["register_none"], 0);
    EXPECT_EQ(before["registered"], 0);
    EXPECT_EQ(before["names_no_count"], 0);
    EXPECT_EQ(before["names_no_buffer"], 1);
    EXPECT_EQ(before["props_no_name"], 1);
    EXPECT_EQ(before["component_names_no_count"], 0);
    EXPECT_EQ(after["delete_no_count"], 0);
    EXPECT_EQ(after["poll_no_count"], 0);
    EXPECT_EQ(after["status_no_out"], 1);
    EXPECT_EQ(after["start_no_bits"], 1);
}

TEST_F(StatusOnSim, BuffersTooSmallAndWhatIsNotSupported) {
    HostRun run = RunHost({"init", "small-buffers", "exit"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    const json small = run.Step("small-buffers");
    EXPECT_EQ(small["names_rc"], 6);
    // The size reported is the size needed, with the terminating null: "Sms|Single|" has 11
    // characters, so 12.
    EXPECT_EQ(small["names_size"], std::string("Sms|Single|").size() + 1);
    EXPECT_EQ(small["ports_rc"], 6);
    EXPECT_EQ(small["ports_size"], sims_[0]->port().size() + 2);
    EXPECT_EQ(small["props_rc"], 6);
    EXPECT_EQ(small["props_size"], std::string("SMS|;|" + sims_[0]->port() + "||1").size() + 1);
    EXPECT_EQ(small["untouched"], "yes");
    EXPECT_EQ(small["info_string"], 3);
}

TEST_F(StatusOnSim, RegisteredBitsNameEveryCallbackPresent) {
    HostRun run = RunHost({"register-some"});
    // The bits of the callbacks add up: 13 less 8 for queued leaves 4 + 1 for the other two, and
    // bit 2 stays clear.
    EXPECT_EQ(run.Step("register-some")["queued_bits"], 8);
    EXPECT_EQ(run.Step("register-some")["bits"], 13);  // info, received and queued
}

class ServicesOfTheRegistry : public CHostOnSim {};

// The service functions work before PVSyncInit, from the profiles as stored.
TEST_F(ServicesOfTheRegistry, NamesAndPropertiesAsStored) {
    Profile office;
    office.name = "Office";
    office.port = "COM2";
    office.splitting = office.optimize = true;
    AddService(office);
    auto officeKey =
        reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\Office");
    officeKey->WriteString("Countrycode", "49");
    officeKey->WriteString("Prefix", "171");
    Profile untyped;
    untyped.name = "Untyped";
    AddService(untyped);
    reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\Untyped")
        ->DeleteValue("Component Type");
    auto root = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    // Written after both AddService calls, so that the list holds exactly these entries, with
    // "Office" twice.
    root->WriteString("Services", "Office|Untyped|Office|Tail");  // "Tail" has no "|"

    HostRun run = RunHost({"services", "props", "Office", "props", "Untyped", "props", "Tail"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    // One name is left of four entries: the second "Office" is a duplicate, "Untyped" has lost its
    // component type and "Tail" is not closed by a bar.
    EXPECT_EQ(run.Step("services")["names"], "Office|");
    EXPECT_EQ(run.Step("services")["count"], 1);
    const json props = run.Step("props", 0);
    EXPECT_EQ(props["rc"], 0);
    EXPECT_EQ(props["type"], 1);
    // "49;171" comes from the two values written straight to the key, and the last field is 3
    // because both splitting and optimize are on.
    EXPECT_EQ(props["text"], "SMS|49;171|COM2||3");
    // Indexes 1 and 2 are "Untyped" and "Tail": a profile left out of the list has no properties
    // either.
    for (size_t missing : {1, 2}) {
        EXPECT_EQ(run.Step("props", missing)["rc"], -1);
        EXPECT_EQ(run.Step("props", missing)["type"], 0);
        EXPECT_EQ(run.Step("props", missing)["size"], 0);
    }
}

// The start converts the profiles of the older list; they load again from "Services".
TEST_F(ServicesOfTheRegistry, OlderListIsConvertedAtStart) {
    auto root = reg::Key::Create(reg::Root::LocalMachine, kServicesKey);
    auto old = reg::Key::Create(reg::Root::LocalMachine, std::string(kServicesKey) + "\\Old");
    // The profile is written without a component type, which the start has to add before it can
    // load from the newer list.
    old->WriteString("Name", "Old");
    old->WriteString("Port", "COM1");
    root->WriteString("Velto Services", "Old|");

    HostRun run = RunHost({"init", "exit", "services"});
    ASSERT_EQ(run.exitCode(), 0) << run.output();
    EXPECT_EQ(run.Step("services")["names"], "Old|");
    std::string older;
    // Read by the test after the host has ended, so the conversion is shown to be stored and the
    // older list removed.
    EXPECT_FALSE(root->ReadString("Velto Services", older));
    uint32_t type = 0;
    EXPECT_TRUE(old->ReadNumber("Component Type", type));
    EXPECT_EQ(type, 1u);
    std::string services;
    root->ReadString("Services", services);
    EXPECT_EQ(services, "Old|");
}

TEST_F(ServicesOfTheRegistry, NoProfilesGiveAnEmptyList) {
    // Asked before and after the start: having no profiles is a success with an empty text, not an
    // error.
    HostRun run = RunHost({"services", "init", "services", "exit"});
    for (const json& step : run.Steps("services")) {
        EXPECT_EQ(step["rc"], 0);
        EXPECT_EQ(step["names"], "");
        EXPECT_EQ(step["count"], 0);
    }
}

}  // namespace
}  // namespace revovu::test
