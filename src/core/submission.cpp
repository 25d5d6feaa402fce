#include "core/submission.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "device/at_parse.h"
#include "pdu/nbs_header.h"
#include "revovu/revovu.h"
#include "spool/splitter.h"

namespace revovu {
namespace {

// Takes the text up to the next '|' and moves past it; nullopt when there is none.
std::optional<std::string_view> TakeField(std::string_view& rest) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view field = rest.substr(0, bar);
    rest.remove_prefix(bar + 1);
    return field;
}

// "%d" on a piece: leading blanks and a sign allowed, stops at the first non-digit, 0 when
// there is no number.
int ReadDecimal(std::string_view text) {
    const std::string piece(text);
    return static_cast<int>(std::strtol(piece.c_str(), nullptr, 10));
}

std::string_view Piece(std::string_view text, size_t offset, size_t length) {
    return offset >= text.size() ? std::string_view() : text.substr(offset, length);
}

// The measure of the outbox: units of the coding its parts go out in.
struct TextMeasure {
    size_t units = 0;      // of the text alone
    size_t addBefore = 0;  // of the add-before text
    size_t message = 0;    // what one message holds
};

TextMeasure MeasureEntry(const COutboxEntry& entry) {
    const pdu::TextCoding coding = PartCoding(entry);
    return {UnitsOfText(entry.text, coding), UnitsOfText(entry.addBefore, coding),
            RoomOfOneMessage(entry, coding)};
}

// A service that does not split sends the text as one message.
bool TooLongForOneMessage(const TextMeasure& measure) {
    return measure.units > measure.message;
}

// Counted by the outbox's own splitting, which runs only for texts longer than one message;
// no part holds more than one message, so a far longer text is refused without being split.
bool NeedsTooManyParts(const COutboxEntry& entry, const TextMeasure& measure, uint32_t maxParts) {
    if (!entry.splitting || measure.units + measure.addBefore <= measure.message) {
        return false;
    }
    if (measure.units > static_cast<size_t>(maxParts) * measure.message) {
        return true;
    }
    std::vector<std::string> parts;
    CNbsHeader nbs;  // a header of its own: counting hands out no reference
    const int32_t count = SplitForSending(parts, entry, nbs);
    // The socket splitting makes no segments for a text it cannot number, nor concatenation
    // parts for one of more than a header can number.
    return (count == 0 && entry.nbsSplitting) || (count == kNoParts && Concatenates(entry)) ||
           (count > 0 && static_cast<uint32_t>(count) > maxParts);
}

}  // namespace

std::string BuildMessageRecord(std::string_view service, std::string_view destination,
                               std::string_view originator, OleDate sendTime, int32_t options,
                               std::string_view text) {
    std::string record;
    record.reserve(service.size() + destination.size() + originator.size() + text.size() + 32);
    record.append(service).append("|").append(destination).append("|").append(originator);
    record.append("|").append(sendTime.Format("%d%m%Y%H%M%S")).append("|");
    record.append(std::to_string(options)).append("|").append(text);
    return record;
}

std::string CompleteDestination(std::string_view destination) {
    const size_t first = destination.find(';');
    if (first == std::string_view::npos) {
        return std::string(destination);
    }
    const std::string_view country = destination.substr(0, first);
    const std::string_view rest = destination.substr(first + 1);
    const size_t second = rest.find(';');
    if (second == std::string_view::npos) {
        return {};
    }
    std::string completed = country.empty() ? "" : "+" + std::string(country);
    completed.append(rest.substr(0, second)).append(rest.substr(second + 1));
    return completed;
}

OleDate ReadSendTime(std::string_view text) {
    if (text.empty()) {
        return OleDate::FromValue(0.0);
    }
    return OleDate::FromFields(ReadDecimal(Piece(text, 4, 4)), ReadDecimal(Piece(text, 2, 2)),
                               ReadDecimal(Piece(text, 0, 2)), ReadDecimal(Piece(text, 8, 2)),
                               ReadDecimal(Piece(text, 10, 2)), ReadDecimal(Piece(text, 12, 2)));
}

SubmittedEntry EntryFromRecord(std::string_view record, const std::string& workstation,
                               int32_t messageId, const CServiceList& services, OleDate now,
                               uint32_t maxParts) {
    SubmittedEntry result;
    std::string_view rest = record;
    auto serviceName = TakeField(rest);
    auto destination = TakeField(rest);
    auto originator = TakeField(rest);  // accepted, not used
    auto sendTimeText = TakeField(rest);
    auto optionsText = TakeField(rest);
    if (record.empty() || !serviceName || !destination || !originator || !sendTimeText ||
        !optionsText) {
        result.status = REVOVU_MALFORMED;
        return result;
    }
    // The device judges the semi-octets a to c by its message format; what is no number at
    // all is refused here.
    const std::optional<std::string> completed =
        at::TypedNumber(CompleteDestination(*destination), true);
    if (!completed || completed->empty()) {
        result.status = REVOVU_MALFORMED;
        return result;
    }
    const std::string name =
        serviceName->empty() ? services.defaultName() : std::string(*serviceName);
    CService service;
    if (!services.Find(name, service)) {
        result.status = REVOVU_NO_SUCH_SERVICE;
        return result;
    }
    OleDate sendTime = ReadSendTime(*sendTimeText);
    if (!sendTime.valid() || sendTime.value() < now.value()) {
        sendTime = now;
    }
    int32_t options = ReadDecimal(*optionsText);
    if (options == 0) {
        options = service.defaultOptions;
    }
    if (service.statusReport) {
        options |= kOptionStatusReport;
    }
    COutboxEntry& entry = result.entry;
    entry.destination = *completed;
    entry.portName = service.port;
    entry.serviceName = name;
    entry.lastActionTime = now;
    entry.sendTime = sendTime;
    entry.text = std::string(rest);
    entry.smsc = at::CleanedNumber(service.smsc);
    entry.workstation = workstation;
    entry.splitting = service.splitting;
    entry.optimizeSplitting = service.optimizeSplitting;
    entry.enumerateSplitting = service.enumerateSplitting;
    entry.nbsSplitting = service.nbsSplitting;
    entry.status = kEntryQueued;
    entry.messageId = messageId;
    entry.options = options;
    entry.resendAttempts = service.resendAttempts;
    entry.addBefore = service.addBeforeMessage;
    entry.useNotificationString = service.useNotificationString;
    entry.alphabet = service.alphabet;
    entry.concatenate = service.concatenate;
    const TextMeasure measure = MeasureEntry(entry);
    if ((!entry.splitting && TooLongForOneMessage(measure)) ||
        NeedsTooManyParts(entry, measure, maxParts)) {
        result.status = REVOVU_TEXT_TOO_LONG;
    }
    return result;
}

}  // namespace revovu
