/*
 * Recognises a text-mode status report by its first field and turns its line into a
 * DeliveryReport. Reading repeats the recognition test, then splits the line at unquoted commas
 * and converts the fields by position. A bad count, number or time stamp rejects the whole line,
 * while a recipient that is no number only leaves that field empty. Nothing is kept between calls.
 */
#include "device/text_status_report.h"

#include <vector>

#include "device/at_parse.h"

namespace revovu::at {
namespace {

// GSM 03.40 9.2.3.1: TP-MTI in the two low bits of the first octet.
constexpr int32_t kMessageTypeMask = 0x03;
constexpr int32_t kStatusReportType = 0x02;
constexpr size_t kReportFields = 7;
constexpr int32_t kLargestOctet = 255;

// The fields between commas, a comma inside double quotes (the one of a time stamp) kept.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    bool quoted = false;
    size_t start = 0;
    // Runs one step past the end so the last field is pushed too; the size test comes first and
    // keeps line[i] in range. An empty line gives one empty field.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || (line[i] == ',' && !quoted)) {
            fields.push_back(Trim(line.substr(start, i - start)));
            start = i + 1;
        } else if (line[i] == '"') {
            quoted = !quoted;
        }
    }
    return fields;
}

// Accepts a field only if its leading digits are all of it, so "12x" and an empty field give
// nullopt.
std::optional<int32_t> WholeNumber(std::string_view field) {
    if (field.empty() || LeadingDigits(field).size() != field.size()) {
        return std::nullopt;
    }
    return ReadNumber(field);
}

}  // namespace

bool IsTextStatusReport(std::string_view fields) {
    FieldReader reader(fields);
    std::optional<std::string_view> first = reader.UpTo(',');
    std::optional<int32_t> firstOctet = first ? WholeNumber(Trim(*first)) : std::nullopt;
    // A first octet of 6 passes (6 & 3 = 2); 4 does not (4 & 3 = 0).
    return firstOctet && (*firstOctet & kMessageTypeMask) == kStatusReportType;
}

bool IsListedTextStatusReport(std::string_view header) {
    FieldReader reader(header);
    return reader.SkipPast(',') && reader.SkipPast(',') && IsTextStatusReport(reader.Rest());
}

std::optional<DeliveryReport> ReadTextStatusReport(std::string_view line) {
    if (!IsTextStatusReport(line)) {
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = SplitFields(line);
    // Must precede the indexing below, which reaches fields[6]. An unclosed quote swallows later
    // commas and so fails here.
    if (fields.size() != kReportFields) {
        return std::nullopt;
    }
    std::optional<int32_t> reference = WholeNumber(fields[1]);
    std::optional<int32_t> status = WholeNumber(fields[6]);
    std::optional<std::string_view> submitted = QuotedText(fields[4]);
    std::optional<std::string_view> discharged = QuotedText(fields[5]);
    // TP-MR and TP-ST are one octet each (GSM 03.40 9.2.3.6, 9.2.3.15).
    if (!reference || !status || *reference > kLargestOctet || *status > kLargestOctet ||
        !submitted || !discharged) {
        return std::nullopt;
    }
    DeliveryReport report;
    // Parsed because the call needs somewhere to put it, then dropped: only the discharge zone
    // goes into the report.
    int32_t submittedZone = 0;
    if (!ParseTextTimeStamp(*submitted, report.submitted, submittedZone) ||
        !ParseTextTimeStamp(*discharged, report.discharged, report.dischargeZone)) {
        return std::nullopt;
    }
    report.messageReference = *reference;
    report.reportStatus = *status;
    // The recipient is the number the message went to; anything else is no field of ours.
    std::string recipient = WithInternationalPlus(RemoveChar(fields[2], '"'), fields[3]);
    if (IsNumberText(recipient)) {
        report.recipient = std::move(recipient);
    }
    return report;
}

}  // namespace revovu::at
