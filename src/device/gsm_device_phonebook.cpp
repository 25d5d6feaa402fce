// Phonebook stores and the terminal character set (GSM 07.07 5.5, 8.11 to 8.14).
#include <algorithm>
#include <cstdint>

#include "device/at_parse.h"
#include "device/gsm_device.h"
#include "device/phonebook_text.h"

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

// The character set of the device's own list that carries phonebook texts as digits: HEX
// first, since messages read in it as well, then UCS2; empty when it offers neither.
std::string_view OfferedDigitSet(CGsmDevice& device) {
    std::string list;
    if (device.GetCharacterSets(list) <= 0) {
        return {};
    }
    for (std::string_view set : {kHexCharacterSet, phonebook::kUcs2CharacterSet}) {
        if (("|" + list).find("|" + std::string(set) + "|") != std::string::npos) {
            return set;
        }
    }
    return {};
}

// For as long as it lives, phonebook texts travel as digits where the device can do that: in
// its own set when that is one of digits, else in one it offers, set for the time and the
// device's own set put back afterwards. A device whose set is not known (or could not be named
// in a command) is left as it is, since nothing could put it back.
class DigitSetScope {
  public:
    explicit DigitSetScope(CGsmDevice& device) : device_(device) {
        std::string own = device.DeviceCharacterSet();
        if (own.empty() || !at::IsSafeQuotedText(own) || phonebook::CarriesDigits(own)) {
            return;
        }
        std::string_view digits = OfferedDigitSet(device);
        if (!digits.empty() && device.SetCharacterSet(digits)) {
            own_ = std::move(own);
        }
    }
    ~DigitSetScope() {
        if (!own_.empty()) {
            device_.SetCharacterSet(own_);
        }
    }
    DigitSetScope(const DigitSetScope&) = delete;
    DigitSetScope& operator=(const DigitSetScope&) = delete;

  private:
    CGsmDevice& device_;
    std::string own_;  // the set to put back; empty when none was changed
};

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
// on the line and cannot show a quote inside the field.
int CGsmDevice::ReadPhonebookEntry(int32_t index) {
    DigitSetScope digits(*this);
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
    std::optional<std::string> text = phonebook::ReadField(*deviceText, DeviceCharacterSet());
    if (!text) {
        return 0;  // garbled digits: a half octet or a character that is no digit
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
    std::optional<DigitSetScope> digits;
    if (!phonebook::WriteField(text, DeviceCharacterSet())) {
        digits.emplace(*this);
    }
    std::optional<std::string> deviceText = phonebook::WriteField(text, DeviceCharacterSet());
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
    DigitSetScope digits(*this);  // once for every place read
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
