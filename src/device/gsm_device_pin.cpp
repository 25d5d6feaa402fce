// The SIM's lock state and the codes that open it.
#include <array>

#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

// Checking a PIN may take the SIM a while; the PUK less so.
const TimingConstant kPinTimeout{"PIN Timeout", 20000};
const TimingConstant kPukTimeout{"PUK Timeout", 6000};

struct PinStateName {
    std::string_view name;
    int code;
};

// The phone-lock forms first: "PH-SIM PIN" also contains "SIM PIN".
constexpr std::array<PinStateName, 5> kPinStates = {{
    {"READY", kPinReady},
    {"PH-SIM PIN", kPinPhoneSimPin},
    {"PH-SIM PUK", kPinPhoneSimPuk},
    {"SIM PIN", kPinSimPin},
    {"SIM PUK", kPinSimPuk},
}};

// The state ends its line, or its quotes where the device quotes it (+CPIN: "SIM PIN").
bool NamesState(std::string_view response, std::string_view name) {
    for (size_t found = response.find(name); found != std::string_view::npos;
         found = response.find(name, found + 1)) {
        std::string_view after = response.substr(found + name.size());
        if (after.starts_with('\r') || after.starts_with("\"\r")) {
            return true;
        }
    }
    return false;
}

// PINs and PUKs are digits (GSM 02.17); anything else could change the command.
bool IsPinText(std::string_view code) {
    return at::DigitsOnly(code).size() == code.size();
}

}  // namespace

int CGsmDevice::GetPinState() {
    std::string response = Transact("AT+CPIN?\r");
    for (const PinStateName& state : kPinStates) {
        if (NamesState(response, state.name)) {
            return state.code;
        }
    }
    return kPinUnknown;
}

int CGsmDevice::EnterPin(std::string_view pin) {
    if (!IsPinText(pin)) {
        return 0;
    }
    std::string value = quotePin_ ? "\"" + std::string(pin) + "\"" : std::string(pin);
    return TransactOk("AT+CPIN=" + value + "\r", kPinTimeout) ? 1 : 0;
}

int CGsmDevice::EnterPuk(std::string_view puk, std::string_view newPin) {
    if (!IsPinText(puk) || !IsPinText(newPin)) {
        return 0;
    }
    std::string command = "AT+CPIN=\"" + std::string(puk) + "\", \"" + std::string(newPin) + "\"\r";
    return TransactOk(command, kPukTimeout) ? 1 : 0;
}

int CGsmDevice::ChangePin(std::string_view oldPin, std::string_view newPin) {
    if (!IsPinText(oldPin) || !IsPinText(newPin)) {
        return 0;
    }
    return TransactOk("AT+CPWD=\"SC\", " + std::string(oldPin) + ", " + std::string(newPin) + "\r")
               ? 1
               : 0;
}

}  // namespace revovu
