// Whatever a device answers, every query of CGsmDevice gives an answer or its failure value:
// identification, PIN state, signal, operator, service centre, message format and store size,
// phonebook stores, limits and entries, character sets, and the whole start-up. The input picks
// the operations (and the host's arguments of the commands that take some); every transaction
// takes the next answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "device/at_parse.h"
#include "played_device.h"

namespace {

using revovu::kMaxPhonebookPlaces;
using revovu::PhonebookEntry;
using revovu::fuzz::PlayedDevice;
using revovu::fuzz::Require;
namespace at = revovu::at;

constexpr int kOperations = 16;

bool HasNo(const std::string& text, std::string_view characters) {
    return text.find_first_of(characters) == std::string::npos;
}

// Items each followed by "|": a count of 0 is an empty list, any other a list that ends in "|".
// A failure leaves the list as it was.
void CheckList(int count, const std::string& list) {
    if (count == -1) {
        Require(list == "untouched");
    } else {
        Require(count >= 0 && (count == 0) == list.empty() && (list.empty() || list.back() == '|'));
    }
}

void CheckPhonebookCache(const PlayedDevice& device) {
    const auto& cache = device.PhonebookCache();
    for (size_t i = 0; i < cache.size(); ++i) {
        for (size_t j = i + 1; j < cache.size(); ++j) {
            Require(cache[i].index != cache[j].index);
        }
    }
}

// Limits a walk over the places may rely on; a failure gives out nothing.
void CheckLimits(PlayedDevice& device) {
    int32_t first = -1, last = -1, numberLength = -1, textLength = -1;
    if (device.GetPhonebookInfo(&first, &last, &numberLength, &textLength) == 1) {
        Require(first >= 0 && last >= 0 && int64_t{last} - first + 1 <= kMaxPhonebookPlaces);
    } else {
        Require(first == -1 && last == -1 && numberLength == -1 && textLength == -1);
    }
}

int64_t PlaceOf(const std::string& command) {
    constexpr std::string_view kRead = "AT+CPBR=";
    Require(command.starts_with(kRead));
    int64_t place = -1;
    const char* end = command.data() + command.size() - 1;  // before the CR
    auto [next, error] = std::from_chars(command.data() + kRead.size(), end, place);
    Require(error == std::errc() && next == end);
    return place;
}

// One limits query, then place after place from the first, never more than the limit allows
// (the character set commands that put the device into a set of digits and back aside); the
// result is the last place read.
void CheckFreePlaceSearch(PlayedDevice& device) {
    const size_t before = device.commands.size();
    const int32_t free = device.FindFreePhonebookIndex();
    Require(device.commands.size() > before && device.commands[before] == "AT+CPBR=?\r");
    std::vector<std::string> reads;
    for (size_t k = before + 1; k < device.commands.size(); ++k) {
        if (!device.commands[k].starts_with("AT+CSCS")) {
            reads.push_back(device.commands[k]);
        }
    }
    const size_t probes = reads.size();
    Require(probes <= static_cast<size_t>(kMaxPhonebookPlaces));
    int64_t first = 0;
    for (size_t k = 0; k < probes; ++k) {
        const int64_t place = PlaceOf(reads[k]);
        first = k == 0 ? place : first;
        Require(place == first + static_cast<int64_t>(k));
    }
    Require(free == -1 || (probes >= 1 && free == first + static_cast<int64_t>(probes) - 1));
}

// Host input: whatever the number, text or name, each command keeps its shape (checked where
// it is written) or is not sent.
void SendHostValues(PlayedDevice& device, const std::string& number, const std::string& text,
                    int32_t index) {
    device.WritePhonebookEntry(number, text, index);
    device.SetPhonebookStorage(text);
    device.SetCharacterSet(text);
    device.SetSMSC(number);
    device.EnterPin(number);
    device.EnterPuk(number, text);
    device.ChangePin(number, text);
}

struct HostValues {
    std::string number;
    std::string text;
    int32_t index = -1;
};

void Run(PlayedDevice& device, int operation, const HostValues& host) {
    switch (operation) {
        case 0:
            device.Probe();
            break;
        case 1:
            Require(HasNo(device.GetManufacturer(), "\r"));
            break;
        case 2:
            Require(HasNo(device.GetModel(), "\r"));
            break;
        case 3: {
            const int state = device.GetPinState();
            Require(state >= revovu::kPinUnknown && state <= revovu::kPinPhoneSimPuk);
            break;
        }
        case 4:
            device.GetSignalQuality();
            break;
        case 5:
            Require(HasNo(device.GetOperator(), "\r"));
            break;
        case 6:
            device.GetSMSC();
            break;
        case 7:
            device.GetMessageFormat();
            break;
        case 8:
            Require(device.GetStoreSize() >= -1);
            break;
        case 9: {
            std::string list = "untouched";
            CheckList(device.GetPhonebookStorages(list), list);
            list = "untouched";
            CheckList(device.GetCharacterSets(list), list);
            break;
        }
        case 10: {
            Require(HasNo(device.GetPhonebookStorage(), "\""));
            // Without "OK" the answer is a failure and the device's set stays as it was.
            const bool answeredOk = !device.answers.empty() && at::HasOk(device.answers.front());
            const std::string before = device.DeviceCharacterSet();
            const std::string set = device.GetCharacterSet();
            Require(HasNo(set, "\"") && (set.empty() || device.DeviceCharacterSet() == set) &&
                    (answeredOk || device.DeviceCharacterSet() == before));
            break;
        }
        case 11:
            CheckLimits(device);
            break;
        case 12:
            if (device.ReadPhonebookEntry(host.index) == 1) {
                const PhonebookEntry* entry = device.FindPhonebookEntry(host.index);
                Require(entry != nullptr && entry->index == host.index);
            }
            CheckPhonebookCache(device);
            break;
        case 13:
            CheckFreePlaceSearch(device);
            break;
        case 14:
            SendHostValues(device, host.number, host.text, host.index);
            break;
        default:
            device.Initialize();
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    PlayedDevice device;
    if (input.ConsumeBool()) {
        device.UseCharacterSet("HEX");
    }
    std::vector<int> operations(input.ConsumeIntegralInRange(1, 4));
    for (int& operation : operations) {
        operation = input.ConsumeIntegralInRange(0, kOperations - 1);
    }
    HostValues host;
    host.index = input.ConsumeBool() ? -1 : input.ConsumeIntegral<int32_t>();
    host.number = input.ConsumeRandomLengthString(24);
    host.text = input.ConsumeRandomLengthString(40);
    while (input.remaining_bytes() > 0) {
        device.answers.push_back(input.ConsumeRandomLengthString());
    }
    for (int operation : operations) {
        Run(device, operation, host);
    }
    return 0;
}
