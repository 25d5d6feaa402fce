// The text-mode parameters of AT+CSMP (GSM 07.05 3.3.2): first octet, validity period,
// protocol identifier and data coding of the messages sent in text mode.
#include <algorithm>

#include "device/at_parse.h"
#include "device/gsm_device.h"

namespace revovu {
namespace {

// The values of GSM 07.05 for an SMS-SUBMIT (a relative validity period of one day), for a
// device whose own cannot be read.
constexpr std::string_view kDefaultLeadingParameters = "17,167,0";
constexpr std::string_view kDefaultDataCoding = "0";

struct TextParameters {
    std::string
        leading;  // first octet, validity period, protocol identifier, as the device has them
    std::string dataCoding;
};

// Only what those values hold (an absolute validity period is a quoted time stamp), so that
// what the device answered can go into a command line again.
bool IsParameterText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') ||
               std::string_view(",\"/:+- ").find(c) != std::string_view::npos;
    });
}

// "+CSMP: <fo>,<vp>,<pid>,<dcs>": the data coding is the value after the last comma.
std::optional<TextParameters> ReadTextParameters(std::string_view response) {
    std::optional<std::string_view> values = at::AfterPrefix(response, "+CSMP:");
    if (!at::HasOk(response) || !values) {
        return std::nullopt;
    }
    std::optional<std::string_view> line = at::FieldReader(*values).UpTo('\r');
    if (!line) {
        return std::nullopt;
    }
    const std::string_view all = at::Trim(*line);
    const size_t lastComma = all.rfind(',');
    if (lastComma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view leading = at::Trim(all.substr(0, lastComma));
    const std::string_view dataCoding = at::Trim(all.substr(lastComma + 1));
    if (!IsParameterText(leading) || dataCoding.empty() ||
        at::LeadingDigits(dataCoding).size() != dataCoding.size()) {
        return std::nullopt;
    }
    return TextParameters{std::string(leading), std::string(dataCoding)};
}

// The leading values with the bits set in the first octet; nullopt when it is no number.
std::optional<std::string> WithFirstOctetBits(std::string_view leading, int32_t bits) {
    if (bits == 0) {
        return std::string(leading);
    }
    const size_t comma = leading.find(',');
    std::optional<int32_t> firstOctet = at::ReadNumber(at::Trim(leading.substr(0, comma)));
    if (!firstOctet || *firstOctet < 0 || *firstOctet > 255) {
        return std::nullopt;
    }
    std::string rest = comma == std::string_view::npos ? "" : std::string(leading.substr(comma));
    return std::to_string(*firstOctet | bits) + rest;
}

}  // namespace

std::optional<std::string> CGsmDevice::SwitchTextParameters(int32_t firstOctetBits,
                                                            std::string_view dataCoding) {
    TextParameters own = ReadTextParameters(Transact("AT+CSMP?\r"))
                             .value_or(TextParameters{std::string(kDefaultLeadingParameters),
                                                      std::string(kDefaultDataCoding)});
    std::optional<std::string> leading = WithFirstOctetBits(own.leading, firstOctetBits);
    const std::string_view coding = dataCoding.empty() ? own.dataCoding : dataCoding;
    if (!leading || !TransactOk("AT+CSMP=" + *leading + "," + std::string(coding) + "\r")) {
        return std::nullopt;
    }
    return own.leading + "," + own.dataCoding;
}

}  // namespace revovu
