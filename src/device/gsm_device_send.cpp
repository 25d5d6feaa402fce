// Sending one message with AT+CMGS (GSM 07.05 3.5.1), in PDU or text mode.
#include <thread>

#include "device/at_parse.h"
#include "device/character_set_scope.h"
#include "device/device_charset.h"
#include "device/gsm_device.h"
#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

// The device needs a moment after the command before its prompt can be trusted.
const TimingConstant kPromptDelay{"Prompt Delay", 300};
const TimingConstant kPromptTimeout{"Prompt Timeout", 12000};
// Sending waits for the network; GSM 07.05 allows it well over half a minute.
const TimingConstant kSendTimeout{"Send Timeout", 60000};
// An error line whose end had not arrived with the rest.
const TimingConstant kSendErrorLineTimeout{"Send Error Line Timeout", 2000};
// Some phones are not ready for the next command right after the send result.
const TimingConstant kSendSettle{"Send Settle", 800};

constexpr std::string_view kCmgsLine = "\r\n+CMGS:";
constexpr std::string_view kCmsErrorLine = "\r\n+CMS ERROR:";

// The empty SMSC field of GSM 04.11: the device sends through the centre it holds.
constexpr std::string_view kOwnServiceCentreField = "00";

// What the device answered to the message: the reference, or the "+CMS ERROR:" code.
struct SendOutcome {
    bool completeLine = true;
    bool failed = false;
    int32_t value = 0;
};

int32_t LeadingNumber(std::string_view text) {
    std::string cleaned = at::RemoveChar(text, ',');
    return at::ReadNumber(at::LeadingDigits(at::Trim(cleaned))).value_or(0);
}

SendOutcome ReadOutcome(std::string_view response) {
    SendOutcome outcome;
    if (size_t found = response.find(kCmgsLine); found != std::string_view::npos) {
        std::string_view rest = response.substr(found + kCmgsLine.size());
        size_t end = rest.find('\r');
        outcome.completeLine = end != std::string_view::npos;
        outcome.value = LeadingNumber(rest.substr(0, end));
    } else if (size_t found = response.find(kCmsErrorLine); found != std::string_view::npos) {
        std::string_view rest = response.substr(found + kCmsErrorLine.size());
        outcome.failed = true;
        outcome.value = LeadingNumber(rest.substr(0, rest.find('\r')));
    }
    return outcome;
}

// What the device said after its echo of the message; nothing while the echo is incomplete.
std::string AnswerAfterEcho(std::string_view response, std::string_view echo) {
    size_t echoEnd = EchoEnd(response, echo);
    return echoEnd == std::string_view::npos ? std::string()
                                             : std::string(response.substr(echoEnd));
}

// The error line has begun but its CR has not come yet.
bool ErrorLineIncomplete(std::string_view response) {
    if (response.find(kCmsErrorLine) == std::string_view::npos) {
        return false;
    }
    size_t last = response.rfind("+CMS ERROR:");
    return response.find('\r', last) == std::string_view::npos;
}

void SetIfGiven(int32_t* out, int32_t value) {
    if (out != nullptr) {
        *out = value;
    }
}

// The error code of a part that needs UCS2 from a device that refuses to switch to it:
// "operation not supported" (GSM 07.05 3.2.5), never one the device itself could have sent
// about the message.
constexpr int32_t kSwitchRefused = 303;

// The data coding of AT+CSMP (GSM 03.38 4) for a message in UCS2.
constexpr std::string_view kUcs2DataCoding = "8";

// The text in the set, where the set has a place for every character and nothing of it would
// end, cancel or edit the message on the line (GSM codes below 0x20 other than CR and LF do).
std::optional<std::string> LineBody(std::string_view text, std::string_view set) {
    std::optional<std::string> body = charset::ToDevice(text, set);
    if (!body || !at::IsLineText(*body, at::kMessageLineEnds)) {
        return std::nullopt;
    }
    return body;
}

}  // namespace

// The number a message goes to must not be able to change the command: only the characters
// a number holds, and in PDU mode the semi-octets a to c as well.
bool CGsmDevice::AcceptsDestination(std::string_view number) const {
    return at::IsNumberText(number, messageFormat_ == kFormatPdu);
}

// The centre travels in the PDU (semi-octets allowed) or through AT+CSCA (digits only).
bool CGsmDevice::AcceptsServiceCentre(std::string_view number) const {
    return at::IsNumberText(number, NamesCentreInPdu());
}

// Only a PDU carries the centre; in text mode the flag for PDUs has nothing to act on.
bool CGsmDevice::NamesCentreInPdu() const {
    return messageFormat_ == kFormatPdu && smscInPdu_ != 0;
}

// Text goes out as it is: nothing in it may end or cancel the message, or edit it inside the
// device; its line ends belong to the text.
bool CGsmDevice::AcceptsMessageText(std::string_view text) const {
    if (messageFormat_ != kFormatText || charset::CarriesDigits(DeviceCharacterSet())) {
        return true;  // PDU and text in a set of digits carry only hexadecimal digits
    }
    return at::IsLineText(text, at::kMessageLineEnds);
}

// A centre named in front of the PDU needs no command. Otherwise only AT+CSCA gets it to the
// device, unless the device is known to hold it already: a centre that was only named in PDUs
// is not one the device holds.
void CGsmDevice::ChooseServiceCentre(std::string_view number) {
    if (number.empty()) {
        return;
    }
    if (NamesCentreInPdu()) {
        if (number != deviceSmsc_) {
            deviceSmsc_ = std::string(number);
            smscOnlyNamed_ = true;
        }
        return;
    }
    if (number != deviceSmsc_ || smscOnlyNamed_) {
        SetSMSC(number);  // a device that refuses it sends through the centre it has
    }
}

std::string CGsmDevice::ServiceCentreField() const {
    std::string field = CPduCodec::EncodeServiceCentre(deviceSmsc_);
    return field.empty() ? std::string(kOwnServiceCentreField) : field;
}

int CGsmDevice::SendMessage(std::string_view number, std::string_view text, int32_t* reference,
                            int32_t* errorCode, const SubmitForm& form) {
    SetIfGiven(reference, -1);
    SetIfGiven(errorCode, -1);
    if (messageFormat_ != kFormatPdu && messageFormat_ != kFormatText) {
        return 0;
    }
    std::string_view centre = form.smsc.empty() ? std::string_view(defaultSmsc_) : form.smsc;
    if (!AcceptsDestination(number) || !AcceptsServiceCentre(centre) || !AcceptsMessageText(text)) {
        SetIfGiven(errorCode, kSendRefused);
        return 0;
    }
    if (messageFormat_ == kFormatText) {
        ChooseServiceCentre(centre);
        return SendTextWithReport(number, text, form, reference, errorCode);
    }
    CPduCodec codec;
    codec.eightBit = form.eightBit ? 1 : 0;
    codec.flash = form.flash ? 1 : 0;
    codec.coding = form.coding;
    codec.userDataHeader = form.header;
    codec.statusReportRequest = form.statusReport ? 1 : 0;
    std::string tpdu = codec.EncodeSubmit(number, text);
    if (tpdu.empty()) {
        SetIfGiven(errorCode, kSendRefused);
        return 0;
    }
    ChooseServiceCentre(centre);
    std::string body = smscInPdu_ ? ServiceCentreField() + tpdu : tpdu;
    return SendPrompted(std::to_string(tpdu.size() / 2), body, reference, errorCode);
}

// A report is asked for with the first octet of AT+CSMP (GSM 07.05 3.3.2), for this message
// only: the device's own parameters are put back afterwards.
int CGsmDevice::SendTextWithReport(std::string_view number, std::string_view text,
                                   const SubmitForm& form, int32_t* reference, int32_t* errorCode) {
    if (!form.statusReport) {
        return SendTextMessage(number, text, form.coding, reference, errorCode);
    }
    std::optional<std::string> ownParameters = SwitchTextParameters(kStatusReportRequestBit);
    if (!ownParameters) {
        SetIfGiven(errorCode, kSwitchRefused);
        return 0;
    }
    const int sent = SendTextMessage(number, text, form.coding, reference, errorCode);
    TransactOk("AT+CSMP=" + *ownParameters + "\r");
    return sent;
}

int CGsmDevice::SendTextMessage(std::string_view number, std::string_view text,
                                pdu::TextCoding coding, int32_t* reference, int32_t* errorCode) {
    const std::string parameter = "\"" + std::string(number) + "\"";
    if (coding != pdu::TextCoding::kUcs2) {
        if (std::optional<std::string> body = LineBody(text, DeviceCharacterSet())) {
            return SendPrompted(parameter, *body, reference, errorCode);
        }
    }
    return SendInUcs2(parameter, text, coding, reference, errorCode);
}

// The device takes the text as UTF-16 digits and codes it for the air as the data coding of
// AT+CSMP says: a text of the default alphabet stays 7-bit, one that needs UCS2 gets that
// coding for this message. Both settings are the device's own again afterwards.
int CGsmDevice::SendInUcs2(std::string_view parameter, std::string_view text,
                           pdu::TextCoding coding, int32_t* reference, int32_t* errorCode) {
    std::optional<std::string> body = charset::ToDevice(text, charset::CharacterSet::kUcs2);
    if (!body) {
        SetIfGiven(errorCode, kSendRefused);  // no UTF-8 text
        return 0;
    }
    CharacterSetScope ucs2(*this, charset::kUcs2Name);
    if (!ucs2.InForce()) {
        SetIfGiven(errorCode, kSwitchRefused);
        return 0;
    }
    std::optional<std::string> ownParameters;
    if (coding == pdu::TextCoding::kUcs2) {
        ownParameters = SwitchTextParameters(0, kUcs2DataCoding);
        if (!ownParameters) {
            SetIfGiven(errorCode, kSwitchRefused);
            return 0;
        }
    }
    const int sent = SendPrompted(parameter, *body, reference, errorCode);
    if (ownParameters) {
        TransactOk("AT+CSMP=" + *ownParameters + "\r");
    }
    return sent;
}

std::string CGsmDevice::Prompt(std::string_view command) {
    Write(command);
    std::this_thread::sleep_for(kPromptDelay.Duration());
    return Read(static_cast<int32_t>(kPromptTimeout.Ms()), ">");
}

int CGsmDevice::SendPrompted(std::string_view parameter, std::string_view body, int32_t* reference,
                             int32_t* errorCode) {
    const std::string command = "AT+CMGS=" + std::string(parameter) + "\r";
    std::string prompt = Prompt(command);
    if (prompt.find('>') == std::string::npos) {
        Write(std::string(1, at::kEscape));
        // A device that refuses the command itself (a number its message format cannot take)
        // says why as it would for the message.
        if (const SendOutcome refusal = ReadOutcome(prompt); refusal.failed) {
            SetIfGiven(errorCode, refusal.value);
        }
        return 0;
    }
    // A device that echoed the command echoes the message as well, and an "OK" line or an
    // error line in the text must not pass for its answer.
    const bool echoes = prompt.find(command.substr(0, command.size() - 1)) != std::string::npos;
    const std::string_view echo = echoes ? body : std::string_view();
    std::string answer = AnswerAfterEcho(
        Transact(std::string(body) + at::kCtrlZ,
                 ReadTime{static_cast<int32_t>(kSendTimeout.Ms()), 0},
                 ResponseRule{.expected = kCmsErrorLine, .echo = echo, .textListing = false}),
        echo);
    if (ErrorLineIncomplete(answer)) {
        answer += Read(static_cast<int32_t>(kSendErrorLineTimeout.Ms()), "\r");
    }
    std::this_thread::sleep_for(kSendSettle.Duration());

    SendOutcome outcome = ReadOutcome(answer);
    if (!outcome.completeLine) {
        return 0;
    }
    SetIfGiven(outcome.failed ? errorCode : reference, outcome.value);
    return at::HasOk(answer) && !outcome.failed ? 1 : 0;
}

}  // namespace revovu
