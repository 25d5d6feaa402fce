// The port's values in the registry: its own key below the component key, the component's
// "Ports" list and the model lists under "\Modem Configs".
#include <functional>

#include "device/at_parse.h"
#include "device/pin_scramble.h"
#include "device/port.h"
#include "platform/name_list.h"
#include "platform/timing.h"

namespace revovu {
namespace {

constexpr std::string_view kPortsValue = "Ports";
constexpr std::string_view kModemConfigsKey = "\\Modem Configs";

void ReadText(const reg::Key& key, std::string_view name,
              const std::function<void(std::string)>& take) {
    std::string text;
    if (key.ReadString(name, text)) {
        take(std::move(text));
    }
}

void ReadFlag(const reg::Key& key, std::string_view name, int32_t& field) {
    uint32_t number = 0;
    if (key.ReadNumber(name, number)) {
        field = static_cast<int32_t>(number);
    }
}

// The init text as the registry may hold it: command lines separated by "|".
std::string InitLines(std::string_view stored) {
    std::string lines;
    for (char c : stored) {
        if (c == '|') {
            lines += "\r\n";
        } else {
            lines += c;
        }
    }
    return lines;
}

// Whether a reader, taking "Ports" through the list buffer, would get the list whole.
bool FitsListBuffer(std::string_view list) {
    return list.size() + 1 <= reg::kListBuffer;
}

// A stored list that is too long to be read gives no names at all: rewriting it from what
// was read would lose every port, so it is left as it is.
bool StoredPortsUnreadable(const reg::Key& component) {
    std::string list;
    return component.ReadValue(kPortsValue) &&
           !component.ReadString(kPortsValue, list, reg::kListBuffer);
}

}  // namespace

std::string CPort::KeyPath() const {
    return std::string(kComponentKey) + "\\" + GetPortName();
}

int CPort::LoadSettings(bool connect) {
    if (!IsValidPortName(GetPortName())) {
        return 0;
    }
    if (std::optional<reg::Key> key = reg::Key::Create(reg::Root::LocalMachine, KeyPath())) {
        ReadValues(*key);
    } else {
        return 1;  // the port keeps its defaults
    }
    if (connect && !Connect()) {
        return 0;
    }
    return 1;
}

// "Port" is not read back: the key's name is the port's name, and a port renamed by a
// differing value would be saved under a second key and listed twice.
void CPort::ReadValues(const reg::Key& key) {
    ReadText(key, "Default SMSC",
             [this](std::string number) { StoreDefaultSMSC(at::CleanedNumber(number)); });
    ReadText(key, "Own Number",
             [this](std::string number) { SetOwnNumber(at::CleanedNumber(number)); });
    ReadText(key, "Init", [this](std::string text) { initText_ = InitLines(text); });
    ReadText(key, "Modem", [this](std::string modem) { modem_ = std::move(modem); });
    ReadText(key, "COM Log-File", [this](std::string file) {
        if (!file.empty()) {
            SetComLogFile(std::move(file));
        }
    });
    ReadText(key, "PIN", [this](std::string value) { pin_ = PinFromStoredValue(value); });
    ReadFlag(key, "Save PIN", savePin_);
    ReadFlag(key, "Query PIN", queryPin_);
    ReadFlag(key, "PIN Refused", pinRefused_);
    LineSettings line{GetBaudRate(), GetDataBits(), GetParity(), GetStopBits()};
    ReadFlag(key, "Baud Rate", line.baudRate);
    ReadFlag(key, "Data Bits", line.dataBits);
    ReadFlag(key, "Parity", line.parity);
    ReadFlag(key, "Stop Bits", line.stopBits);
    StoreSettings(line);  // applied by the next Connect
}

int CPort::SaveSettings() {
    std::string name = GetPortName();
    if (!IsValidPortName(name)) {
        return 0;
    }
    std::optional<std::string> storedPin = savePin_ ? StoredPinValue(pin_) : std::string();
    if (!storedPin) {
        return 0;
    }
    std::optional<reg::Key> key = reg::Key::Create(reg::Root::LocalMachine, KeyPath());
    if (!key || !WriteValues(*key, *storedPin)) {
        return 0;
    }
    return RegisterPortName(name);
}

bool CPort::WriteValues(const reg::Key& key, const std::string& storedPin) const {
    auto number = [](int32_t value) { return static_cast<uint32_t>(value); };
    return key.WriteString("Port", GetPortName()) &&
           key.WriteString("Default SMSC", GetDefaultSMSC()) &&
           key.WriteString("Own Number", GetOwnNumber()) && key.WriteString("Init", initText_) &&
           key.WriteString("Modem", modem_) && key.WriteNumber("Save PIN", number(savePin_)) &&
           key.WriteString("PIN", storedPin) && key.WriteNumber("Query PIN", number(queryPin_)) &&
           key.WriteNumber("PIN Refused", number(pinRefused_)) &&
           key.WriteNumber("Baud Rate", number(GetBaudRate())) &&
           key.WriteNumber("Data Bits", number(GetDataBits())) &&
           key.WriteNumber("Parity", number(GetParity())) &&
           key.WriteNumber("Stop Bits", number(GetStopBits()));
}

// Written alone: the other values may hold what a dialog changed but has not saved yet.
bool CPort::StorePinRefused(bool refused) {
    pinRefused_ = refused ? 1 : 0;
    if (!IsValidPortName(GetPortName())) {
        return false;
    }
    std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, KeyPath());
    return key && key->WriteNumber("PIN Refused", static_cast<uint32_t>(pinRefused_));
}

int CPort::RegisterPortName(std::string_view name) {
    if (!IsValidPortName(name)) {
        return 0;
    }
    std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    if (!key || StoredPortsUnreadable(*key)) {
        return 0;
    }
    bool fits = true;
    bool updated = key->UpdateString(
        kPortsValue,
        [&](const std::optional<std::string>& ports) -> std::optional<std::string> {
            const std::string stored = ports.value_or("");
            if (NameListHolds(stored, name)) {
                return std::nullopt;
            }
            std::string list = AppendToNameList(stored, name);
            fits = FitsListBuffer(list);  // else the next reading could not take it
            return fits ? std::optional(list) : std::nullopt;
        },
        reg::kListBuffer);
    return updated && fits ? 1 : 0;
}

std::vector<std::string> CPort::ConfiguredPortNames() {
    std::string list;
    if (std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey)) {
        key->ReadString(kPortsValue, list, reg::kListBuffer);
    }
    std::vector<std::string> names = SplitNameList(list);
    std::erase(names, std::string());  // "||" left by a hand edit names no port
    return names;
}

int CPort::StorePortNames(const std::vector<std::string>& names) {
    std::optional<reg::Key> key = reg::Key::Open(reg::Root::LocalMachine, kComponentKey);
    const std::string list = JoinNameList(names);
    if (!key || StoredPortsUnreadable(*key) || !FitsListBuffer(list)) {
        return 0;
    }
    return key->WriteString(kPortsValue, list) ? 1 : 0;
}

std::string CPort::GetModelList(int which) {
    std::string_view name = which == kModelsPduNoSmsc     ? "Models PDU No SMSC"
                            : which == kModelsCpinNoQuote ? "Models CPIN No Quote"
                                                          : "";
    std::optional<reg::Key> key = reg::Key::Create(
        reg::Root::LocalMachine, std::string(kComponentKey) + std::string(kModemConfigsKey));
    std::string list;
    if (key && !name.empty()) {
        key->ReadString(name, list, reg::kListBuffer);
    }
    return list;
}

}  // namespace revovu
