// Phonebook stores and the terminal character set (GSM 07.07 5.5, 8.11 to 8.14).
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "device/at_parse.h"
#include "device/character_set_scope.h"
#include "device/device_charset.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

// Type of address (GSM 04.08 10.5.4.7) as "AT+CPBW=" writes it: international with a '+'.
constexpr std::string_view kInternationalType = "145";
constexpr std::string_view kUnknownType = "129";

// The quoted items of a test-command answer ("+CPBS: (\"SM\",\"FD\")"), each followed by "|",
// into list; their count. -1 with the list untouched without the prefix or a CR after it.
int TakeQuotedList(std::string_view response, std::string_view prefix, std::string& list) {
    std::optional<std::string_view> values = at::AfterPrefix(response, prefix);
    if (!values) {
        return -1;
    }
    std::optional<std::string_view> line = at::FieldReader(*values).UpTo('\r');
    if (!line) {
        return -1;
    }
    int count = 0;
    std::string items;
    at::FieldReader reader(*line);
    while (reader.SkipPast('"')) {
        std::optional<std::string_view> item = reader.UpTo('"');
        if (!item) {
            break;  // an item that is never closed is not taken
        }
        items += std::string(*item) + "|";
        ++count;
    }
    list = std::move(items);
    return count;
}

std::optional<int32_t> DigitsValue(std::string_view text) {
    return at::ReadNumber(at::DigitsOnly(text));
}

std::string_view TypeOfNumber(std::string_view number) {
    if (number.empty()) {
        return {};
    }
    return number.starts_with('+') ? kInternationalType : kUnknownType;
}

// The text field of "AT+CPBW=" in the set: only a field that neither ends the command nor
// closes its quotes, and that reads back as the same text (in GSM the dollar sign's code reads
// for the currency sign too). Nothing where the set has no place for a character.
std::optional<std::string> PhonebookField(std::string_view text, std::string_view set) {
    std::optional<std::string> field = charset::ToDevice(text, set);
    if (!field || !at::IsSafeQuotedText(*field) || charset::FromDevice(*field, set) != text) {
        return std::nullopt;
    }
    return field;
}

// The first of the sets of digits, in that order, that the device offers and that takes the
// text (takes), for phonebook texts its own set cannot carry; empty for none, for a device
// whose own set carries digits already, and for one whose set is not known: nothing could put
// it back.
template <typename Takes>
std::string_view OfferedDigitSet(CGsmDevice& device, std::initializer_list<std::string_view> sets,
                                 Takes takes) {
    const std::string own = device.DeviceCharacterSet();
    std::string list;
    if (own.empty() || charset::CarriesDigits(own) || device.GetCharacterSets(list) <= 0) {
        return {};
    }
    for (std::string_view set : sets) {
        if (("|" + list).find("|" + std::string(set) + "|") != std::string::npos && takes(set)) {
            return set;
        }
    }
    return {};
}

// Read in UCS2 first, which holds every character a device may keep in its phonebook.
std::string_view ReadingSet(CGsmDevice& device) {
    return OfferedDigitSet(device, {charset::kUcs2Name, charset::kHexName},
                           [](std::string_view) { return true; });
}

// Written in HEX first: GSM codes take half the room of UCS2 on a SIM.
std::string_view WritingSet(CGsmDevice& device, std::string_view text) {
    return OfferedDigitSet(
        device, {charset::kHexName, charset::kUcs2Name},
        [text](std::string_view set) { return PhonebookField(text, set).has_value(); });
}

// Enters the set, where one was chosen, for as long as the scope lives.
void Enter(std::optional<CharacterSetScope>& scope, CGsmDevice& device, std::string_view set) {
    if (!set.empty()) {
        scope.emplace(device, set);
    }
}

}  // namespace

int CGsmDevice::GetPhonebookStorages(std::string& list) {
    return TakeQuotedList(Transact("AT+CPBS=?\r"), "+CPBS:", list);
}

int CGsmDevice::SetPhonebookStorage(std::string_view name) {
    if (!at::IsSafeQuotedText(name)) {
        return 0;
    }
    return TransactOk("AT+CPBS=\"" + std::string(name) + "\"\r") ? 1 : 0;
}

std::string CGsmDevice::GetPhonebookStorage() {
    return std::string(at::QuotedText(Transact("AT+CPBS?\r")).value_or(""));
}

// "+CPBR: (first-last),numberLength,textLength". A range of more than kMaxPhonebookPlaces
// places is not believed: it fails as a garbled answer does.
int CGsmDevice::GetPhonebookInfo(int32_t* firstIndex, int32_t* lastIndex, int32_t* numberLength,
                                 int32_t* textLength) {
    std::string response = Transact("AT+CPBR=?\r");
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CPBR:");
    if (!values) {
        return 0;
    }
    at::FieldReader reader(*values);
    std::optional<std::string_view> range = reader.UpTo(',');
    size_t hyphen = range ? range->find('-') : std::string_view::npos;
    if (hyphen == std::string_view::npos) {
        return 0;
    }
    std::optional<int32_t> first = DigitsValue(range->substr(0, hyphen));
    std::optional<int32_t> last = DigitsValue(range->substr(hyphen + 1));
    std::optional<std::string_view> numberField = reader.UpTo(',');
    std::optional<std::string_view> textField = reader.UpTo('\r');
    if (!first || !last || !numberField || !textField) {
        return 0;
    }
    std::optional<int32_t> numberMax = at::ReadNumber(*numberField);
    std::optional<int32_t> textMax = at::ReadNumber(*textField);
    if (!numberMax || !textMax || int64_t{*last} - *first + 1 > kMaxPhonebookPlaces) {
        return 0;
    }
    phonebookFirstIndex_ = *first;
    phonebookLastIndex_ = *last;
    phonebookNumberLength_ = *numberMax;
    phonebookTextLength_ = *textMax;
    for (auto [out, value] :
         {std::pair{firstIndex, *first}, std::pair{lastIndex, *last},
          std::pair{numberLength, *numberMax}, std::pair{textLength, *textMax}}) {
        if (out != nullptr) {
            *out = value;
        }
    }
    return 1;
}

// Read in a set of digits where the device has one: GSM codes as they are lose '@' (a NUL)
// on the line and cannot show a quote inside the field, and a set of single bytes has no place
// for most characters.
int CGsmDevice::ReadPhonebookEntry(int32_t index) {
    std::optional<CharacterSetScope> digits;
    Enter(digits, *this, ReadingSet(*this));
    return ReadPhonebookPlace(index);
}

// "+CPBR: index,\"number\",type,\"text\"". An empty place answers "OK" alone (GSM 07.07),
// "no entry" or "ERROR" on some phones.
int CGsmDevice::ReadPhonebookPlace(int32_t index) {
    std::string response = Transact("AT+CPBR=" + std::to_string(index) + "\r");
    if (response.find("no entry\r") != std::string::npos ||
        response.find("ERROR\r") != std::string::npos) {
        return 0;
    }
    at::FieldReader reader(response);
    if (!reader.SkipPast('"')) {
        return 0;
    }
    std::optional<std::string_view> number = reader.UpTo('"');
    if (!number || !reader.SkipPast(',')) {
        return 0;
    }
    std::optional<std::string_view> type = reader.UpTo(',');
    if (!type || !reader.SkipPast('"')) {
        return 0;
    }
    std::optional<std::string_view> deviceText = reader.UpTo('"');
    if (!deviceText) {
        return 0;
    }
    std::optional<std::string> text = charset::FromDevice(*deviceText, DeviceCharacterSet());
    if (!text) {
        return 0;  // garbled: a byte or digits the set does not have, or a set not known here
    }

    PhonebookEntry entry;
    entry.index = index;
    entry.number = at::WithInternationalPlus(std::string(at::TrimLeft(*number)), at::Trim(*type));
    entry.text = std::move(*text);
    auto cached = std::find_if(phonebookCache_.begin(), phonebookCache_.end(),
                               [index](const PhonebookEntry& e) { return e.index == index; });
    if (cached == phonebookCache_.end()) {
        phonebookCache_.push_back(std::move(entry));
    } else {
        *cached = std::move(entry);
    }
    return 1;
}

const PhonebookEntry* CGsmDevice::FindPhonebookEntry(int32_t index) const {
    auto found = std::find_if(phonebookCache_.begin(), phonebookCache_.end(),
                              [index](const PhonebookEntry& e) { return e.index == index; });
    return found == phonebookCache_.end() ? nullptr : &*found;
}

// The number is limited to what a dialled number holds, and the text goes out only in a form
// that neither closes its quotes nor ends the command and that the device stores as written:
// as it is where the device's set takes it so, else as digits of a set the device offers.
// Anything else is refused before a place is written.
int CGsmDevice::WritePhonebookEntry(std::string_view number, std::string_view text, int32_t index) {
    std::optional<std::string> dialled = at::TypedNumber(number);
    if (!dialled) {
        return 0;
    }
    std::optional<CharacterSetScope> digits;
    if (!PhonebookField(text, DeviceCharacterSet())) {
        Enter(digits, *this, WritingSet(*this, text));
    }
    std::optional<std::string> deviceText = PhonebookField(text, DeviceCharacterSet());
    if (!deviceText) {
        return 0;
    }
    if (index == -1) {
        index = FindFreePhonebookIndex();
        if (index == -1) {
            return 0;
        }
    }
    std::string command = "AT+CPBW=" + std::to_string(index) + ", \"" + *dialled + "\", " +
                          std::string(TypeOfNumber(*dialled)) + ", \"" + *deviceText + "\"\r";
    return TransactOk(command) ? 1 : 0;
}

int CGsmDevice::DeletePhonebookEntry(int32_t index) {
    return TransactOk("AT+CPBW=" + std::to_string(index) + "\r") ? 1 : 0;
}

// Reads place after place; a place that answers with an error counts as free. Without the
// limits of the phonebook there is no place to offer.
int32_t CGsmDevice::FindFreePhonebookIndex() {
    if (!GetPhonebookInfo()) {
        return -1;
    }
    std::optional<CharacterSetScope> digits;  // once for every place read
    Enter(digits, *this, ReadingSet(*this));
    for (int64_t index = phonebookFirstIndex_; index <= phonebookLastIndex_; ++index) {
        if (!ReadPhonebookPlace(static_cast<int32_t>(index))) {
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

int CGsmDevice::GetCharacterSets(std::string& list) {
    return TakeQuotedList(Transact("AT+CSCS=?\r"), "+CSCS:", list);
}

int CGsmDevice::SetCharacterSet(std::string_view name) {
    if (!at::IsSafeQuotedText(name) || !TransactOk("AT+CSCS=\"" + std::string(name) + "\"\r")) {
        return 0;
    }
    RecordCharacterSet(std::string(name));
    return 1;
}

std::string CGsmDevice::GetCharacterSet() {
    std::string response = Transact("AT+CSCS?\r");
    if (!at::HasOk(response)) {
        return {};
    }
    std::optional<std::string_view> name = at::QuotedText(response);
    if (!name) {
        return {};
    }
    RecordCharacterSet(std::string(*name));
    return std::string(*name);
}

}  // namespace revovu
