// revovu config: the component's own values, as the General and Messages settings pages show
// and write them. A running component reads them at its next start and writes its own values
// back when it stops. Without a subcommand it opens the settings sheet itself on the desktop.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "command.h"
#include "daemon_client.h"
#include "desktop_command.h"
#include "host_session.h"
#include "json_style.h"
#include "platform/host_text.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;

// Reads and writes a fixed table of named values in the component's registry key. Setup wires the
// subcommands: get finds the setting and reads it through a Values pair, backed by a running
// daemon when one is found and by the registry otherwise, while set checks the typed text and
// writes straight to the registry. The Kind of a setting steers both directions, so a new kind has
// to be handled in Current and in Set. Without a subcommand, OpenSheet starts a session in this
// process and shows the dialog on it.
enum class Kind { Flag, Interval, Path, Counter };

// One row of kSettings. The registry name doubles as the label of the text listing and, in snake
// case, as the JSON key, so renaming it changes the stored value and both outputs. Current uses
// byDefault for numbers only; a Path starts from an empty text.
struct Setting {
    const char* name;   // the registry value
    const char* alias;  // for the command line
    Kind kind;
    uint32_t byDefault;  // what a start uses when the value is missing
    const char* help;
};

constexpr uint32_t kDefaultInterval = 20;
constexpr uint32_t kDefaultJoinTimeout = 86400;
constexpr uint32_t kMostIntervalUnits = 1000000;  // the General page's range, in its unit
constexpr size_t kMostPathCharacters = 1023;      // read through a 1024-byte buffer

// Find and both listings of Get work from this table, so a new row shows up there at once, while
// the footer in Setup has to be edited by hand. The text listing keeps this order. A name with its
// colon may take at most 22 characters, because Get computes its padding as an unsigned
// difference.
constexpr Setting kSettings[] = {
    {"Inbox Active", "inbox-active", Kind::Flag, 0, "the inbox spooler runs after a start"},
    {"Outbox Active", "outbox-active", Kind::Flag, 0, "the outbox spooler runs after a start"},
    {"Inbox Interval", "inbox-interval", Kind::Interval, kDefaultInterval,
     "seconds between two polls of the devices (90, 90s or 2m)"},
    {"Inbox Replace CR LF", "replace-crlf", Kind::Flag, 0,
     "line breaks of received texts become CR LF"},
    {"Inbox Join Parts", "inbox-join-parts", Kind::Flag, 1,
     "the parts of a long received message reach the host as one message"},
    {"Join Timeout", "join-timeout", Kind::Interval, kDefaultJoinTimeout,
     "seconds a received part waits in the store for the rest of its message"},
    {"Log-File", "log-file", Kind::Path, 0, "COM log of every port without its own (empty: none)"},
    {"Parallel Ports", "parallel-ports", Kind::Flag, 0,
     "every port sends on a thread of its own, all at once"},
    {"Tray Icon", "tray-icon", Kind::Flag, 0,
     "every host that starts the component shows its icon in the desktop's tray (unset: those "
     "whose dialogs are the desktop's)"},
    {"Outbox Index", "outbox-index", Kind::Counter, 0,
     "the last message identifier handed out (read only)"},
};

// Matches the whole registry name or the whole alias, ignoring case: "LOG-FILE" finds "Log-File",
// while "inbox" alone finds nothing. An unknown name gives null. The pointer leads into the
// constant table, so the caller does not own it.
const Setting* Find(const std::string& name) {
    auto equal = [](std::string_view a, std::string_view b) {
        // The four-iterator form of std::equal compares the lengths too; with three iterators a
        // shorter b would be read past its end. The lambda takes unsigned char because
        // std::tolower is undefined for negative values other than EOF.
        return std::equal(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
    };
    for (const Setting& setting : kSettings) {
        if (equal(name, setting.name) || equal(name, setting.alias)) {
            return &setting;
        }
    }
    return nullptr;
}

std::optional<reg::Key> ComponentKey(bool create) {
    // Asked before the key is opened, so a store that cannot be used ends the program with status
    // 1. Otherwise Get could take it for a key without values and print the defaults as if they
    // were the settings.
    if (const std::string problem = reg::StoreProblem(); !problem.empty()) {
        std::cerr << "revovu: cannot open the registry: " << problem << "\n";
        std::exit(1);
    }
    return create ? reg::Key::Create(reg::Root::LocalMachine, kComponentKey)
                  : reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
}

// Where the values come from: this user's registry, or the daemon's through the daemon.
struct Values {
    std::function<bool(const char* name, std::string& text)> text;
    std::function<bool(const char* name, uint32_t& number)> number;
};

Values RegistryValues() {
    // Both lambdas share the one opened key, which lives as long as either of them. If the key
    // does not exist the optional is empty, both reads answer false, and Current shows the
    // defaults.
    auto key = std::make_shared<std::optional<reg::Key>>(ComponentKey(false));
    return {[key](const char* name, std::string& text) {
                return *key && (*key)->ReadString(name, text);
            },
            [key](const char* name, uint32_t& number) {
                return *key && (*key)->ReadNumber(name, number);
            }};
}

Values DaemonValues(const std::shared_ptr<DaemonClient>& daemon) {
    return {[daemon](const char* name, std::string& text) {
                const std::optional<std::string> value = daemon->Config(name).text;
                text = value.value_or(text);
                return value.has_value();
            },
            [daemon](const char* name, uint32_t& number) {
                const std::optional<uint32_t> value = daemon->Config(name).number;
                // Without a value from the daemon, number keeps what the caller put in. Current
                // depends on this: it fills in the default first and then asks.
                number = value.value_or(number);
                return value.has_value();
            }};
}

// The value a start takes: a missing value (or an interval of 0) gives the default.
json Current(const Values& values, const Setting& setting) {
    if (setting.kind == Kind::Path) {
        std::string text;
        values.text(setting.name, text);
        return json_style::TextOrNull(InternalToHost(text));
    }
    uint32_t number = setting.byDefault;
    // Only an interval treats a stored 0 as missing: an Inbox Interval of 0 is shown as 20. For a
    // flag 0 means off, and for the counter it is a plain number.
    if (values.number(setting.name, number) && setting.kind == Kind::Interval && number == 0) {
        number = setting.byDefault;
    }
    if (setting.kind == Kind::Flag) {
        return number != 0;
    }
    return number;
}

// Null becomes an empty text and a boolean becomes on or off. A string is taken out with get,
// because dump() would put JSON quotes round it.
std::string Shown(const json& value) {
    if (value.is_null()) {
        return {};
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "on" : "off";
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

void Get(const std::string& name, bool asJson) {
    const std::shared_ptr<DaemonClient> daemon = DaemonClient::Find(asJson);
    const Values key = daemon ? DaemonValues(daemon) : RegistryValues();
    if (!name.empty()) {
        const Setting* setting = Find(name);
        // UsageError must not return here, since the code below dereferences setting.
        if (setting == nullptr) {
            UsageError("no setting named \"" + name + "\" (revovu config get lists them)");
        }
        const json value = Current(key, *setting);
        if (asJson) {
            PrintJson(value);
        } else {
            std::cout << Shown(value) << "\n";
        }
        return;
    }
    if (asJson) {
        json all = json::object();
        for (const Setting& setting : kSettings) {
            all[json_style::SnakeCase(setting.name)] = Current(key, setting);
        }
        PrintJson(all);
        return;
    }
    for (const Setting& setting : kSettings) {
        // Pads the label to 22 columns: "Log-File:" has 9 characters, so 13 spaces follow before
        // the value.
        const std::string label = std::string(setting.name) + ":";
        std::cout << label << std::string(22 - label.size(), ' ') << Shown(Current(key, setting))
                  << "\n";
    }
}

// Gives the 1 or 0 to store, and no value for any other word, so that Set can tell a rejected word
// from off. The comparison is exact: "on" is taken, "ON" is not.
std::optional<uint32_t> ParseFlag(const std::string& text) {
    for (const char* on : {"1", "on", "yes", "true"}) {
        if (text == on) {
            return 1;
        }
    }
    for (const char* off : {"0", "off", "no", "false"}) {
        if (text == off) {
            return 0;
        }
    }
    return std::nullopt;
}

// Seconds, or minutes with "m" as the General page's unit.
std::optional<uint32_t> ParseInterval(std::string text) {
    uint32_t unit = 1;
    // The suffix is cut off before the number is parsed: "2m" leaves "2" with a unit of 60 and
    // gives 120, while "90s" and "90" both give 90.
    if (text.ends_with('m')) {
        unit = 60, text.pop_back();
    } else if (text.ends_with('s')) {
        text.pop_back();
    }
    uint32_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // The whole text must be a number: "5x" stops from_chars before the end, and "m" alone leaves
    // nothing to parse. The limit applies to the count before the unit, so the largest result is
    // 1000000 * 60 = 60000000, which fits into uint32_t.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || count < 1 ||
        count > kMostIntervalUnits) {
        return std::nullopt;
    }
    return count * unit;
}

void Set(const std::string& name, const std::string& value) {
    const Setting* setting = Find(name);
    if (setting == nullptr) {
        UsageError("no setting named \"" + name + "\" (revovu config get lists them)");
    }
    // Create instead of Open, so that the first set also works where the component's key does not
    // exist yet.
    const auto key = ComponentKey(true);
    // Stays false both when the key could not be made and when the write failed, so one message
    // after the switch covers the two cases.
    bool written = false;
    switch (setting->kind) {
        case Kind::Flag: {
            const auto flag = ParseFlag(value);
            if (!flag) {
                UsageError(std::string(setting->name) + ": on or off");
            }
            written = key && key->WriteNumber(setting->name, *flag);
            break;
        }
        case Kind::Interval: {
            const auto seconds = ParseInterval(value);
            if (!seconds) {
                UsageError(std::string(setting->name) +
                           ": 1 to 1000000 seconds, or minutes with \"m\" (2m)");
            }
            written = key && key->WriteNumber(setting->name, *seconds);
            break;
        }
        case Kind::Path: {
            // The length is checked after the conversion, because the limit concerns the text as
            // it is stored. An empty path passes both checks and is written as an empty value,
            // which stands for no log. The lambda takes unsigned char so that bytes from 0x80 up
            // do not compare as negative and count as control characters.
            const std::string path = InternalText(value);
            if (path.size() > kMostPathCharacters ||
                std::any_of(path.begin(), path.end(),
                            [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
                UsageError(std::string(setting->name) +
                           ": a file name of at most 1023 characters without control characters");
            }
            written = key && key->WriteString(setting->name, path);
            break;
        }
        case Kind::Counter:
            UsageError(std::string(setting->name) + " is kept by the outbox");
    }
    if (!written) {
        const std::string problem = reg::WriteProblem();
        std::cerr << "revovu: the registry did not take " << setting->name
                  << (problem.empty() ? "" : ": " + problem) << "\n";
        ExitWith(1);
    }
}

// The settings sheet on a component of this process, as a host opens it.
void OpenSheet() {
    if (!DisplayOrHint("config",
                       "without one, \"revovu config get|set\", \"revovu port ...\" and "
                       "\"revovu service ...\" change the same settings")) {
        return;
    }
    // The session has to exist before the dialog call and stay alive until it returns; it ends
    // with this function.
    HostSession session({}, DialogsOn::Desktop);
    int32_t changes = 0;
    const int32_t status = PVLibraryConfigDlg(0, 1, "", &changes);
    if (status != REVOVU_OK) {
        std::cerr << "revovu: the settings sheet did not open (status " << status << ")\n";
        ExitWith(1);
    }
}

void Setup(CLI::App& app) {
    auto* config = app.add_subcommand(
        "config",
        "Show or change the component's settings (read at every start); without a subcommand, "
        "open the settings sheet");
    // Zero is allowed so that a bare "config" gets as far as the callback below.
    config->require_subcommand(0, 1);
    config->footer(
        "Settings: \"Inbox Active\" (inbox-active), \"Outbox Active\" (outbox-active), \"Inbox "
        "Interval\" (inbox-interval), \"Inbox Replace CR LF\" (replace-crlf), \"Inbox Join "
        "Parts\" (inbox-join-parts), \"Join Timeout\" (join-timeout), \"Log-File\" "
        "(log-file), \"Parallel Ports\" (parallel-ports), \"Tray Icon\" (tray-icon); \"Outbox "
        "Index\" can only be read.");
    // CLI11 runs this callback for "config get" and "config set" as well, so the sheet may open
    // only when no subcommand was parsed.
    config->callback([config] {
        if (config->get_subcommands().empty()) {
            OpenSheet();
        }
    });

    // Static because CLI11 keeps references to these variables and fills them while parsing, after
    // Setup has returned. The same holds for setName and setValue.
    static std::string getName;
    static bool getJson = false;
    auto* get = config->add_subcommand("get", "Print every setting, or one");
    get->add_option("name", getName, "Setting, by its registry name or its short name");
    get->add_flag("--json", getJson, "Print JSON");
    get->callback([] { Get(getName, getJson); });

    static std::string setName, setValue;
    auto* set = config->add_subcommand("set", "Change one setting");
    set->add_option("name", setName, "Setting, by its registry name or its short name")->required();
    set->add_option("value", setValue, "on/off, seconds (or 2m), or a file name")->required();
    set->callback([] { Set(setName, setValue); });
}

// Constructing this object at program start hands over the name and Setup; nothing in this file
// calls Setup itself.
CommandRegistration registration("config", Setup);

}  // namespace
}  // namespace revovu::cli
