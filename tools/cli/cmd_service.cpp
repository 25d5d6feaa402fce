// revovu service: the service profiles, written to the registry the way the service sheet
// writes them (same fields, same limits, same refusals).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "daemon_client.h"
#include "device/at_parse.h"
#include "device/port.h"
#include "json_style.h"
#include "platform/host_text.h"
#include "platform/name_list.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/utf8.h"
#include "services/service_alphabet.h"
#include "services/service_key.h"
#include "services/service_list.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;
using json_style::TextOrNull;

// String-table entries the settings pages show.
constexpr unsigned kNameColumn = 2, kPortColumn = 3, kSplittingColumn = 4, kSmscColumn = 9;
constexpr unsigned kYesText = 5, kNoText = 6, kOptimizedText = 7, kNbsText = 236;
constexpr unsigned kNameMissingText = 116;  // "You must enter a name for the service."
constexpr unsigned kNameExistsText = 118;   // "The service name already exists."
constexpr unsigned kNoPortText = 147;       // "There is no port specified."

constexpr size_t kNameLimit = 256;
constexpr int kMostResendAttempts = 20;

// The string table holds internal text, so this suits single strings bound for the terminal. Table
// rows take LoadString directly, because PrintTable converts each finished line itself.
std::string Shown(unsigned textId) {
    return InternalToHost(LoadString(textId));
}

// A refusal that is not bad usage: one line on stderr, exit status 1.
[[noreturn]] void Refuse(const std::string& hostText) {
    std::cerr << "revovu: " << hostText << "\n";
    // std::exit does not unwind the stack, so locals of the callers are not destroyed. Nothing
    // that must still be written may wait in a destructor there.
    std::exit(1);
}

// Empty text passes, so --prefix "" is accepted and empties the field.
bool IsDigits(std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Drops whatever is not an ASCII digit, wherever it stands: "+44 (0)" becomes "440".
std::string DigitsOf(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return digits;
}

// How a text field of the sheet takes what is typed. A number is kept as typed, once it is one
// the library would send (its separators are dropped when a message is queued).
enum class Entry { AnyText, DigitsKept, DigitsOnly, Number };

// One row drives the option, its checks and the place the value is stored. The limit is measured
// on the converted text before any characters are dropped, so "+44" counts as 3 although 44 is
// stored.
struct TextField {
    const char* flag;
    const char* help;
    size_t limit;
    std::string CService::*member;
    Entry entry;
};

// A row's position is also its index in ProfileOptions::texts and textOptions, whose sizes follow
// from this table. A new row needs no other change there.
constexpr TextField kTextFields[] = {
    {"--port", "Port the messages go through (a device path such as /dev/ttyUSB0, or a name)", 100,
     &CService::port, Entry::AnyText},
    {"--smsc", "Service-centre number handed to the device with every message", 100,
     &CService::smsc, Entry::Number},
    {"--country-code", "Country code; only its digits are kept (+44 stores 44)", 100,
     &CService::countryCode, Entry::DigitsKept},
    {"--prefix", "Network prefix, digits only", 100, &CService::prefix, Entry::DigitsOnly},
    {"--add-before", "Text put in front of every part of a message", 160,
     &CService::addBeforeMessage, Entry::AnyText},
};

// In flags, CLI11 reads the name behind '!' as the negative form: giving it counts as giving the
// option, with the value false.
struct FlagField {
    const char* flags;
    const char* help;
    bool CService::*member;
};

constexpr FlagField kFlagFields[] = {
    {"--splitting,!--no-splitting", "Split a text longer than one message (else it is refused)",
     &CService::splitting},
    {"--optimize,!--no-optimize", "Cut the parts at white space (used with splitting)",
     &CService::optimizeSplitting},
    {"--enumerate,!--no-enumerate", "Begin every part with \"n/m \" (used with splitting)",
     &CService::enumerateSplitting},
    {"--nbs,!--no-nbs", "Cut into narrow-band socket text messages (used with splitting)",
     &CService::nbsSplitting},
    {"--notifications-only,!--always-add-before",
     "Put the add-before text only before messages that ask for a delivery notification",
     &CService::useNotificationString},
    {"--concatenate,!--no-concatenate",
     "Send a long text as parts the receiving phone joins into one message (used with "
     "splitting; not with --enumerate or --nbs)",
     &CService::concatenate},
    {"--status-report,!--no-status-report",
     "Ask for a delivery report of every part of every message (send option 16)",
     &CService::statusReport},
};

// Finds the row that belongs to a profile member, so that code asking about one switch does not
// depend on the order of the table.
constexpr size_t FlagIndex(bool CService::*member) {
    for (size_t i = 0; i < std::size(kFlagFields); ++i) {
        if (kFlagFields[i].member == member) {
            return i;
        }
    }
    // One past the last row. Given and SwitchedOn index with the result unchecked, so they may be
    // asked only about members that have a row in kFlagFields.
    return std::size(kFlagFields);
}

// The options of the service sheet's fields, for add and edit; only the given ones change
// the profile.
struct ProfileOptions {
    // CLI11 keeps references to these values and fills them during parsing, so the object must
    // stay at one address until the command has run. Setup makes its two instances static for that
    // reason.
    std::array<std::string, std::size(kTextFields)> texts;
    // Not owned: the CLI::App owns its options. The pointers are null until AddTo has run, and
    // ApplyTo, Given and SwitchedOn follow them without a check.
    std::array<CLI::Option*, std::size(kTextFields)> textOptions{};
    std::array<bool, std::size(kFlagFields)> flags{};
    std::array<CLI::Option*, std::size(kFlagFields)> flagOptions{};
    int resendAttempts = 0;
    CLI::Option* resendOption = nullptr;
    // Wider than the profile's field. The range check in AddTo holds it to 0 to 2147483647, so the
    // cast to int32_t in ApplyTo loses nothing. Bits are added up: 2 and 16 together are given as
    // 18.
    int64_t defaultOptions = 0;
    CLI::Option* defaultOptionsOption = nullptr;
    std::string alphabet;
    CLI::Option* alphabetOption = nullptr;

    // Must run once per object before parsing. The checks attached here act while the command line
    // is parsed, so a value out of range is turned down before the command's callback starts.
    void AddTo(CLI::App* command) {
        for (size_t i = 0; i < std::size(kTextFields); ++i) {
            textOptions[i] =
                command->add_option(kTextFields[i].flag, texts[i], kTextFields[i].help);
        }
        for (size_t i = 0; i < std::size(kFlagFields); ++i) {
            // Binds to a real bool in the std::array; a std::vector<bool> could not hand out such
            // a reference.
            flagOptions[i] = command->add_flag(kFlagFields[i].flags, flags[i], kFlagFields[i].help);
        }
        resendOption = command->add_option("--resend", resendAttempts,
                                           "Further tries after a failed send of a part (0 to 20)");
        resendOption->check(CLI::Range(0, kMostResendAttempts));
        defaultOptionsOption = command->add_option(
            "--default-options", defaultOptions,
            "Option bits for a message sent without options (2 delivery notification, 4 flash, "
            "8 hexadecimal data, 16 delivery report)");
        defaultOptionsOption->check(
            CLI::Range(int64_t{0}, int64_t{std::numeric_limits<int32_t>::max()}));
        alphabetOption = command->add_option(
            "--alphabet", alphabet,
            "How the text travels: default (the fixed 7-bit table; other characters become "
            "blanks), extended (7-bit with the extension table: [ ] { } ~ ^ \\ | and the euro "
            "sign take two), auto (as extended, UCS2 for a text that needs other characters)");
        alphabetOption->check(CLI::IsMember(AlphabetNames()));
    }

    // What decides is whether an option was given, not its value: --no-splitting stores false,
    // while leaving out both forms keeps what the profile had. The callers pass their own copy and
    // write it later, so a refusal halfway through leaves the registry as it was.
    void ApplyTo(CService& profile) const {
        for (size_t i = 0; i < std::size(kTextFields); ++i) {
            if (textOptions[i]->count() > 0) {
                profile.*kTextFields[i].member = Entered(kTextFields[i], texts[i]);
            }
        }
        for (size_t i = 0; i < std::size(kFlagFields); ++i) {
            if (flagOptions[i]->count() > 0) {
                profile.*kFlagFields[i].member = flags[i];
            }
        }
        if (resendOption->count() > 0) {
            profile.resendAttempts = resendAttempts;
        }
        if (defaultOptionsOption->count() > 0) {
            profile.defaultOptions = static_cast<int32_t>(defaultOptions);
        }
        if (alphabetOption->count() > 0) {
            // AddTo lets only the names from AlphabetNames() through; should one have no value
            // here, the profile keeps its alphabet.
            profile.alphabet = AlphabetOfName(alphabet).value_or(profile.alphabet);
        }
    }

    bool Given(bool CService::*member) const { return flagOptions[FlagIndex(member)]->count() > 0; }
    // Given and switched on.
    bool SwitchedOn(bool CService::*member) const {
        // Tells --enumerate from --no-enumerate: both count as given, but only the first leaves
        // true in flags.
        return Given(member) && flags[FlagIndex(member)];
    }

    // The receiving phone numbers concatenated parts itself: a "k/n " in front or a socket
    // header would only garble the joined text, so the outbox ignores them; asked for together,
    // they are refused.
    void RefuseConcatenationWithNumbering(const CService& profile) const {
        // Only a command that names one of the three switches is judged, so a stored profile that
        // already combines them can still have, say, its port changed.
        const bool touched = Given(&CService::concatenate) ||
                             Given(&CService::enumerateSplitting) || Given(&CService::nbsSplitting);
        // Looks at the merged profile, so it must follow ApplyTo. Editing a profile stored with
        // concatenate on and giving just --enumerate is refused; adding --no-concatenate lets it
        // pass.
        if (touched && profile.concatenate &&
            (profile.enumerateSplitting || profile.nbsSplitting)) {
            UsageError(
                "--concatenate cannot go with --enumerate or --nbs (the receiving phone puts "
                "concatenated parts in order itself); give --no-concatenate to number the parts");
        }
    }

    // Turns one typed value into what is stored, or ends in a usage error. The conversion comes
    // first because the limit and the character checks apply to internal text. For --country-code,
    // "+44" passes the limit of 100 and comes back as "44"; the other kinds come back unchanged.
    static std::string Entered(const TextField& field, const std::string& hostText) {
        const std::string text = InternalText(hostText);
        if (text.size() > field.limit) {
            UsageError(std::string(field.flag) + ": at most " + std::to_string(field.limit) +
                       " characters");
        }
        if (field.entry == Entry::DigitsOnly && !IsDigits(text)) {
            UsageError(std::string(field.flag) + ": digits only");
        }
        if (field.entry == Entry::Number && !at::TypedNumber(text, true)) {
            UsageError(std::string(field.flag) +
                       ": not a number (digits, '*', '#', a '+' in front; blanks, '-', '.', '(' "
                       "and ')' may separate them)");
        }
        return field.entry == Entry::DigitsKept ? DigitsOf(text) : text;
    }
};

// The sheet's name checks, and the ones that keep a name from reaching another registry key or
// splitting the "Services" list.
std::string CheckedName(const std::string& hostName) {
    const std::string name = InternalText(hostName);
    if (name.empty()) {
        UsageError(Shown(kNameMissingText));
    }
    if (name.size() > kNameLimit) {
        UsageError("a service name has at most " + std::to_string(kNameLimit) + " characters");
    }
    if (!IsStorableServiceName(name)) {
        UsageError("a service name cannot hold '\\' or '|'");
    }
    // Callers get the internal form, which is what the list stores and compares, rather than the
    // text as typed.
    return name;
}

// The store is tested before loading because LoadAll answers false for a list that was never
// written. Without the test, a registry that cannot be opened would pass for one without services.
CServiceList LoadedServices() {
    if (const std::string problem = reg::StoreProblem(); !problem.empty()) {
        Refuse("cannot open the registry: " + problem);
    }
    CServiceList list;
    list.LoadAll();  // false only when no profile was ever written: an empty list
    return list;
}

[[noreturn]] void RefuseUnknown(const std::string& name) {
    Refuse("no service named \"" + InternalToHost(name) + "\"");
}

// Hands out a copy, so Edit can change it freely while the list still holds the old profile for
// its name checks.
CService FoundOrRefused(const CServiceList& list, const std::string& name) {
    CService profile;
    if (!list.Find(name, profile)) {
        RefuseUnknown(name);
    }
    return profile;
}

// For use right after a write that returned false. The colon and the reason are added only when
// WriteProblem has something to tell.
[[noreturn]] void RefuseStoreFailure() {
    const std::string problem = reg::WriteProblem();
    Refuse("the registry did not take the service" + (problem.empty() ? "" : ": " + problem));
}

// The port the sheet selects first: the first of the component's configured ports.
std::string FirstConfiguredPort() {
    const std::vector<std::string> names = CPort::ConfiguredPortNames();
    // Empty when no port is configured; Add then refuses unless --port supplies one.
    return names.empty() ? std::string() : names.front();
}

// A port that no "Ports" entry names has no device behind it: the outbox sends such a
// service's messages through the last configured port instead.
void WarnUnlessConfigured(const std::string& port) {
    const std::vector<std::string> names = CPort::ConfiguredPortNames();
    // The comparison is exact, so a name that differs only in case counts as not configured. The
    // warning goes to stderr and does not stop the command or change its exit status.
    if (std::find(names.begin(), names.end(), port) == names.end()) {
        std::cerr << "revovu: warning: the port " << InternalToHost(port)
                  << " is not configured (revovu port list); until it is added (revovu port add "
                  << InternalToHost(port)
                  << "), the service's messages go out through the last configured port\n";
    }
}

// The Splitting column of the Services page.
unsigned SplittingTextId(const CService& profile) {
    // The order of the tests matters. With splitting off the other switches have no effect, so the
    // answer is "no" even if nbsSplitting is set; with it on, narrow-band sockets take precedence
    // over optimized cutting.
    if (!profile.splitting) {
        return kNoText;
    }
    if (profile.nbsSplitting) {
        return kNbsText;
    }
    return profile.optimizeSplitting ? kOptimizedText : kYesText;
}

// Texts go in as internal text, without the conversion to the host's encoding that the plain
// output uses. Whether the profile is the default is passed in, since that is known to the list
// and not to the profile.
json ProfileJson(const CService& p, bool isDefault) {
    return {{"name", p.name},
            {"port", TextOrNull(p.port)},
            {"smsc", TextOrNull(p.smsc)},
            {"country_code", TextOrNull(p.countryCode)},
            {"prefix", TextOrNull(p.prefix)},
            {"splitting", p.splitting},
            {"optimize_splitting", p.optimizeSplitting},
            {"enumerate_splitting", p.enumerateSplitting},
            {"nbs_splitting", p.nbsSplitting},
            {"resend_attempts", p.resendAttempts},
            {"add_before_message", TextOrNull(p.addBeforeMessage)},
            {"use_notification_string", p.useNotificationString},
            {"status_report", p.statusReport},
            {"default_options", p.defaultOptions},
            {"alphabet", AlphabetName(p.alphabet)},
            {"concatenate", p.concatenate},
            {"properties", p.PropertiesText()},
            {"default", isDefault}};
}

// Rows of internal text, padded by characters, not bytes, so the columns line up.
void PrintTable(const std::vector<std::array<std::string, 4>>& rows) {
    // The first pass finds the widest cell of each column, headings included. The second pass
    // relies on it: no cell can exceed its column's width, so the subtraction for the padding
    // cannot wrap around.
    std::array<size_t, 4> widths{};
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], CountCharacters(row[c]));
        }
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                // Two blanks always separate the columns: in a column 6 wide, a cell of 4
                // characters is followed by 4 blanks.
                line += std::string(widths[c] - CountCharacters(row[c]) + 2, ' ');
            }
        }
        // Cuts the blanks that empty cells at the end leave behind. For a line of blanks only,
        // find_last_not_of gives npos, and npos + 1 is 0, so an empty line is printed.
        std::cout << InternalToHost(line.substr(0, line.find_last_not_of(' ') + 1)) << "\n";
    }
}

// The services the daemon's component holds, with the port and service centre its properties
// name ("SMS|country;prefix|port|SMSC|splitting bits").
void ListThroughDaemon(DaemonClient& daemon, bool asJson) {
    json services = json::array();
    // The fourth heading stays empty because this path has no splitting text to show; PrintTable
    // takes four cells per row and trims the blank one.
    std::vector<std::array<std::string, 4>> rows{
        {LoadString(kNameColumn), LoadString(kPortColumn), LoadString(kSmscColumn), ""}};
    for (const std::string& name : daemon.Names("ServiceGetNames")) {
        // The added '|' closes the last field. Counting from 0, "SMS|44;0|/dev/ttyUSB0|123|1" has
        // the port in props[2] and the service centre in props[3].
        const std::vector<std::string> props = SplitNameList(daemon.ServiceProps(name) + "|");
        // Properties with too few fields give an empty port or service centre instead of reading
        // past the end.
        const std::string port = props.size() > 2 ? props[2] : "";
        const std::string smsc = props.size() > 3 ? props[3] : "";
        services.push_back(
            {{"name", name}, {"port", TextOrNull(port)}, {"smsc", TextOrNull(smsc)}});
        rows.push_back({name, port, smsc, ""});  // bus text is UTF-8, as internal text is
    }
    if (asJson) {
        // Fewer keys than the registry path prints: neither "default" nor the other profile
        // settings appear here.
        PrintJson({{"services", services}});
        return;
    }
    PrintTable(rows);
}

void List(bool asJson) {
    // A daemon that is found answers from the services its component holds; only without one is
    // the registry read. The other subcommands here go to the registry directly.
    if (std::unique_ptr<DaemonClient> daemon = DaemonClient::Find(asJson)) {
        ListThroughDaemon(*daemon, asJson);
        return;
    }
    const CServiceList list = LoadedServices();
    const std::vector<CService> profiles = list.profiles();
    if (asJson) {
        json services = json::array();
        for (const CService& p : profiles) {
            services.push_back(ProfileJson(p, p.name == list.defaultName()));
        }
        PrintJson({{"default", TextOrNull(list.defaultName())}, {"services", services}});
        return;
    }
    std::vector<std::array<std::string, 4>> rows{{LoadString(kNameColumn), LoadString(kPortColumn),
                                                  LoadString(kSmscColumn),
                                                  LoadString(kSplittingColumn)}};
    for (const CService& p : profiles) {
        rows.push_back({p.name, p.port, p.smsc, LoadString(SplittingTextId(p))});
    }
    PrintTable(rows);
    const std::string& byDefault = list.defaultName();
    std::cout << "default service: " << (byDefault.empty() ? "(none)" : InternalToHost(byDefault))
              << "\n";
}

void Show(const std::string& hostName, bool asJson) {
    const CServiceList list = LoadedServices();
    const std::string name = InternalText(hostName);
    const CService p = FoundOrRefused(list, name);
    if (asJson) {
        PrintJson(ProfileJson(p, name == list.defaultName()));
        return;
    }
    auto yesNo = [](bool on) { return Shown(on ? kYesText : kNoText); };
    const std::pair<const char*, std::string> lines[] = {
        {"Name", InternalToHost(p.name)},
        {"Port", InternalToHost(p.port)},
        {"SMSC", InternalToHost(p.smsc)},
        {"Country code", InternalToHost(p.countryCode)},
        {"Prefix", InternalToHost(p.prefix)},
        {"Resend attempts", std::to_string(p.resendAttempts)},
        {"Splitting", yesNo(p.splitting)},
        {"Optimize splitting", yesNo(p.optimizeSplitting)},
        {"Enumerate", yesNo(p.enumerateSplitting)},
        {"Narrowband sockets", yesNo(p.nbsSplitting)},
        {"Add before message", InternalToHost(p.addBeforeMessage)},
        {"Notifications only", yesNo(p.useNotificationString)},
        {"Status report", yesNo(p.statusReport)},
        {"Default options", std::to_string(p.defaultOptions)},
        {"Alphabet", std::string(AlphabetName(p.alphabet))},
        {"Concatenate", yesNo(p.concatenate)},
        {"Properties", InternalToHost(p.PropertiesText())},
        {"Default service", yesNo(name == list.defaultName())},
    };
    for (const auto& [label, value] : lines) {
        // Values start in the same column: "Port" is followed by 16 blanks, the longest labels of
        // 18 characters by 2. A label longer than 20 would make the unsigned subtraction wrap
        // around.
        std::cout << label << ":" << std::string(20 - std::string(label).size(), ' ') << value
                  << "\n";
    }
}

// Defaults come first, the given options are laid over them, the result is checked, and only then
// is anything written. Moving ApplyTo ahead of the defaults would let them overwrite what the user
// asked for.
void Add(const std::string& hostName, const ProfileOptions& options) {
    CServiceList list = LoadedServices();
    CService profile;
    profile.name = CheckedName(hostName);
    profile.port = FirstConfiguredPort();
    // A new profile lets every text travel; the fixed table stays for the profiles before it.
    profile.alphabet = pdu::Alphabet::kAuto;
    // Long texts reach a new profile's receivers as one message, unless the parts are to be
    // numbered instead.
    profile.concatenate = !options.SwitchedOn(&CService::enumerateSplitting) &&
                          !options.SwitchedOn(&CService::nbsSplitting);
    options.ApplyTo(profile);
    options.RefuseConcatenationWithNumbering(profile);
    // Reached with an empty port when none is configured and --port is missing, or when --port ""
    // was given.
    if (profile.port.empty()) {
        Refuse(Shown(kNoPortText));
    }
    // No name is exempt here, because the new profile has no earlier entry of its own.
    if (list.IsNameTaken(profile.name, std::nullopt)) {
        Refuse(Shown(kNameExistsText));
    }
    if (!list.Add(profile)) {
        RefuseStoreFailure();
    }
    // Said only once the service is stored, and only if the alphabet was not chosen on the command
    // line. It goes to stderr, so stdout stays empty.
    if (options.alphabetOption->count() == 0) {
        std::cerr << "revovu: service \"" << hostName
                  << "\" uses alphabet auto: 7-bit with the extension table, UCS2 for a text "
                     "that needs other characters (--alphabet default keeps the fixed table)\n";
    }
    WarnUnlessConfigured(profile.port);
}

// Here name stays the key under which the profile is stored now, while profile.name may already
// hold the new one. The steps below need both, so the two must not be merged.
void Edit(const std::string& hostName, const std::optional<std::string>& hostNewName,
          const ProfileOptions& options) {
    CServiceList list = LoadedServices();
    const std::string name = InternalText(hostName);
    CService profile = FoundOrRefused(list, name);
    // Kept so that the warning at the end appears only if this command changed the port, not on
    // each edit of a service whose port is not configured.
    const std::string portBefore = profile.port;
    if (hostNewName) {
        profile.name = CheckedName(*hostNewName);
    }
    options.ApplyTo(profile);
    options.RefuseConcatenationWithNumbering(profile);
    // The service's present name is exempt; otherwise an edit without --name would collide with
    // the very entry it changes.
    if (list.IsNameTaken(profile.name, name)) {
        Refuse(Shown(kNameExistsText));
    }
    if (!list.Modify(name, profile)) {
        RefuseStoreFailure();
    }
    // The default is set by name, so when the renamed service was the default, the new name has to
    // be set in its place. SetDefault is reached, and can fail, only if both tests before it hold.
    if (profile.name != name && list.defaultName() == name && !list.SetDefault(profile.name)) {
        RefuseStoreFailure();
    }
    if (profile.port != portBefore) {
        WarnUnlessConfigured(profile.port);
    }
}

// An unknown name does not stop the rest: for A, X and B with X unknown, A and B are removed, X is
// reported, and the exit status is 1. A store failure while clearing the default ends the command
// at once.
void Remove(const std::vector<std::string>& hostNames) {
    CServiceList list = LoadedServices();
    for (const std::string& hostName : hostNames) {
        const std::string name = InternalText(hostName);
        if (!list.Delete(name)) {
            std::cerr << "revovu: no service named \"" << hostName << "\"\n";
            ExitWith(1);
            continue;
        }
        // The Services page drops a removed name from its default list; with it the default.
        if (list.defaultName() == name && !list.SetDefault("")) {
            RefuseStoreFailure();
        }
    }
}

// Three uses in one: --clear stores an empty name, a name is stored after a check that the service
// exists, and with neither the present default is printed.
void Default(const std::string& hostName, bool clear) {
    CServiceList list = LoadedServices();
    if (clear || !hostName.empty()) {
        const std::string name = clear ? std::string() : InternalText(hostName);
        if (!clear) {
            // Called only for its refusal; the profile it returns is not needed.
            FoundOrRefused(list, name);
        }
        if (!list.SetDefault(name)) {
            RefuseStoreFailure();
        }
        return;
    }
    // Without a default this prints an empty line.
    std::cout << InternalToHost(list.defaultName()) << "\n";
}

// The variables bound to options are static because parsing and the callbacks happen after Setup
// has returned. That is also why the lambdas can use them without capturing anything.
void Setup(CLI::App& app) {
    auto* service = app.add_subcommand("service", "List, show and edit the service profiles");
    service->require_subcommand(1);

    static bool listJson = false;
    auto* list = service->add_subcommand("list", "List the services and the default service");
    list->add_flag("--json", listJson, "Print one JSON object");
    list->callback([] { List(listJson); });

    static std::string showName;
    static bool showJson = false;
    auto* show = service->add_subcommand("show", "Show every setting of one service");
    show->add_option("name", showName, "Service name")->required();
    show->add_flag("--json", showJson, "Print one JSON object");
    show->callback([] { Show(showName, showJson); });

    static std::string addName;
    static ProfileOptions addOptions;
    auto* add = service->add_subcommand(
        "add", "Add a service (its port is the first configured port unless --port names one)");
    add->add_option("name", addName, "Name of the new service")->required();
    addOptions.AddTo(add);
    add->callback([] { Add(addName, addOptions); });

    static std::string editName, editNewName;
    static CLI::Option* newNameOption = nullptr;
    static ProfileOptions editOptions;
    auto* edit = service->add_subcommand("edit", "Change settings of a service, or rename it");
    edit->add_option("name", editName, "Name of the service")->required();
    newNameOption = edit->add_option("--name", editNewName, "New name for the service");
    editOptions.AddTo(edit);
    edit->callback([] {
        // An absent --name becomes nullopt and keeps the name, while --name "" arrives as an empty
        // string, which CheckedName refuses as missing.
        Edit(editName, newNameOption->count() > 0 ? std::optional(editNewName) : std::nullopt,
             editOptions);
    });

    static std::vector<std::string> removeNames;
    auto* remove = service->add_subcommand("remove", "Remove services");
    remove->add_option("names", removeNames, "Names of the services")->required();
    remove->callback([] { Remove(removeNames); });

    static std::string defaultName;
    static bool clearDefault = false;
    auto* byDefault = service->add_subcommand(
        "default", "Show the default service, or set it (used by messages that name none)");
    auto* nameOption = byDefault->add_option("name", defaultName, "Service to make the default");
    // CLI11 rejects a command line that has both --clear and a name, so Default need not choose
    // between them.
    byDefault->add_flag("--clear", clearDefault, "Leave no default service")->excludes(nameOption);
    byDefault->callback([] { Default(defaultName, clearDefault); });
}

// Its constructor runs during static initialization and hands over the subcommand's name and
// Setup; no other code here calls Setup.
CommandRegistration registration("service", Setup);

}  // namespace
}  // namespace revovu::cli
