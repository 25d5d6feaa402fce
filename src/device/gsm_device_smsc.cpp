// The service centre the device sends through, and the port's default one.
#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {

int CGsmDevice::SetSMSC(std::string_view number) {
    std::optional<std::string> centre = at::TypedNumber(number);
    if (!centre || !TransactOk("AT+CSCA=\"" + *centre + "\"\r")) {
        return 0;
    }
    // Reached only after the device's OK, so a refused number leaves the old record standing. With
    // the flag cleared, ChooseServiceCentre sends no second AT+CSCA for this number.
    deviceSmsc_ = std::move(*centre);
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
    // Quotes become blanks so that Trim takes them off with the padding.
    std::string number(at::Trim(at::ReplaceChar(*address, '"', ' ')));
    std::optional<std::string_view> type = reader.UpTo('\r');
    // Without a type field ended by CR, the number is returned as read and deviceSmsc_ keeps its
    // value.
    if (!type) {
        return number;
    }
    deviceSmsc_ = at::WithInternationalPlus(std::move(number), at::Trim(*type));
    smscOnlyNamed_ = false;
    return deviceSmsc_;
}

int CGsmDevice::SetDefaultSMSC(std::string_view number) {
    std::optional<std::string> centre = at::TypedNumber(number);
    if (!centre || centre->empty()) {
        return 0;
    }
    // This also matches a centre only named in PDUs so far; smscOnlyNamed_ stays set, so
    // ChooseServiceCentre still sends AT+CSCA when a text-mode message needs it.
    if (*centre == deviceSmsc_) {
        defaultSmsc_ = std::move(*centre);
        return 1;
    }
    if (*centre == defaultSmsc_) {
        return 1;
    }
    if (!SetSMSC(*centre)) {
        return 0;
    }
    defaultSmsc_ = std::move(*centre);
    return 1;
}

}  // namespace revovu
