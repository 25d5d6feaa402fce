// The device's message store: listing in text and PDU mode (GSM 07.05 3.4.2), deleting, and
// its size.
#include <algorithm>
#include <array>
#include <limits>

#include "device/at_parse.h"
#include "device/device_charset.h"
#include "device/gsm_device.h"
#include "device/text_status_report.h"
#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

// A full store of a slow phone takes a while to list. The wait is one of silence: as long as
// records keep coming the listing goes on.
const TimingConstant kListTimeout{"List Timeout", 12000};
// What a listing may take in all, per place of the store, on top of the silence: the longest
// PDU record (some 380 characters) at 9600 baud.
const TimingConstant kListTimePerPlace{"List Time Per Place", 500};
// The most places that count for that: a device that claims millions must not hold its port
// for days.
constexpr int64_t kMaxCountedPlaces = 10000;

constexpr std::string_view kListPrefix = "+CMGL:";
constexpr std::string_view kRecordHeader = "\r\n+CMGL:";
constexpr std::string_view kFinalOk = "\r\nOK\r";
constexpr std::string_view kLineEnd = "\r\n";

struct StatusName {
    std::string_view name;
    int32_t status;
};

// Tested in this order, a later match overriding an earlier one.
constexpr std::array<StatusName, 5> kStatusNames = {{
    {"REC UNREAD", kStatusReceivedUnread},
    {"REC READ", kStatusReceivedRead},
    {"STO UNSENT", kStatusStoredUnsent},
    {"STO SENT", kStatusStoredSent},
    {"ALL", kStatusAll},
}};

int32_t StatusOfName(std::string_view text, int32_t previous) {
    int32_t status = previous;
    for (const StatusName& entry : kStatusNames) {
        if (text.find(entry.name) != std::string_view::npos) {
            status = entry.status;
        }
    }
    return status;
}

// A number field up to the next comma; nullopt (the listing ends) when empty or missing.
std::optional<int32_t> NumberField(at::FieldReader& reader) {
    std::optional<std::string_view> field = reader.UpTo(',');
    if (!field || at::Trim(*field).empty()) {
        return std::nullopt;
    }
    return at::ReadNumber(at::Trim(*field));
}

// Where a text-mode record's text ends: at the next record header or at the final result of
// the listing, whichever comes first. A message text may hold line breaks and even a line
// "OK"; only the last "OK" line is the final result.
size_t TextRecordEnd(std::string_view response, size_t textStart) {
    size_t nextRecord = response.find(kRecordHeader, textStart);
    size_t finalResult = response.rfind(kFinalOk);
    if (finalResult != std::string_view::npos && finalResult < textStart) {
        finalResult = std::string_view::npos;
    }
    return std::min(nextRecord, finalResult);
}

// The blank line a device puts between records or before the final result.
std::string_view WithoutBlankLine(std::string_view text) {
    if (text.ends_with(kLineEnd)) {
        text.remove_suffix(kLineEnd.size());
    }
    return text;
}

// The listed record with that index (const or not, as the list).
template <class List>
auto FindByIndex(List& list, int32_t index) {
    return std::find_if(list.begin(), list.end(),
                        [index](const StoredMessage& m) { return m.index == index; });
}

// Moves past a CR and the LF after it.
void SkipLineEnd(at::FieldReader& reader) {
    if (reader.Peek() == '\n') {
        reader.Advance(1);
    }
}

// How long the listing of a store of that many places (-1: not known) may take.
ReadTime ListingTime(int32_t places) {
    const int64_t silence = kListTimeout.Ms();
    const int64_t whole = silence + std::clamp<int64_t>(places, 0, kMaxCountedPlaces) *
                                        static_cast<int64_t>(kListTimePerPlace.Ms());
    constexpr int64_t kLongest = std::numeric_limits<int32_t>::max();
    return ReadTime{static_cast<int32_t>(std::min(whole, kLongest)),
                    static_cast<int32_t>(std::min(silence, kLongest))};
}

}  // namespace

int CGsmDevice::DeleteMessage(int32_t index) {
    return TransactOk("AT+CMGD=" + std::to_string(index) + "\r") ? 1 : 0;
}

// "+CPMS: <mem1>,<used1>,<total1>,..." (GSM 07.05 3.2.2): the total of the first store.
int32_t CGsmDevice::GetStoreSize() {
    std::string response = Transact("AT+CPMS?\r");
    at::FieldReader reader(response);
    if (!reader.SkipPast(',') || !reader.SkipPast(',')) {
        return -1;
    }
    std::string_view digits = at::LeadingDigits(at::TrimLeft(reader.Rest()));
    if (digits.empty()) {
        return -1;
    }
    return at::ReadNumber(digits).value_or(-1);
}

int CGsmDevice::ListMessages() {
    messageList_.clear();
    reportList_.clear();
    if (messageFormat_ != kFormatText && messageFormat_ != kFormatPdu) {
        return 0;
    }
    // Asked first: the store's size bounds how long the listing may take.
    listedStoreSize_ = GetStoreSize();
    const ReadTime time = ListingTime(listedStoreSize_);
    if (messageFormat_ == kFormatText) {
        ListTextMessages(time);
    } else {
        ListPduMessages(time);
    }
    return static_cast<int>(messageList_.size());
}

const StoredMessage* CGsmDevice::FindStoredMessage(int32_t index) const {
    auto found = FindByIndex(messageList_, index);
    return found == messageList_.end() ? nullptr : &*found;
}

StoredMessage CGsmDevice::NewRecord() const {
    StoredMessage message;
    message.recipient = GetOwnNumber();
    message.port = GetPortName();
    return message;
}

StoredMessage CGsmDevice::DecodedRecord(const CPduCodec& codec) const {
    StoredMessage message = NewRecord();
    message.originator = codec.address;
    message.timeStamp = codec.timeStamp;
    message.timeZone = codec.timeZone;
    message.text = codec.text;
    message.eightBit = codec.eightBit;
    message.serviceCentre = codec.serviceCentre;
    message.unknownLanguage = codec.unknownLanguage;
    message.userDataHeader = codec.userDataHeader;
    message.header = codec.header;
    return message;
}

void CGsmDevice::SetTextTimeStamp(StoredMessage& message,
                                  std::optional<std::string_view> timeStamp) const {
    message.timeStamp = OleDate::Now();
    message.timeZone = 0;
    if (timeStamp && !at::ParseTextTimeStamp(*timeStamp, message.timeStamp, message.timeZone)) {
        message.timeStamp = OleDate::Now();
        message.timeZone = 0;
    }
}

// A status record of the store, kept apart from the messages; one that does not read stays in
// the store unreported.
void CGsmDevice::KeepReport(std::optional<DeliveryReport> report, int32_t index, int32_t status) {
    if (!report) {
        return;
    }
    report->index = index;
    report->status = status;
    report->port = GetPortName();
    reportList_.push_back(std::move(*report));
}

// Records "+CMGL: <index>,<stat>,<oa>,[<alpha>][,<scts>]", the text on the lines after (on the
// one line after, in a set of digits), and status records "+CMGL: <index>,<stat>,<fo>,...". A
// record whose text does not read in the device's character set is passed over: it stays in the
// store.
void CGsmDevice::ListTextMessages(const ReadTime& time) {
    std::string response = Transact("AT+CMGL=\"ALL\"\r", time,
                                    ResponseRule{.expected = {}, .echo = {}, .textListing = true});
    const bool digits = charset::CarriesDigits(DeviceCharacterSet());
    int32_t status = -1;
    at::FieldReader reader(response);
    while (reader.SkipPast(kListPrefix)) {
        std::optional<std::string_view> header = reader.UpTo('\r');
        if (!header) {
            return;
        }
        at::FieldReader fields(*header);
        std::optional<int32_t> index = NumberField(fields);
        std::optional<std::string_view> statusText = fields.UpTo(',');
        if (!index || !statusText || at::Trim(*statusText).empty()) {
            return;
        }
        status = StatusOfName(at::Trim(*statusText), status);
        if (at::IsTextStatusReport(fields.Rest())) {
            KeepReport(at::ReadTextStatusReport(at::Trim(fields.Rest())), *index, status);
            continue;  // no text line follows
        }
        std::optional<at::TextHeaderFields> rest = at::ReadTextHeaderFields(fields.Rest());
        if (!rest) {
            return;
        }
        SkipLineEnd(reader);
        size_t textStart = response.size() - reader.Rest().size();
        size_t textEnd =
            digits ? response.find('\r', textStart) : TextRecordEnd(response, textStart);
        if (textEnd == std::string::npos) {
            return;
        }
        std::string_view field(response.data() + textStart, textEnd - textStart);
        reader.Advance(textEnd - textStart);
        std::optional<std::string> text = TextFromDevice(digits ? field : WithoutBlankLine(field));
        if (!text) {
            continue;
        }
        StoredMessage message = NewRecord();
        message.index = *index;
        message.status = status;
        message.originator = std::move(rest->originator);
        SetTextTimeStamp(message, rest->timeStamp);
        message.text = std::move(*text);
        messageList_.push_back(std::move(message));
    }
}

// Records "+CMGL: <index>,<stat>,[<alpha>],<length>", the PDU on the next line. A record
// that does not decode (a reserved type) or is a status report is passed over.
void CGsmDevice::ListPduMessages(const ReadTime& time) {
    std::string response = Transact("AT+CMGL=4\r", time, ResponseRule{});
    at::FieldReader reader(response);
    while (reader.SkipPast(kListPrefix)) {
        std::optional<int32_t> index = NumberField(reader);
        std::optional<int32_t> status = NumberField(reader);
        if (!index || !status || !reader.SkipPast('\r')) {
            return;
        }
        std::optional<std::string_view> pdu = reader.UpTo('\r');
        if (!pdu) {
            return;
        }
        CPduCodec codec;
        if (!codec.Decode(at::Trim(*pdu), smscInPdu_ != 0)) {
            continue;
        }
        if (codec.messageType == pdu::kStatusReportType) {
            KeepReport(ReportOf(codec), *index, *status);
            continue;
        }
        StoredMessage message = DecodedRecord(codec);
        message.index = *index;
        message.status = *status;
        auto listed = FindByIndex(messageList_, *index);
        if (listed != messageList_.end()) {
            *listed = std::move(message);
        } else {
            messageList_.push_back(std::move(message));
        }
    }
}

// Digits stand on one line; white space around them is no part of the text.
std::optional<std::string> CGsmDevice::TextFromDevice(std::string_view field) const {
    const std::string set = DeviceCharacterSet();
    return charset::FromDevice(charset::CarriesDigits(set) ? at::Trim(field) : field, set);
}

}  // namespace revovu
