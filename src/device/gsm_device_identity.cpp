// What is connected and how it is doing: probe, identification, signal and operator.
#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

// Some phones take longer over the model name than over anything else.
const TimingConstant kModelTimeout{"Model Timeout", 10000};

// The identification rule of "+CGMI" and its kin: past the echo, past the prefix where the
// device sends one, the first line of text.
std::string IdentificationText(std::string_view response, std::string_view prefix) {
    if (!at::HasOk(response)) {
        return {};
    }
    size_t echoEnd = response.find('\r');
    std::string_view text =
        echoEnd == std::string_view::npos ? response : response.substr(echoEnd + 1);
    text = at::AfterPrefix(text, prefix).value_or(text);
    text = at::TrimLeft(text);
    size_t lineEnd = text.find('\r');
    if (lineEnd == std::string_view::npos) {
        return {};
    }
    return std::string(at::TrimRight(text.substr(0, lineEnd)));
}

// The name of "+COPS: <mode>,<format>,<oper>[,<AcT>]" (GSM 07.07 7.3): the text between the
// quotes of the third field, or the unquoted rest of the line.
std::string OperatorName(std::string_view response) {
    at::FieldReader reader(response);
    if (!reader.SkipPast(',') || !reader.SkipPast(',')) {
        return {};
    }
    std::optional<std::string_view> line = reader.UpTo('\r');
    if (!line) {
        return {};
    }
    std::string_view field = at::TrimLeft(*line);
    if (field.starts_with('"')) {
        if (std::optional<std::string_view> quoted = at::QuotedText(field)) {
            return std::string(at::Trim(*quoted));
        }
    }
    return std::string(at::Trim(at::ReplaceChar(*line, '"', ' ')));
}

}  // namespace

int CGsmDevice::Probe() {
    return TransactOk("AT\r") ? 1 : 0;
}

std::string CGsmDevice::GetManufacturer() {
    return IdentificationText(Transact("AT+CGMI\r"), "+CGMI:");
}

std::string CGsmDevice::GetModel() {
    return IdentificationText(Transact("AT+CGMM\r", kModelTimeout), "+CGMM:");
}

std::string CGsmDevice::GetRevision() {
    return IdentificationText(Transact("AT+CGMR\r"), "+CGMR:");
}

std::string CGsmDevice::GetSerialNumber() {
    return IdentificationText(Transact("AT+CGSN\r"), "+CGSN:");
}

std::string CGsmDevice::GetSubscriberId() {
    return IdentificationText(Transact("AT+CIMI\r"), "+CIMI:");
}

int32_t CGsmDevice::GetSignalQuality() {
    std::string response = Transact("AT+CSQ\r");
    // Past the colon alone: a device that leaves out the blank ("+CSQ:21,99") keeps its first
    // digit.
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CSQ:", 5);
    if (!values) {
        return -1;
    }
    std::optional<std::string_view> rssi = at::FieldReader(*values).UpTo(',');
    if (!rssi) {
        return -1;
    }
    return at::ReadNumber(at::Trim(*rssi)).value_or(-1);
}

int CGsmDevice::HasSignal() {
    return GetSignalQuality() >= 0 ? 1 : 0;
}

std::string CGsmDevice::GetOperator() {
    return OperatorName(Transact("AT+COPS?\r"));
}

}  // namespace revovu
