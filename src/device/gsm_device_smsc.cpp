// The service centre the device sends through, and the port's default one.
#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {

int CGsmDevice::SetSMSC(std::string_view number) {
    if (!at::IsNumberText(number)) {
        return 0;
    }
    if (!TransactOk("AT+CSCA=\"" + std::string(number) + "\"\r")) {
        return 0;
    }
    deviceSmsc_ = std::string(number);
    smscOnlyNamed_ = false;
    return 1;
}

// "+CSCA: <sca>,<tosca>" (GSM 07.05 3.3.1).
std::string CGsmDevice::GetSMSC() {
    std::string response = Transact("AT+CSCA?\r");
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CSCA:");
    if (!values) {
        return {};
    }
    at::FieldReader reader(*values);
    std::optional<std::string_view> address = reader.UpTo(',');
    if (!address) {
        return {};
    }
    std::string number(at::Trim(at::ReplaceChar(*address, '"', ' ')));
    std::optional<std::string_view> type = reader.UpTo('\r');
    if (!type) {
        return number;
    }
    deviceSmsc_ = at::WithInternationalPlus(std::move(number), at::Trim(*type));
    smscOnlyNamed_ = false;
    return deviceSmsc_;
}

int CGsmDevice::SetDefaultSMSC(std::string_view number) {
    if (number.empty()) {
        return 0;
    }
    if (number == deviceSmsc_) {
        defaultSmsc_ = std::string(number);
        return 1;
    }
    if (number == defaultSmsc_) {
        return 1;
    }
    if (!SetSMSC(number)) {
        return 0;
    }
    defaultSmsc_ = std::string(number);
    return 1;
}

}  // namespace revovu
