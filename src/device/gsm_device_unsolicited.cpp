// Indications the device pushes without being asked (GSM 07.05 3.4.1): new messages ("+CMT:"
// in text and in PDU mode), delivery reports ("+CDS:" likewise) and the notices of what it
// stored ("+CMTI:", "+CDSI:"). Every received chunk passes through here on the reader thread;
// an indication may arrive split anywhere, and one chunk may carry several.
#include <array>

#include "device/at_parse.h"
#include "device/gsm_device.h"
#include "device/text_status_report.h"
#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

constexpr std::string_view kMessagePrefix = "+CMT:";
constexpr std::string_view kReportPrefix = "+CDS:";
constexpr std::array<std::string_view, 2> kStoreNoticePrefixes = {"+CMTI:", "+CDSI:"};
constexpr std::array<std::string_view, 4> kIndicationPrefixes = {
    kMessagePrefix, kReportPrefix, kStoreNoticePrefixes[0], kStoreNoticePrefixes[1]};

// Where the first indication begins, from that position on; npos for none.
size_t FindIndication(std::string_view buffer, size_t from = 0) {
    size_t first = std::string_view::npos;
    for (std::string_view prefix : kIndicationPrefixes) {
        first = std::min(first, buffer.find(prefix, from));
    }
    return first;
}

// The part of the buffer's end that could be the start of an indication's prefix, which the
// next chunk may complete.
std::string_view PossiblePrefixStart(std::string_view buffer) {
    size_t longest = 0;
    for (std::string_view prefix : kIndicationPrefixes) {
        for (size_t length = prefix.size() - 1; length > longest; --length) {
            if (buffer.ends_with(prefix.substr(0, length))) {
                longest = length;
                break;
            }
        }
    }
    return buffer.substr(buffer.size() - longest);
}

// The PDU form "+CMT: [<alpha>],<length>": one comma outside the quotes of the name, then the
// length in octets. A text-mode header has at least two (after the originator and the name).
bool IsPduHeader(std::string_view header) {
    size_t commas = 0;
    size_t lastComma = 0;
    bool quoted = false;
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == '"') {
            quoted = !quoted;
        } else if (header[i] == ',' && !quoted) {
            ++commas;
            lastComma = i;
        }
    }
    if (commas != 1) {
        return false;
    }
    std::string_view length = at::Trim(header.substr(lastComma + 1));
    return !length.empty() && at::LeadingDigits(length).size() == length.size();
}

// The PDU form "+CDS: <length>": the length alone; the text form has seven fields.
bool IsReportPduHeader(std::string_view header) {
    std::string_view length = at::Trim(header);
    return !length.empty() && at::LeadingDigits(length).size() == length.size();
}

}  // namespace

void CGsmDevice::OnReceive(std::string chunk) {
    LogReceived(chunk);
    unsolicitedBuffer_ += chunk;
    TakeIndications();
    while (unsolicitedBuffer_.size() > kReceiveBufferLimit) {
        DropOldestIndication();
        TakeIndications();
    }
}

// Every complete indication in the buffer; what is left is the start of one, or of its prefix.
void CGsmDevice::TakeIndications() {
    while (true) {
        size_t found = FindIndication(unsolicitedBuffer_);
        if (found == std::string::npos) {
            unsolicitedBuffer_ = std::string(PossiblePrefixStart(unsolicitedBuffer_));
            return;
        }
        unsolicitedBuffer_.erase(0, found);  // what came before is no indication
        if (!TakeIndication()) {
            return;  // incomplete: wait for more
        }
    }
}

// An indication still incomplete when the buffer is full never will be (the receive buffer is
// capped alike): it goes, and what follows it stays.
void CGsmDevice::DropOldestIndication() {
    size_t next = FindIndication(unsolicitedBuffer_, 1);
    if (next == std::string::npos) {
        unsolicitedBuffer_ = std::string(PossiblePrefixStart(unsolicitedBuffer_));
    } else {
        unsolicitedBuffer_.erase(0, next);
    }
}

// Reads the indication at the start of the buffer. False while it is incomplete.
bool CGsmDevice::TakeIndication() {
    std::string_view buffer = unsolicitedBuffer_;
    if (buffer.starts_with(kMessagePrefix)) {
        return TakeMessageIndication();
    }
    if (buffer.starts_with(kReportPrefix)) {
        return TakeReportIndication();
    }
    return TakeStoreNotice();
}

// The header line and the text or the PDU on the next line. False while either line is
// incomplete. A header of neither form is dropped with its line, and a PDU that does not
// decode or a text that does not read in the device's set with both lines, so neither can
// take later command responses for its fields.
bool CGsmDevice::TakeMessageIndication() {
    std::string_view buffer = unsolicitedBuffer_;
    at::FieldReader reader(buffer);
    reader.Advance(kMessagePrefix.size());
    std::optional<std::string_view> header = reader.UpTo('\r');
    if (!header) {
        return false;
    }
    bool pduForm = IsPduHeader(*header);
    std::optional<at::TextHeaderFields> fields;
    if (!pduForm) {
        fields = at::ReadTextHeaderFields(*header);
        if (!fields || !fields->timeStampField) {
            unsolicitedBuffer_.erase(0, buffer.size() - reader.Rest().size());
            return true;
        }
    }
    if (reader.Peek() == '\n') {
        reader.Advance(1);
    }
    std::optional<std::string_view> line = reader.UpTo('\r');
    if (!line) {
        return false;
    }
    std::optional<StoredMessage> message =
        pduForm ? PushedPduMessage(*line) : PushedTextMessage(*fields, *line);
    unsolicitedBuffer_.erase(0, buffer.size() - reader.Rest().size());
    if (message) {
        DeliverIndication(*message);
    }
    return true;
}

// "+CDS: <length>" with the PDU on the next line, or the text form's fields on the one line.
// A report that does not read is dropped with its lines.
bool CGsmDevice::TakeReportIndication() {
    std::string_view buffer = unsolicitedBuffer_;
    at::FieldReader reader(buffer);
    reader.Advance(kReportPrefix.size());
    std::optional<std::string_view> header = reader.UpTo('\r');
    if (!header) {
        return false;
    }
    std::optional<DeliveryReport> report;
    if (IsReportPduHeader(*header)) {
        if (reader.Peek() == '\n') {
            reader.Advance(1);
        }
        std::optional<std::string_view> line = reader.UpTo('\r');
        if (!line) {
            return false;
        }
        report = DecodedReport(*line);
    } else {
        report = at::ReadTextStatusReport(at::Trim(*header));
    }
    unsolicitedBuffer_.erase(0, buffer.size() - reader.Rest().size());
    if (report) {
        report->port = GetPortName();
        DeliveryReportCallback callback;
        {
            std::lock_guard lock(sharedMutex_);
            callback = deliveryReportCallback_;
        }
        if (callback) {
            callback(*report);
        }
    }
    return true;
}

// "+CMTI: <mem>,<index>" or "+CDSI: ...": one line; the listing reads what it names.
bool CGsmDevice::TakeStoreNotice() {
    const size_t end = unsolicitedBuffer_.find('\r');
    if (end == std::string::npos) {
        return false;
    }
    unsolicitedBuffer_.erase(0, end + 1);
    StoreNoticeCallback callback;
    {
        std::lock_guard lock(sharedMutex_);
        callback = storeNoticeCallback_;
    }
    if (callback) {
        callback();
    }
    return true;
}

// The service-centre field leads the PDU as in a listing, unless the model leaves it out.
std::optional<DeliveryReport> CGsmDevice::DecodedReport(std::string_view pdu) const {
    CPduCodec codec;
    if (!codec.Decode(at::Trim(pdu), smscInPdu_ != 0) ||
        codec.messageType != pdu::kStatusReportType) {
        return std::nullopt;
    }
    return ReportOf(codec);
}

DeliveryReport CGsmDevice::ReportOf(const CPduCodec& codec) const {
    DeliveryReport report;
    report.port = GetPortName();
    report.messageReference = codec.messageReference;
    report.recipient = codec.address;
    report.submitted = codec.timeStamp;
    report.discharged = codec.dischargeTime;
    report.dischargeZone = codec.dischargeZone;
    report.reportStatus = codec.reportStatus;
    return report;
}

// "+CMT: <oa>,[<alpha>],<scts>", the text on the next line in the device's character set.
std::optional<StoredMessage> CGsmDevice::PushedTextMessage(const at::TextHeaderFields& fields,
                                                           std::string_view text) const {
    std::optional<std::string> utf8 = TextFromDevice(text);
    if (!utf8) {
        return std::nullopt;
    }
    StoredMessage message = NewRecord();
    message.index = kPushedMessageIndex;
    message.status = kStatusReceivedUnread;
    message.originator = fields.originator;
    SetTextTimeStamp(message, fields.timeStamp);
    message.text = std::move(*utf8);
    return message;
}

// The service-centre field leads the PDU as in a listing, unless the model leaves it out.
std::optional<StoredMessage> CGsmDevice::PushedPduMessage(std::string_view pdu) const {
    CPduCodec codec;
    if (!codec.Decode(at::Trim(pdu), smscInPdu_ != 0) ||
        codec.messageType == pdu::kStatusReportType) {
        return std::nullopt;
    }
    StoredMessage message = DecodedRecord(codec);
    message.index = kPushedMessageIndex;
    message.status = kStatusReceivedUnread;
    return message;
}

void CGsmDevice::DeliverIndication(const StoredMessage& message) {
    NewMessageCallback callback;
    {
        std::lock_guard lock(sharedMutex_);
        callback = newMessageCallback_;
    }
    if (callback) {
        callback(message);
    }
}

}  // namespace revovu
