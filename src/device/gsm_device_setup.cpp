// Bringing a device into a known state: message format, init strings, model quirks and the
// start-up sequence of a port.
#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {

int CGsmDevice::SetMessageFormat(int32_t format) {
    if (format == kFormatAutomatic) {
        for (int32_t tried : {kFormatText, kFormatPdu}) {
            if (TransactOk("AT+CMGF=" + std::to_string(tried) + "\r")) {
                messageFormat_ = tried;
                return 1;
            }
        }
        return 0;
    }
    if (!TransactOk("AT+CMGF=" + std::to_string(format) + "\r")) {
        return 0;
    }
    messageFormat_ = format;
    return 1;
}

int32_t CGsmDevice::GetMessageFormat() {
    std::string response = Transact("AT+CMGF?\r");
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CMGF:");
    if (!values) {
        return -1;
    }
    std::optional<std::string_view> mode = at::FieldReader(*values).UpTo('\r');
    if (!mode) {
        return -1;
    }
    std::optional<int32_t> format = at::ReadNumber(at::Trim(*mode));
    if (!format) {
        return -1;
    }
    messageFormat_ = *format;
    return *format;
}

// One command line: a control byte inside it would end it early or edit it in the device.
int CGsmDevice::SendInitString(std::string_view line) {
    if (!at::IsLineText(line)) {
        return 0;
    }
    return TransactOk(std::string(line) + "\r") ? 1 : 0;
}

// Line by line up to the first empty one; a failed line does not stop the next.
int CGsmDevice::SendInitStrings() {
    std::string text = InitText();
    std::string_view rest = text;
    int result = 1;
    while (true) {
        size_t end = rest.find('\r');
        std::string_view line = at::Trim(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.empty()) {
            return result;
        }
        if (!SendInitString(line)) {
            result = 0;
        }
    }
}

int CGsmDevice::ApplyModelQuirks() {
    if (!Probe()) {
        MarkPortState(false);
        return 0;
    }
    std::string model = GetModel();
    smscInPdu_ = IsModelInList(model, ModelList(kModelsPduNoSmsc)) ? 0 : 1;
    quotePin_ = IsModelInList(model, ModelList(kModelsCpinNoQuote)) ? 0 : 1;
    return 1;
}

int CGsmDevice::Initialize() {
    if (!Probe()) {
        MarkPortState(false);
        return 0;
    }
    ApplyModelQuirks();
    int result = 1;
    if (!SetMessageFormat(kFormatAutomatic)) {
        result = 0;
    }
    // Before the init strings, so that a line of the user's own choosing has the last word.
    if (WantsIndications()) {
        AskForIndications();
    }
    if (!SendInitStrings()) {
        result = 0;
    }
    GetCharacterSet();
    GetMessageFormat();  // the device's own answer wins over the one chosen above
    std::string deviceSmsc = GetSMSC();
    if (!defaultSmsc_.empty() && defaultSmsc_ != deviceSmsc) {
        if (!SetSMSC(defaultSmsc_)) {
            MarkPortState(false);
            return 0;
        }
    } else {
        defaultSmsc_ = deviceSmsc;
    }
    MarkPortState(result == 1);
    return result;
}

}  // namespace revovu
