// revovu port: the component's ports, configured the way the port wizard and the Ports page do
// it: the port's key below the component key, its name in "Ports", the user's init lines under
// "Modem Configs", and the device tested on the way (connect, probe, initialise, PIN, identify).
#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cmd_device_session.h"
#include "command.h"
#include "daemon_client.h"
#include "device/at_parse.h"
#include "device/port.h"
#include "json_style.h"
#include "platform/host_text.h"
#include "platform/name_list.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"
#include "services/service_list.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;
using json_style::TextOrNull;

// The pause after an accepted PIN, before Add asks the device about its signal and initialises it
// again.
const TimingConstant kAfterWizardPin{"Wizard After PIN", 2500};

// String-table entries of the port wizard.
constexpr unsigned kCannotConnect = 129;  // "Unable to connect to the port %s. ..."
constexpr unsigned kNotUsable = 112;      // "The device on port %s is not usable. ..."
constexpr unsigned kPinCheckFailed = 149;
constexpr unsigned kEnterPin = 141;
constexpr unsigned kWrongPin = 145;
constexpr unsigned kNoSignal = 152;  // "... possiby not usable ... continue anyway?"
constexpr unsigned kInitFailed = 150;

// The position is the number the port works with: "none" is 0 and "even" is 2. SetupConnection is
// given it and PortJson turns it back, so reordering the names would change the meaning of stored
// settings.
constexpr std::array<const char*, 5> kParities = {"none", "odd", "even", "mark", "space"};
// Positions again, not counts: "1" is stored as 0, "1.5" as 1 and "2" as 2.
constexpr std::array<const char*, 3> kStopBits = {"1", "1.5", "2"};

// The line settings have defaults that Add applies every time, even over stored ones. Own number,
// modem and init lines count as not given when empty and then leave the stored value alone.
struct AddOptions {
    std::string port;
    int32_t baud = 9600;
    int32_t dataBits = 8;
    std::string parity = "none";
    std::string stopBits = "1";
    bool queryPin = false;
    bool pinFromStdin = false;
    bool forgetPin = false;
    std::string ownNumber;
    std::string modem;
    std::vector<std::string> init;
    std::vector<std::string> services;
    bool noTest = false;
    bool asJson = false;
};

// A refusal: one line on stderr, exit status 1.
[[noreturn]] void Fail(const std::string& hostText) {
    // Ends the process on the spot through std::exit, so destructors of local objects do not run
    // and no caller goes on. Where the remaining work should still be done, as in Remove, ExitWith
    // is used instead.
    std::cerr << "revovu: " << hostText << "\n";
    std::exit(1);
}

// Loads a message and puts the port in place of its first %s; a message without one comes back as
// it is.
std::string Entry(unsigned id, const std::string& port) {
    std::string text = LoadString(id);
    if (auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, port);
    }
    return InternalToHost(text);
}

std::string PortKeyPath(const std::string& port) {
    return std::string(kComponentKey) + "\\" + port;
}
// Lies beside the port's own key and not below it, so deleting the port's key does not take it
// along; Remove deletes both.
std::string UserInitKeyPath(const std::string& port) {
    return std::string(kComponentKey) + "\\Modem Configs\\User " + port;
}

// The store gives its problem as text, and an empty text means there is none.
void RequireRegistry() {
    if (const std::string problem = reg::StoreProblem(); !problem.empty()) {
        Fail("cannot open the registry: " + problem);
    }
}
void RequireWritableRegistry() {
    // Opening is checked first, so a store that cannot be opened is reported as that and not as
    // one that cannot be written.
    RequireRegistry();
    if (const std::string problem = reg::WriteProblem(); !problem.empty()) {
        Fail(problem);
    }
}

// Turns a word into its position in the table, "even" into 2. A word not in the table ends in
// UsageError with all choices listed, which is why no return follows the loop.
int32_t IndexOf(const auto& names, const std::string& name, const char* option) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return static_cast<int32_t>(i);
        }
    }
    std::string choices;
    for (const char* choice : names) {
        choices += choices.empty() ? choice : std::string(", ") + choice;
    }
    UsageError(std::string(option) + ": one of " + choices);
}

// The PIN as the PIN page takes it: typed on the terminal, or the first line of stdin.
std::string AskPin(const AddOptions& o) {
    if (o.pinFromStdin) {
        std::string pin;
        // Fails only when stdin holds nothing at all; an empty first line is passed on as an empty
        // PIN.
        if (!std::getline(std::cin, pin)) {
            UsageError("--pin-stdin: no PIN on stdin");
        }
        // A line written with CR LF keeps its CR after getline, and the CR would be sent as part
        // of the PIN: "1234" with a CR is cut back to "1234".
        return InternalText(pin.ends_with('\r') ? pin.substr(0, pin.size() - 1) : pin,
                            "--pin-stdin");
    }
    ui::PinAnswer answer = ui::ConsoleToolkit().AskPin(LoadString(kEnterPin));
    if (!answer.ok) {
        Fail("the SIM wants its PIN: type it on a terminal, or give it with --pin-stdin");
    }
    return answer.pin;
}

// Without --query-pin no start enters a PIN: a SIM that wants one keeps the port from
// sending or receiving anything.
void WarnIfNothingUnlocks(CPort& port, const AddOptions& o) {
    // With a PIN already stored there is nothing to warn about, so the device is not even asked.
    if (!port.GetPin().empty()) {
        return;
    }
    const int state = port.GetPinState();
    if (state == kPinSimPin || state == kPinPhoneSimPin) {
        std::cerr << "revovu: warning: the SIM in the device on " << o.port << " wants its PIN ("
                  << PinStateName(state)
                  << ") and the port does not ask for it: no start can use the port until it "
                     "is added with --query-pin\n";
    }
}

// The PIN page: unlock the SIM if it asks; the PIN typed for it, to store afterwards.
std::optional<std::string> UnlockSim(CPort& port, const AddOptions& o) {
    // Without --query-pin the SIM is left as it is, locked or not, and at most a warning is given.
    if (!o.queryPin) {
        WarnIfNothingUnlocks(port, o);
        return std::nullopt;
    }
    // The cases that call Fail need no break, because it does not return.
    switch (port.GetPinState()) {
        case kPinUnknown:
            Fail(Entry(kPinCheckFailed, o.port));
        case kPinSimPin:
        case kPinPhoneSimPin: {
            std::string typed = AskPin(o);
            // One try only: a SIM counts wrong PINs and blocks after a few, so the command ends
            // here and does not repeat the entry.
            if (!port.EnterPin(typed)) {
                Fail(InternalToHost(LoadString(kWrongPin)));
            }
            std::this_thread::sleep_for(kAfterWizardPin.Duration());
            return typed;
        }
        case kPinSimPuk:
        case kPinPhoneSimPuk:
            Fail("the SIM is blocked and wants its PUK: unblock it first");
        default:
            // The SIM asked for nothing, so no PIN was typed. The empty result makes SavePort
            // leave the stored PIN untouched.
            return std::nullopt;
    }
}

// Saves everything. Only a typed PIN replaces the stored one and lifts a refusal of it; a
// stored PIN the SIM refused stays marked when the add asked for no PIN.
bool SavePort(CPort& port, const AddOptions& o, const std::optional<std::string>& typedPin) {
    // Checked first, so --forget-pin wins even when a PIN was just typed to unlock the SIM: the
    // device is unlocked now, but the PIN is not kept.
    if (o.forgetPin) {
        return port.SetPin(false, std::string()) != 0;
    }
    if (typedPin) {
        return port.SetPin(true, *typedPin) != 0;
    }
    // Here no PIN was typed, so the settings are saved without going through SetPin, which would
    // replace the stored one.
    port.SetSavePin(true);
    return port.SaveSettings() != 0;
}

// Each --init is one command line: a control character inside it (a CR, LF or backspace) would
// end it early or edit it in the device, so it is refused before anything is stored.
std::string InitText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        const std::string command = InternalText(line);
        // Each line is checked before joining, because the joined text holds CR LF between the
        // commands and would not pass.
        if (!at::IsLineText(command)) {
            UsageError("--init: one command each, without control characters (CR, LF, backspace)");
        }
        // CR LF goes between commands and not after the last: ATZ and ATE0 become "ATZ", CR LF,
        // "ATE0". InitLines splits the text by the same rule, so the two must change together.
        text += (text.empty() ? "" : "\r\n") + command;
    }
    return text;
}

// The services page: the chosen services send through the new port.
void AttachServices(const std::vector<CService>& chosen, const std::string& port) {
    CServiceList list;
    list.LoadAll();
    // A copy on purpose: only its port is changed before the whole profile is written back under
    // its name.
    for (CService profile : chosen) {
        profile.port = port;
        if (!list.Modify(profile.name, profile)) {
            Fail("the registry did not take the port of the service \"" +
                 InternalToHost(profile.name) + "\"");
        }
    }
}

// Looks up the services by name and ends the command at the first unknown one. Add calls it before
// it opens the port, so a misspelt name costs no device test and stores nothing.
std::vector<CService> ChosenServices(const std::vector<std::string>& names) {
    CServiceList list;
    list.LoadAll();
    std::vector<CService> chosen;
    for (const std::string& name : names) {
        CService profile;
        if (!list.Find(InternalText(name), profile)) {
            Fail("no service named \"" + name + "\"");
        }
        chosen.push_back(profile);
    }
    return chosen;
}

// Gives an empty name when the component's key does not exist.
std::string ComponentLogFile() {
    std::string file;
    if (auto key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey)) {
        key->ReadString("Log-File", file);
    }
    return file;
}

void Add(const AddOptions& o) {
    // The order is what keeps a failed add from leaving traces: check the registry and the
    // arguments, build the settings in memory, test the device, and only then write the init
    // lines, the settings and last the services.
    RequireWritableRegistry();
    if (!CPort::IsValidPortName(o.port)) {
        UsageError("a port name cannot be empty or hold '\\' or '|'");
    }
    const int32_t parity = IndexOf(kParities, o.parity, "--parity");
    const int32_t stopBits = IndexOf(kStopBits, o.stopBits, "--stop-bits");
    const std::vector<CService> services = ChosenServices(o.services);

    // Settings stored earlier for the name are taken over, then the given ones applied.
    CPort port;
    // Set before Connect, so the port knows its log file when the tests begin.
    port.SetComLogFile(ComponentLogFile());
    port.SetPortName(o.port);
    if (reg::Key::Open(reg::Root::LocalMachine, PortKeyPath(o.port))) {
        port.LoadSettings(false);  // would make the key of a port that then fails its test
    }
    // Comes after LoadSettings, so that the command line wins over what was stored. It is called
    // without condition: adding a port again without --baud puts it back to 9600.
    port.SetupConnection(o.baud, o.dataBits, parity, stopBits);
    if (!o.ownNumber.empty()) {
        port.SetOwnNumber(InternalText(o.ownNumber));
    }
    if (!o.init.empty()) {
        port.SetInitText(InitText(o.init));
    }
    if (!o.modem.empty()) {
        port.SetModem(InternalText(o.modem));
    }
    // Nothing is stored before the device passed every test, so a failed add leaves no port.
    std::string manufacturer, model;
    std::optional<std::string> typedPin;
    port.SetQueryPin(o.queryPin);
    // With --no-test the SIM is never asked either, so typedPin stays empty and manufacturer and
    // model are shown as unknown.
    if (!o.noTest) {
        if (!port.Connect()) {
            Fail(WithLineFailure(Entry(kCannotConnect, o.port), port));
        }
        if (!port.Probe()) {
            Fail(Entry(kNotUsable, o.port));
        }
        // The result is not looked at, as the SIM may still be locked at this point. The second
        // call, after UnlockSim, is the one that decides.
        port.Initialize();
        typedPin = UnlockSim(port, o);
        // A missing signal is no reason to refuse the port, so this only warns; the wizard's
        // question whether to continue is answered with yes.
        if (!port.HasSignal()) {
            std::cerr << "revovu: warning: " << Entry(kNoSignal, o.port) << " (going on)\n";
        }
        if (!port.Initialize()) {
            Fail(InternalToHost(LoadString(kInitFailed)));
        }
        // Read while the device is still connected, for the report at the end.
        manufacturer = port.GetManufacturer();
        model = port.GetModel();
    }
    if (auto user = reg::Key::Create(reg::Root::LocalMachine, UserInitKeyPath(o.port))) {
        // Takes the text from the port and not from the options, so init lines stored earlier are
        // written again when no --init was given.
        user->WriteString("Init", port.GetInitText());
    }
    if (!SavePort(port, o, typedPin)) {
        Fail("the registry did not take the port's settings");
    }
    port.Disconnect();
    // Runs after the settings were saved, so a service is never pointed at a port whose own save
    // was refused.
    AttachServices(services, o.port);
    if (o.asJson) {
        PrintJson({{"port", o.port},
                   {"tested", !o.noTest},
                   {"manufacturer", TextOrNull(InternalToHost(manufacturer))},
                   {"model", TextOrNull(InternalToHost(model))}});
        return;
    }
    std::cout << "port " << o.port << " added";
    if (!o.noTest) {
        std::cout << ": " << (manufacturer.empty() ? "unknown maker" : InternalToHost(manufacturer))
                  << " " << InternalToHost(model);
    }
    std::cout << "\n";
}

// Handles each name on its own: an unknown one is reported and sets exit status 1, and the others
// are still removed.
void Remove(const std::vector<std::string>& names) {
    RequireWritableRegistry();
    CServiceList services;
    services.LoadAll();
    for (const std::string& name : names) {
        // Asked anew for each name, because the removal before it changed the list.
        const auto configured = CPort::ConfiguredPortNames();
        if (std::find(configured.begin(), configured.end(), name) == configured.end()) {
            std::cerr << "revovu: no port named \"" << name << "\"\n";
            ExitWith(1);
            continue;
        }
        auto key = reg::Key::Create(reg::Root::LocalMachine, kComponentKey);
        // The update works on the value as it stands in the registry, and a missing value counts
        // as an empty list.
        key->UpdateString(
            "Ports",
            [&](const std::optional<std::string>& list) -> std::optional<std::string> {
                return RemoveFromNameList(list.value_or(""), name);
            },
            reg::kListBuffer);
        // The key holds the stored PIN: it goes with the port.
        reg::DeleteKey(reg::Root::LocalMachine, PortKeyPath(name));
        reg::DeleteKey(reg::Root::LocalMachine, UserInitKeyPath(name));
        // Services are only named, not changed: which port they should use instead is for the user
        // to choose.
        for (const CService& profile : services.profiles()) {
            if (profile.port == name) {
                std::cerr << "revovu: warning: the service \"" << InternalToHost(profile.name)
                          << "\" still sends through " << name << "\n";
            }
        }
    }
}

// The stored values of a configured port, read without creating anything.
std::unique_ptr<CPort> Stored(const std::string& name) {
    // The key is looked for first, because loading must not happen for a port without one.
    // PortJson shows the null result as "configured": false.
    if (!CPort::IsValidPortName(name) ||
        !reg::Key::Open(reg::Root::LocalMachine, PortKeyPath(name))) {
        return nullptr;
    }
    auto port = std::make_unique<CPort>(name);
    port->LoadSettings(false);
    return port;
}

// The init text's command lines, one item each.
json InitLines(const std::string& text) {
    json lines = json::array();
    for (size_t start = 0; start < text.size();) {
        // The last command has no CR LF after it, so find gives npos, which min brings down to the
        // length. For ATZ, CR LF, ATE0 (9 characters) the ends are 3 and 9 and the starts 0, 5 and
        // 11, and 11 ends the loop.
        const size_t end = std::min(text.find("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

json PortJson(const std::string& name, const std::unique_ptr<CPort>& port) {
    // A port that is listed but has no stored settings gets this short object, so readers must
    // look at "configured" before they use another field.
    if (!port) {
        return {{"port", name}, {"configured", false}};
    }
    // The PIN itself is never given out, only whether one is stored. The remainder keeps a stored
    // parity or stop-bits number inside its table: a parity of 7 gives 7 % 5 = 2, shown as "even".
    return {
        {"port", name},
        {"configured", true},
        {"line", InternalToHost(port->GetPortName())},
        {"baud", port->GetBaudRate()},
        {"data_bits", port->GetDataBits()},
        {"parity", kParities.at(static_cast<size_t>(port->GetParity()) % kParities.size())},
        {"stop_bits", kStopBits.at(static_cast<size_t>(port->GetStopBits()) % kStopBits.size())},
        {"query_pin", port->GetQueryPin()},
        {"save_pin", port->GetSavePin()},
        {"pin_stored", !port->GetPin().empty()},
        {"own_number", TextOrNull(InternalToHost(port->GetOwnNumber()))},
        {"default_smsc", TextOrNull(InternalToHost(port->GetDefaultSMSC()))},
        {"modem", TextOrNull(InternalToHost(port->GetModem()))},
        {"init", InitLines(InternalToHost(port->GetInitText()))},
        {"com_log", TextOrNull(InternalToHost(port->GetComLogFile()))}};
}

// The ports in the daemon's port list: the daemon holds their lines.
void ListThroughDaemon(DaemonClient& daemon, bool asJson) {
    // Only names are known on this path, so the objects carry "in_daemon" and none of the settings
    // PortJson gives.
    json ports = json::array();
    for (const std::string& name : daemon.Names("DeviceGetPorts")) {
        ports.push_back({{"port", name}, {"in_daemon", true}});
    }
    if (asJson) {
        PrintJson(ports);
        return;
    }
    for (const json& p : ports) {
        std::cout << p["port"].get<std::string>() << "  (in the daemon's port list)\n";
    }
}

void List(bool asJson) {
    // A daemon that is found answers alone, and the registry is then not opened at all.
    if (std::unique_ptr<DaemonClient> daemon = DaemonClient::Find(asJson)) {
        ListThroughDaemon(*daemon, asJson);
        return;
    }
    RequireRegistry();
    json ports = json::array();
    for (const std::string& name : CPort::ConfiguredPortNames()) {
        ports.push_back(PortJson(name, Stored(name)));
    }
    if (asJson) {
        PrintJson(ports);
        return;
    }
    for (const json& p : ports) {
        std::cout << p["port"].get<std::string>();
        // Tested before anything else is read, as the short object for a port without settings has
        // neither baud nor PIN fields.
        if (p["configured"]) {
            std::cout << "  " << p["baud"] << " baud" << (p["query_pin"] ? ", PIN asked" : "")
                      << (p["own_number"].is_string()
                              ? ", own number " + p["own_number"].get<std::string>()
                              : "");
        } else {
            std::cout << "  (no settings stored)";
        }
        std::cout << "\n";
    }
}

// A value of the JSON object as a person reads it: the init lines one after the other, nothing
// for a value that is not there.
std::string Shown(const json& value) {
    if (value.is_null()) {
        return {};
    }
    if (value.is_array()) {
        std::string joined;
        for (size_t i = 0; i < value.size(); ++i) {
            // Calls itself for each item, so two init lines come out as "ATZ; ATE0" and an empty
            // list as nothing.
            joined += (i > 0 ? "; " : "") + Shown(value[i]);
        }
        return joined;
    }
    // Strings are taken out directly, since dump would put them in quotes; numbers and truth
    // values print as in JSON.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void Show(const std::string& name, bool asJson) {
    RequireRegistry();
    // The list of names decides whether the port exists. One that is listed but has no key still
    // gets through and is shown as not configured.
    const auto configured = CPort::ConfiguredPortNames();
    if (std::find(configured.begin(), configured.end(), name) == configured.end()) {
        Fail("no port named \"" + name + "\"");
    }
    const json port = PortJson(name, Stored(name));
    if (asJson) {
        PrintJson(port);
        return;
    }
    for (const auto& [field, value] : port.items()) {
        // Pads the names to a common column: "port" gets 10 blanks and "default_smsc" 2. The
        // subtraction is unsigned, so a field name longer than 14 characters in PortJson would ask
        // for an enormous string; raise the width first.
        std::cout << field << ":" << std::string(14 - field.size(), ' ') << Shown(value) << "\n";
    }
}

void Setup(CLI::App& app) {
    auto* port = app.add_subcommand("port", "Add, remove and show the configured ports");
    port->require_subcommand(1);

    // Static like the other option variables below, because the callbacks run after Setup has
    // returned.
    static AddOptions add;
    auto* addCommand = port->add_subcommand(
        "add", "Configure a port: connect, probe, unlock and initialise its device, then store it");
    addCommand->add_option("port", add.port, "Device path (best /dev/serial/by-id/...) or name")
        ->required();
    // Numbers are checked while parsing, whereas the words of --parity and --stop-bits are checked
    // in Add, against the same tables that turn them into numbers.
    addCommand->add_option("--baud", add.baud, "Baud rate")->check(CLI::Range(50, 4000000));
    addCommand->add_option("--data-bits", add.dataBits, "Data bits")->check(CLI::Range(4, 8));
    addCommand->add_option("--parity", add.parity, "none, odd, even, mark or space");
    addCommand->add_option("--stop-bits", add.stopBits, "1, 1.5 or 2");
    addCommand->add_flag("--query-pin", add.queryPin,
                         "The SIM's PIN is asked for (and entered when stored) at every start");
    // Has an effect only together with --query-pin and a SIM that asks; otherwise stdin is not
    // read.
    addCommand->add_flag("--pin-stdin", add.pinFromStdin,
                         "Read the PIN from the first line of stdin instead of the terminal");
    addCommand->add_flag("--forget-pin", add.forgetPin, "Do not store the PIN");
    addCommand->add_option("--own-number", add.ownNumber, "The number of the SIM");
    addCommand->add_option("--modem", add.modem, "Modem type, as a note");
    addCommand->add_option("--init", add.init, "An initialisation command (repeat for more)");
    addCommand->add_option("--service", add.services,
                           "A service to send through this port (repeat for more)");
    addCommand->add_flag("--no-test", add.noTest, "Store the settings without opening the port");
    addCommand->add_flag("--json", add.asJson, "Print the result as JSON");
    addCommand->callback([] { Add(add); });

    static std::vector<std::string> removeNames;
    auto* remove = port->add_subcommand("remove", "Remove ports with their stored settings");
    remove->add_option("ports", removeNames, "Port names")->required();
    remove->callback([] { Remove(removeNames); });

    static bool listJson = false;
    auto* list = port->add_subcommand("list", "List the configured ports");
    list->add_flag("--json", listJson, "Print JSON");
    list->callback([] { List(listJson); });

    static std::string showName;
    static bool showJson = false;
    auto* show = port->add_subcommand("show", "Show the stored settings of one port");
    show->add_option("port", showName, "Port name")->required();
    show->add_flag("--json", showJson, "Print JSON");
    show->callback([] { Show(showName, showJson); });
}

CommandRegistration registration("port", Setup);

}  // namespace
}  // namespace revovu::cli
