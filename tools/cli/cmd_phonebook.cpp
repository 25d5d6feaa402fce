// revovu phonebook: the phonebook and the character set of the device on one configured port,
// through the library's PVI functions, with the component started for the command.
#include <unistd.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "host_session.h"
#include "json_style.h"
#include "platform/name_list.h"
#include "revovu/revovu.h"

namespace revovu::cli {
namespace {

using json_style::json;
using json_style::PrintJson;

// Size of the first try for every text fetched from the library. A longer text costs a second call
// but is not cut off.
constexpr int32_t kFirstBuffer = 256;

// The options all subcommands share; Setup keeps a single instance and WithComponent reads the
// port from it.
struct PhonebookOptions {
    std::string port;
    bool asJson = false;
};

struct Entry {
    int32_t index = 0;
    std::string number;
    std::string text;
};

// A text copied out by the copy rule: a second call with the size the first one asked for.
std::optional<std::string> CopiedText(const std::function<int32_t(char*, int32_t*)>& get) {
    std::string buffer(kFirstBuffer, '\0');
    // Goes in as the room available and comes back as the size of the text, its closing null
    // included.
    int32_t size = kFirstBuffer;
    int32_t status = get(buffer.data(), &size);
    // A second call is worth making only if the library asks for more than it had. There is one
    // retry: should the text have grown again in between, the result is nullopt.
    if (status == REVOVU_BUFFER_TOO_SMALL && size > kFirstBuffer) {
        buffer.assign(static_cast<size_t>(size), '\0');
        status = get(buffer.data(), &size);
    }
    // A size below 1 would make size - 1 negative, and the cast would turn that into an enormous
    // length.
    if (status != REVOVU_OK || size < 1) {
        return std::nullopt;
    }
    // Cuts off the closing null and the unused rest: "SM" comes back with size 3 and leaves a
    // string of 2.
    buffer.resize(static_cast<size_t>(size - 1));
    return buffer;
}

// Reads one place. An empty optional stands for every way of not getting an entry, so callers
// cannot tell a free place from a device that failed.
std::optional<Entry> ReadEntry(const std::string& port, int32_t index) {
    std::string number(kFirstBuffer, '\0'), text(kFirstBuffer, '\0');
    int32_t numberSize = kFirstBuffer, textSize = kFirstBuffer;
    int32_t status =
        PVIPBReadEntry(port.c_str(), index, number.data(), text.data(), &numberSize, &textSize);
    // A buffer too small also gives -1, with the sizes needed.
    if (status != REVOVU_OK && (numberSize > kFirstBuffer || textSize > kFirstBuffer)) {
        // One size may have grown while the other did not, so each buffer follows its own: 20 and
        // 300 give buffers of 20 and 300 bytes. The lower limit of 1 keeps a zero or negative size
        // from becoming a huge length in the cast.
        number.assign(static_cast<size_t>(std::max(numberSize, 1)), '\0');
        text.assign(static_cast<size_t>(std::max(textSize, 1)), '\0');
        status =
            PVIPBReadEntry(port.c_str(), index, number.data(), text.data(), &numberSize, &textSize);
    }
    if (status != REVOVU_OK) {
        return std::nullopt;
    }
    // The sizes count the closing null, so a number of 4 characters arrives as 5 and an empty name
    // as 1.
    number.resize(static_cast<size_t>(numberSize - 1));
    text.resize(static_cast<size_t>(textSize - 1));
    return Entry{index, number, text};
}

json EntryJson(const Entry& entry) {
    return {{"index", entry.index}, {"number", entry.number}, {"text", entry.text}};
}

void PrintEntry(const Entry& entry) {
    std::cout << entry.index << "\t" << entry.number << "\t" << entry.text << "\n";
}

// A failed operation of the device: one line, exit status 1.
void Failed(const std::string& what) {
    // Returns to its caller, so whoever must not go on writes "return Failed(...)".
    std::cerr << "revovu: " << what << "\n";
    ExitWith(1);
}

// Asks for the range of places and reads them one by one. A place that gives no entry is passed
// over without a word, since gaps are normal in a phonebook. Readable lines appear as they are
// read, while JSON is gathered and printed once as a single array.
void List(const PhonebookOptions& o) {
    int32_t first = 0, last = 0, numberLength = 0, textLength = 0;
    if (PVIPBGetProperties(o.port.c_str(), &first, &last, &numberLength, &textLength) !=
        REVOVU_OK) {
        return Failed("the device did not say which places its phonebook has");
    }
    // Progress goes to stderr and only when that is a terminal, so neither a redirected list nor a
    // log file gets it mixed in.
    const bool showProgress = isatty(STDERR_FILENO);
    json entries = json::array();
    for (int32_t index = first; index <= last; ++index) {
        // Shown at every 25th place counted from the first: a store that begins at 1 reports at 1,
        // 26 and 51. The carriage return writes each report over the last.
        if (showProgress && (index - first) % 25 == 0) {
            std::cerr << "\rreading " << index << " of " << first << "-" << last << std::flush;
        }
        if (const auto entry = ReadEntry(o.port, index); entry && o.asJson) {
            entries.push_back(EntryJson(*entry));
        } else if (entry) {
            PrintEntry(*entry);
        }
    }
    if (showProgress) {
        // Blanks wipe the last report, and the second carriage return puts the cursor back at the
        // start of the line for what follows.
        std::cerr << "\r" << std::string(40, ' ') << "\r";
    }
    // The value began as an array, so a store without entries still prints an array and not null.
    if (o.asJson) {
        PrintJson(entries);
    }
}

void Read(const PhonebookOptions& o, int32_t index) {
    const auto entry = ReadEntry(o.port, index);
    if (!entry) {
        return Failed("no entry at " + std::to_string(index));
    }
    if (o.asJson) {
        PrintJson(EntryJson(*entry));
    } else {
        PrintEntry(*entry);
    }
}

// Takes the list already fetched, so the caller decides which library function it comes from; an
// empty optional means that fetching failed.
void PrintList(const PhonebookOptions& o, const std::optional<std::string>& list,
               const std::string& what) {
    if (!list) {
        return Failed("the device did not list its " + what);
    }
    const std::vector<std::string> names = SplitNameList(*list);
    if (o.asJson) {
        PrintJson(names);
        return;
    }
    for (const std::string& name : names) {
        std::cout << name << "\n";
    }
}

// Shows the current choice, or makes a new one.
void Choice(const PhonebookOptions& o, const std::string& chosen,
            int32_t (*get)(const char*, char*, int32_t*), int32_t (*set)(const char*, const char*),
            const std::string& what) {
    // An empty name means that none was given, which makes the call a question. A successful
    // change prints nothing, even with --json.
    if (!chosen.empty()) {
        if (set(o.port.c_str(), chosen.c_str()) != REVOVU_OK) {
            Failed("the device did not take the " + what + " " + chosen);
        }
        return;
    }
    // Binds the port, so that the three-argument library function fits the two arguments
    // CopiedText calls with.
    const auto current =
        CopiedText([&](char* buffer, int32_t* size) { return get(o.port.c_str(), buffer, size); });
    if (!current) {
        return Failed("the device did not name its " + what);
    }
    if (o.asJson) {
        PrintJson(*current);
    } else {
        std::cout << *current << "\n";
    }
}

// The component holds the configured ports only; a name it does not hold would make every
// function answer 0 without doing anything.
bool IsPortOfTheComponent(const std::string& port) {
    // Needs the component running, since the names come from it. A list that cannot be fetched
    // counts as not holding the port, and names must match exactly.
    const auto names = CopiedText([](char* buffer, int32_t* size) {
        int32_t count = 0;
        return PVIDeviceGetPorts(buffer, size, &count);
    });
    if (!names) {
        return false;
    }
    for (const std::string& name : SplitNameList(*names)) {
        if (name == port) {
            return true;
        }
    }
    return false;
}

// Runs one subcommand with the component started.
void WithComponent(const PhonebookOptions& o, const std::function<void()>& body) {
    // Comes first because the port check already asks the component, and lives to the end of the
    // function, so the component stays up while body runs.
    HostSession session({});
    if (!IsPortOfTheComponent(o.port)) {
        std::cerr << "revovu: " << o.port << " is not a configured port (revovu port list)\n";
        ExitWith(1);
        return;
    }
    body();
}

void Setup(CLI::App& app) {
    // Static because the callbacks use it after Setup has returned; their lambdas capture nothing
    // and reach it directly.
    static PhonebookOptions options;
    auto* phonebook = app.add_subcommand(
        "phonebook", "The phonebook and character set of the device on a configured port");
    phonebook->add_option("--port", options.port, "A configured port")->required();
    phonebook->add_flag("--json", options.asJson, "Print JSON");
    phonebook->require_subcommand(1);
    phonebook->fallthrough();  // --port and --json also after the subcommand
    // Wraps a subcommand's work in a callback that starts the component first. Every subcommand
    // must go through it, or its library calls would run without a started component and without
    // the port check.
    auto run = [](std::function<void()> body) {
        return [body = std::move(body)] { WithComponent(options, body); };
    };

    phonebook->add_subcommand("list", "Every entry of the current store")->callback(run([] {
        List(options);
    }));

    static int32_t readIndex = 0;
    auto* read = phonebook->add_subcommand("read", "The entry at one place");
    read->add_option("index", readIndex, "Place in the store")->required();
    read->callback(run([] { Read(options, readIndex); }));

    static std::string number, text;
    // -1 stands for "no place named" and is handed to the library as it is.
    static int32_t writeIndex = -1;
    auto* write = phonebook->add_subcommand("write",
                                            "Write an entry (the first free place "
                                            "unless --index names one)");
    write->add_option("number", number, "Number")->required();
    write->add_option("text", text, "Name")->required();
    write->add_option("--index", writeIndex, "Place in the store");
    write->callback(run([] {
        // The library takes the place through a pointer and may write to it, so it gets a copy and
        // the parsed option stays as it was.
        int32_t index = writeIndex;
        if (PVIPBWriteEntry(options.port.c_str(), number.c_str(), text.c_str(), &index) !=
            REVOVU_OK) {
            Failed("the device did not take the entry");
        }
    }));

    static int32_t deleteIndex = 0;
    auto* remove = phonebook->add_subcommand("delete", "Delete the entry at one place");
    remove->add_option("index", deleteIndex, "Place in the store")->required();
    remove->callback(run([] {
        if (PVIPBDeleteEntry(options.port.c_str(), deleteIndex) != REVOVU_OK) {
            Failed("the device did not delete the entry at " + std::to_string(deleteIndex));
        }
    }));

    phonebook->add_subcommand("storages", "The phonebook stores of the device")->callback(run([] {
        // The fetch sits inside the callback and so runs only once the component is up. The count
        // is not needed, because PrintList splits the names itself.
        PrintList(options, CopiedText([](char* buffer, int32_t* size) {
                      int32_t count = 0;
                      return PVIPBGetAllMemoryStorages(options.port.c_str(), buffer, size, &count);
                  }),
                  "phonebook stores");
    }));

    // Stays empty when no name is given, which Choice takes as the request to show the current
    // store.
    static std::string storage;
    auto* storageCommand =
        phonebook->add_subcommand("storage", "Show the current store, or choose one (SM, ME, ...)");
    storageCommand->add_option("name", storage, "Store to use");
    storageCommand->callback(run([] {
        Choice(options, storage, PVIPBGetCurrentMemoryStorage, PVIPBSetCurrentMemoryStorage,
               "phonebook store");
    }));

    phonebook->add_subcommand("charsets", "The character sets of the device")->callback(run([] {
        PrintList(options, CopiedText([](char* buffer, int32_t* size) {
                      int32_t count = 0;
                      return PVIDeviceGetAllCharSets(options.port.c_str(), buffer, size, &count);
                  }),
                  "character sets");
    }));

    static std::string charset;
    auto* charsetCommand = phonebook->add_subcommand(
        "charset", "Show the device's character set, or choose one (GSM, HEX, ...)");
    charsetCommand->add_option("name", charset, "Character set to use");
    // Same path as the storage subcommand; only the pair of library functions and the wording
    // differ.
    charsetCommand->callback(run([] {
        Choice(options, charset, PVIDeviceGetCurrentCharSet, PVIDeviceSetCurrentCharSet,
               "character set");
    }));
}

CommandRegistration registration("phonebook", Setup);

}  // namespace
}  // namespace revovu::cli
