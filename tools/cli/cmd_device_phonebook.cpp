// revovu device phonebook: the entries of one phonebook store, read place by place, written
// to a given or the first free place, deleted.
#include <iostream>
#include <string>

#include "cmd_device_session.h"
#include "command.h"
#include "device/at_parse.h"
#include "json_style.h"

namespace revovu::cli {
namespace {

using json_style::json;

// One static instance serves all three subcommands: parsing fills it, then the callback of the
// chosen subcommand reads the fields it needs.
struct PhonebookOptions {
    std::string storage;  // empty: the one the device has chosen
    bool json = false;
    std::string number;
    std::string text;
    int32_t index = -1;  // -1: the first free place
};

// Opens the device with the phonebook chosen and the character set known (HEX texts).
std::unique_ptr<CPort> OpenPhonebook(const DeviceOptions& options,
                                     const PhonebookOptions& phonebook) {
    auto port = OpenDevice(options);
    // A locked or blocked SIM ends the command here, before any phonebook request goes out.
    RequireUnlocked(*port, options);
    port->GetCharacterSet();
    // With no storage named, the && stops before the set call, so the device's own choice stays in
    // force.
    if (!phonebook.storage.empty() && !port->SetPhonebookStorage(phonebook.storage)) {
        throw DeviceFailure("the device has no phonebook " + phonebook.storage);
    }
    return port;
}

void ListEntries(const DeviceOptions& options, const PhonebookOptions& phonebook) {
    auto port = OpenPhonebook(options, phonebook);
    int32_t first = 0, last = 0, numberLength = 0, textLength = 0;
    if (!port->GetPhonebookInfo(&first, &last, &numberLength, &textLength)) {
        throw DeviceFailure("the device did not give the size of its phonebook");
    }
    Progress("Reading places " + std::to_string(first) + " to " + std::to_string(last) +
             " of the phonebook ...");
    json entries = json::array();
    // The counter is wider than the bounds so that the loop ends even when last is 2147483647: the
    // index then steps to 2147483648, which an int32_t could not hold. Both casts stay in range
    // because the index never exceeds last inside the body. When last is below first, nothing is
    // read and the list stays empty.
    for (int64_t index = first; index <= last; ++index) {
        // A place whose read returns false is passed over and the listing goes on, so the printed
        // place numbers can have gaps.
        if (!port->ReadPhonebookEntry(static_cast<int32_t>(index))) {
            continue;
        }
        const PhonebookEntry* entry = port->FindPhonebookEntry(static_cast<int32_t>(index));
        // Plain lines go out as each place is read, while JSON entries are gathered first because
        // the output is one object.
        if (phonebook.json) {
            entries.push_back({{"index", entry->index},
                               {"number", ToHost(entry->number)},
                               {"text", ToHost(entry->text)}});
        } else {
            std::cout << entry->index << "  " << ToHost(entry->number) << "  "
                      << ToHost(entry->text) << "\n";
        }
    }
    if (phonebook.json) {
        json_style::PrintJson(
            {{"storage", json_style::TextOrNull(ToHost(port->GetPhonebookStorage()))},
             {"first", first},
             {"last", last},
             {"number_length", numberLength},
             {"text_length", textLength},
             {"entries", entries}});
    }
}

// Both arguments are checked before the port is opened, so bad usage ends with status 2 without
// touching the device.
void WriteEntry(const DeviceOptions& options, const PhonebookOptions& phonebook) {
    if (!at::TypedNumber(phonebook.number)) {
        throw DeviceFailure(
            "a number holds only digits, * and #, with + in front: " + phonebook.number, 2);
    }
    // Converted first, so that the check below and the write see the same text.
    std::string text = InternalText(phonebook.text);
    if (!at::IsSafeQuotedText(text)) {
        throw DeviceFailure("a phonebook text holds no double quote and no control character", 2);
    }
    auto port = OpenPhonebook(options, phonebook);
    int32_t index = phonebook.index;
    // The value -1 has two meanings here: before the search it says that no place was given, after
    // it that none is free. With --index 5 the search is skipped and place 5 is written; without
    // it, a search that returns 3 makes 3 the place.
    if (index == -1) {
        index = port->FindFreePhonebookIndex();
        if (index == -1) {
            throw DeviceFailure("the phonebook has no free place");
        }
    }
    if (!port->WritePhonebookEntry(phonebook.number, text, index)) {
        throw DeviceFailure("the device did not write place " + std::to_string(index) +
                            " (a number or text too long, or no such place)");
    }
    // Names the place actually used, which the user cannot know beforehand when the search chose
    // it.
    std::cout << "written to place " << index << "\n";
}

// The index is a required, non-negative argument of this subcommand, so the default of -1 does not
// get this far.
void DeleteEntry(const DeviceOptions& options, const PhonebookOptions& phonebook) {
    auto port = OpenPhonebook(options, phonebook);
    if (!port->DeletePhonebookEntry(phonebook.index)) {
        throw DeviceFailure("the device did not delete place " + std::to_string(phonebook.index));
    }
    std::cout << "deleted place " << phonebook.index << "\n";
}

}  // namespace

void AddPhonebookCommands(CLI::App& device, const DeviceOptions& options) {
    // Static because the callbacks run after this function has returned. They hold options by
    // reference, so the caller's object must live until then too.
    static PhonebookOptions phonebook;
    auto* command = device.add_subcommand("phonebook", "The entries of a phonebook store");
    command->require_subcommand(1);
    // Subcommands copy this setting when they are added, so it has to come before them. It lets an
    // option of the parent follow the subcommand, as in "phonebook list --storage SM".
    command->fallthrough();
    command->add_option("--storage", phonebook.storage,
                        "The store, such as SM (SIM) or ME (phone); default: the device's choice");

    auto* list = command->add_subcommand("list", "Every entry, place by place");
    list->add_flag("--json", phonebook.json, "Print one JSON object");
    list->callback([&options] { RunDeviceCommand([&] { ListEntries(options, phonebook); }); });

    auto* write = command->add_subcommand("write", "Write an entry");
    write->add_option("--number", phonebook.number, "Its number")->required();
    write->add_option("--text", phonebook.text, "Its name")->required();
    // Negative values are refused at parsing, which keeps -1 free to mean that no place was given.
    write->add_option("--index", phonebook.index, "Its place (default: the first free one)")
        ->check(CLI::NonNegativeNumber);
    write->callback([&options] { RunDeviceCommand([&] { WriteEntry(options, phonebook); }); });

    auto* remove = command->add_subcommand("delete", "Delete the entry at one place");
    remove->add_option("INDEX", phonebook.index, "Its place")
        ->required()
        ->check(CLI::NonNegativeNumber);
    remove->callback([&options] { RunDeviceCommand([&] { DeleteEntry(options, phonebook); }); });
}

}  // namespace revovu::cli
