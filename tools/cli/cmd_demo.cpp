// revovu demo: everything once, without hardware and without touching the configuration: a
// simulated modem, a temporary registry with a port and a service, a long message sent in
// parts and read back from what the modem received, and a message from the network handed
// over by the received callback.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "device/port.h"
#include "host_session.h"
#include "ole_time.h"
#include "pdu/pdu_codec.h"
#include "platform/host_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"
#include "services/service_list.h"
#include "sim_launcher.h"

namespace revovu::cli {
namespace {

// Set in the program the demo runs itself as: the directory that holds its registry.
constexpr const char* kDemoDirVariable = "REVOVU_DEMO_DIR";
constexpr const char* kServiceName = "Demo";
constexpr const char* kDestination = "+491701234599";
constexpr const char* kSender = "+491709876543";
constexpr const char* kIncomingText = "Hello from the network: your message arrived.";
constexpr const char* kServiceCentre = "+491710760000";
// The longest wait for the sent callback, covering all parts of the message together; RunDemo
// gives up after it.
constexpr auto kOutcomeTimeout = std::chrono::seconds(60);

// These 341 characters exceed what two messages of 160 hold (320), so the text needs at least
// three parts. Its wording names 1/3, 2/3 and 3/3, so an edit has to keep it at three.
const char* const kLongText =
    "revovu splits a text that does not fit into one short message into parts. This service "
    "numbers them, so the receiving phone shows 1/3, 2/3 and 3/3 in front of each part. The "
    "outbox sends the parts one after the other through the port of the service, tries a "
    "refused part again, and reports the outcome to the host once the last part is done.";

void Step(const std::string& text) {
    std::cout << "\n== " << text << "\n";
}

// Returns false so that the bool functions below can print the reason and leave in one statement.
bool Fail(const std::string& text) {
    std::cerr << "revovu demo: " << text << "\n";
    return false;
}

// The library reads the registry when it is loaded, so the demo's own registry must be named
// before that: the demo runs itself again with the variables set.
[[noreturn]] void RunAgainWithOwnRegistry() {
    // The kernel separates the arguments in this file with zero bytes, so reading up to '\0'
    // yields one argument at a time, including those that contain spaces or are empty.
    std::ifstream cmdline("/proc/self/cmdline");
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
        args.push_back(arg);
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken only once that vector is
    // complete; growing it afterwards could move the strings and leave the pointers dangling.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/revovu-demo-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::cerr << "revovu demo: cannot make a temporary directory\n";
        std::exit(1);
    }
    const std::string dir = pattern;
    // execv passes the current environment on, so the variables must be set before it. This one
    // also ends the recursion: Run finds it in the second pass and goes on to the demo.
    setenv(kDemoDirVariable, dir.c_str(), 1);
    setenv("REVOVU_REGISTRY", (dir + "/registry.db").c_str(), 1);
    // Starts the running executable itself, whatever name or PATH entry it was called by. On
    // success execv does not return, so the lines below are the failure path, and there the
    // directory is removed here because no second pass will do it.
    execv("/proc/self/exe", argv.data());
    std::cerr << "revovu demo: cannot run itself again\n";
    std::filesystem::remove_all(dir);
    std::exit(1);
}

void SetTiming(const reg::Key& timing) {
    // The device delays of real modems; the simulated one needs none.
    for (const char* delay :
         {"DTR Settle", "Disconnect Settle", "Prompt Delay", "Send Settle", "Resend Pause"}) {
        timing.WriteNumber(delay, 0);
    }
}

// Writes what the component finds when RunDemo starts its session, so it has to be done before
// that. The link serves both as the name of the port and as the port of the service, which ties
// the two together.
bool Configure(const std::string& link) {
    auto component = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
    auto timing =
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Timing");
    if (!component || !timing) {
        return Fail("the registry " + reg::DatabasePath() + " cannot be written");
    }
    SetTiming(*timing);
    component->WriteNumber("Outbox Active", 1);
    // The inbox spooler stays off so that the incoming message is fetched by the explicit poll in
    // RunDemo, where its result can be checked.
    component->WriteNumber("Inbox Active", 0);
    CPort port(link);
    port.SetupConnection(115200, 8, 0, 0);
    if (!port.SaveSettings()) {
        return Fail("the port's settings were not stored");
    }
    CServiceList services;
    services.LoadAll();
    CService demo;
    demo.name = kServiceName;
    demo.port = link;
    demo.splitting = true;
    // ShowReceivedParts relies on this numbering: it cuts everything up to the first space from
    // each part.
    demo.enumerateSplitting = true;
    demo.resendAttempts = 2;
    if (!services.Add(demo) || !services.SetDefault(kServiceName)) {
        return Fail("the service was not stored");
    }
    std::cout << "registry:  " << reg::DatabasePath() << "\n"
              << "port:      " << link << " (the simulated modem, 115200 baud)\n"
              << "service:   \"" << kServiceName
              << "\", the default: splits long texts and numbers the parts, 2 resend attempts\n";
    return true;
}

// The parts the modem received, decoded; true when they make up the text that was sent.
bool ShowReceivedParts(const simlaunch::LaunchedSim& sim, const std::string& sent) {
    std::string joined;
    int number = 0;
    for (const nlohmann::json& submit : sim.Submits()) {
        // Submissions the modem did not accept are left out; counting a refused part along with
        // its repetition would put its text into the joined message twice.
        if (!submit.value("accepted", false) || !submit.contains("pdu")) {
            continue;
        }
        CPduCodec codec;
        if (codec.Decode(submit["pdu"].get<std::string>(), true) != 1) {
            return Fail("the modem received a PDU that does not decode");
        }
        const std::string text = InternalToHost(codec.text);
        std::cout << "part " << ++number << ": SMS-SUBMIT to " << codec.address << ", "
                  << text.size() << " characters\n  \"" << text << "\"\n";
        // For "1/3 revovu splits" the space is at position 3, so the text from position 4 on is
        // kept. A part without any space is added whole.
        const size_t space = text.find(' ');  // after the part's "n/m"
        joined += space == std::string::npos ? text : text.substr(space + 1);
    }
    // An exact comparison, so a missing, repeated or reordered part fails the demo, and so does a
    // space lost at a cut.
    if (joined != sent) {
        return Fail("the parts do not make up the text that was sent");
    }
    std::cout << "the " << number << " parts make up the text that was sent\n";
    return true;
}

// An SMS-DELIVER as the network hands it to the modem (GSM 03.40 9.2.2.1), stamped now.
std::string DeliverPdu(const std::string& from, const std::string& text) {
    DateTimeFields now;
    OleDate::Now().ToFields(now);
    // Writes two decimal digits in swapped order, as the time stamp wants them: the year 2024
    // becomes 24 and then "42", and the month 5 becomes "50".
    auto semiOctets = [](int value) {
        const int two = value % 100;
        return std::string{static_cast<char>('0' + two % 10), static_cast<char>('0' + two / 10)};
    };
    std::string stamp;
    // The order of the fields is fixed. Six of them at two digits each, with the two for the zone,
    // make the 14 digits of the stamp.
    for (int field : {now.year, now.month, now.day, now.hour, now.minute, now.second}) {
        stamp += semiOctets(field);
    }
    stamp += "00";  // time zone: given as local time
    return CPduCodec::EncodeServiceCentre(kServiceCentre) + "04" + CPduCodec::EncodeAddress(from) +
           "0000" + stamp + CPduCodec::EncodeUserData(text, false);
}

// Runs the steps in order and gives up at the first that fails. The sim is declared before the
// session, so on every return after both exist the session is destroyed first, while its modem is
// still there.
bool RunDemo(const std::string& dir) {
    Step("Starting the simulated modem");
    const std::string program = simlaunch::FindSim();
    if (program.empty()) {
        return Fail("revovu-sim is neither beside this program nor on PATH");
    }
    // PDU mode, so what the modem receives is the PDU the library encoded.
    simlaunch::LaunchedSim sim(program, dir, "modem", {"--no-text-mode"});
    if (std::string why; !sim.Start(why)) {
        return Fail(why);
    }
    std::cout << program << " on " << sim.link() << "\n";

    Step("Configuring a port and a service");
    if (!Configure(sim.link())) {
        return false;
    }

    Step("Starting the component (PVSyncInit)");
    // Both are declared before the session because its callbacks hold references to them and they
    // must outlive it.
    std::optional<SentOutcome> outcome;
    std::vector<Received> received;
    HostSession session({.sent = [&](const SentOutcome& sent) { outcome = sent; },
                         .received =
                             [&](const Received& message) {
                                 received.push_back(message);
                                 std::cout << "received from " << message.originator << " at "
                                           << ShownTime(message.timeStamp) << ":\n  \""
                                           << message.text << "\"\n";
                                 return true;
                             },
                         .progress =
                             [](int32_t, int32_t part, int32_t parts, bool sent) {
                                 std::cout << "part " << part << "/" << parts
                                           << (sent ? " sent" : " refused") << "\n";
                             }});
    for (const std::string& report : session.startReports()) {
        std::cout << report << "\n";
    }
    if (session.noDevice() || !session.RunSpooler(REVOVU_SPOOLER_OUTBOX)) {
        return Fail("the modem did not come up");
    }
    std::cout << "the port is up and the outbox spooler runs\n";

    Step("Sending a long message (PVMessageSend)");
    const std::string text = kLongText;
    std::cout << text.size() << " characters to " << kDestination << "\n";
    int32_t id = 0;
    // REVOVU_OK only says that the message was taken. Whether it was sent arrives later through
    // the sent callback.
    if (const int32_t status = PVMessageSend(&id, "", "demo", kDestination, "",
                                             OleDate::Now().value(), 0, text.c_str());
        status != REVOVU_OK) {
        return Fail("PVMessageSend refused the message with status " + std::to_string(status));
    }
    // Waits for the callback to fill outcome. The status is read only after the wait succeeded, so
    // an empty optional is not dereferenced.
    if (!session.WaitUntil([&] { return outcome.has_value(); }, kOutcomeTimeout) ||
        outcome->status != 1) {
        return Fail("the message was not sent");
    }
    std::cout << "message " << outcome->id << " sent in " << outcome->parts << " parts\n";

    Step("What the modem received");
    if (!ShowReceivedParts(sim, text)) {
        return false;
    }

    Step("A message from the network");
    // Builds {"store": {"pdu": ...}, "notify": true}, which puts the message into the modem's
    // memory as if the network had delivered it.
    const nlohmann::json stored =
        sim.Control({{"store", {{"pdu", DeliverPdu(kSender, kIncomingText)}}}, {"notify", true}});
    if (!stored.value("ok", false)) {
        return Fail("the simulated modem did not take the incoming message");
    }
    std::cout << "the modem stored it at place " << stored.value("index", 0)
              << "; polling the inbox (PVXInboxPollNow)\n";
    int32_t deleted = 0;
    // No wait follows: the checks below expect the received callback to have run by the time this
    // call returns.
    PVXInboxPollNow(&deleted);
    // The size is tested first, which keeps received[0] from being read when nothing arrived.
    // Exactly one message handed over and one deleted counts as success.
    if (received.size() != 1 || received[0].text != kIncomingText ||
        received[0].originator != kSender || deleted != 1) {
        return Fail("the incoming message did not reach the received callback");
    }
    std::cout << "handed to the host and deleted from the modem\n";

    // Only the heading is printed here; the stopping itself happens when the session is destroyed
    // on return.
    Step("Stopping (PVSyncExit)");
    return true;
}

// Goes through two passes. The first finds no variable and replaces the process; the second finds
// the directory, runs the demo in it and removes it whether the demo worked or not.
// RunAgainWithOwnRegistry does not return, so dir is not null below.
void Run() {
    const char* dir = std::getenv(kDemoDirVariable);
    if (dir == nullptr) {
        RunAgainWithOwnRegistry();
    }
    // The demo has a function of its own so that its objects are destroyed before the directory
    // they use is removed.
    const bool worked = RunDemo(dir);
    // The session and the sim are gone here: the component stopped, the port closed.
    std::filesystem::remove_all(dir);
    std::cout << (worked ? "\nThe demo worked.\n" : "\nThe demo failed.\n");
    ExitWith(worked ? 0 : 1);
}

void Setup(CLI::App& app) {
    auto* demo = app.add_subcommand(
        "demo", "Try everything on a simulated modem, with a temporary configuration");
    demo->callback(Run);
}

CommandRegistration registration("demo", Setup);

}  // namespace
}  // namespace revovu::cli
