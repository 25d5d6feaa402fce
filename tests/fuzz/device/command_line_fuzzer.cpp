// Whatever a host, the registry or a person hands in (names, numbers, PINs, phonebook texts,
// init lines, message texts and centres), every command that reaches the line is one command
// line and every message one message: no control byte but the line's own CR, a message's
// Ctrl-Z and its line ends (the played device checks each as it is written). The device
// answers everything with success, so every command builder gets as far as it can.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "played_device.h"
#include "temp_registry.h"

namespace {

using revovu::fuzz::PlayedDevice;

// The character-set lists, the phonebook's three places, the prompt, a reference and OK in one.
constexpr std::string_view kAnswerToEverything =
    "\r\n+CSCS: (\"GSM\",\"HEX\",\"UCS2\")\r\n+CPBR: (1-3),40,18\r\n> \r\n+CMGS: 7\r\nOK\r\n";

constexpr int kOperations = 12;

// A registry of the run's own, so the wait after a send costs nothing.
void ShortenWaits() {
    static revovu::test::TempRegistry registry;
    static const bool once = (registry.SetTiming("Send Settle", 0), true);
    (void)once;
}

struct HostValues {
    std::string number;
    std::string text;
    std::string other;
    bool eightBit = false;
    bool flash = false;
    revovu::pdu::TextCoding coding = revovu::pdu::TextCoding::kDefault7Bit;
};

void Send(PlayedDevice& device, int32_t format, const HostValues& host, std::string_view smsc) {
    if (device.SetMessageFormat(format) == 1) {
        device.SendMessage(host.number, host.text, nullptr, nullptr,
                           revovu::SubmitForm{.smsc = smsc,
                                              .eightBit = host.eightBit,
                                              .flash = host.flash,
                                              .coding = host.coding});
    }
}

void Run(PlayedDevice& device, int operation, const HostValues& host) {
    switch (operation) {
        case 0:
            device.SetPhonebookStorage(host.text);
            break;
        case 1:
            device.SetCharacterSet(host.text);
            break;
        case 2:
            device.WritePhonebookEntry(host.number, host.text, host.eightBit ? -1 : 1);
            break;
        case 3:
            device.SetSMSC(host.number);
            device.SetDefaultSMSC(host.other);
            break;
        case 4:
            device.EnterPin(host.number);
            device.EnterPuk(host.number, host.other);
            device.ChangePin(host.other, host.number);
            break;
        case 5:
            device.SendInitString(host.text);
            break;
        case 6:
            device.initText = host.text;
            device.Initialize();
            break;
        case 7:
            Send(device, revovu::kFormatText, host, host.other);
            break;
        case 8:
            Send(device, revovu::kFormatPdu, host, host.other);
            break;
        case 9:
            device.StoreDefaultSMSC(host.other);
            Send(device, host.flash ? revovu::kFormatPdu : revovu::kFormatText, host, {});
            break;
        case 10:
            // A set the device named itself, put back after a phonebook text went as digits.
            device.UseCharacterSet(host.other);
            device.WritePhonebookEntry(host.number, host.text, 1);
            break;
        default:
            device.LeaveCentreFieldOut();
            Send(device, revovu::kFormatPdu, host, host.other);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShortenWaits();
    FuzzedDataProvider input(data, size);
    PlayedDevice device;
    device.answerOnceUsedUp = kAnswerToEverything;
    device.UseCharacterSet(revovu::fuzz::PickCharacterSet(input));
    std::vector<int> operations(input.ConsumeIntegralInRange(1, 4));
    for (int& operation : operations) {
        operation = input.ConsumeIntegralInRange(0, kOperations - 1);
    }
    HostValues host;
    host.eightBit = input.ConsumeBool();
    host.flash = input.ConsumeBool();
    host.coding = static_cast<revovu::pdu::TextCoding>(input.ConsumeIntegralInRange(0, 2));
    host.number = input.ConsumeRandomLengthString(24);
    host.other = input.ConsumeRandomLengthString(24);
    host.text = input.ConsumeRandomLengthString(80);
    for (int operation : operations) {
        Run(device, operation, host);
    }
    return 0;
}
