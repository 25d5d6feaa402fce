// Any message record a host can pass: EntryFromRecord gives an entry or one of the documented
// refusals, for the refusal's cause; an accepted entry carries the record's text whole, a
// completed destination without the separators a person types, a send time not before now and a
// text that fits a service without splitting or the most parts, and the record built again from it
// is accepted as the same entry. Destination completion and send-time reading on the same fields,
// the time written back as it was read.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/submission.h"
#include "device/at_parse.h"
#include "fuzz_require.h"
#include "pdu/gsm_text.h"
#include "platform/utf8.h"
#include "revovu/revovu.h"
#include "spool/splitter.h"
#include "temp_registry.h"

namespace {

using revovu::COutboxEntry;
using revovu::CService;
using revovu::CServiceList;
using revovu::EntryFromRecord;
using revovu::OleDate;
using revovu::SubmittedEntry;
using revovu::fuzz::Require;

// Few enough for a fuzzed text to reach: a split text of more parts is refused as too long.
constexpr uint32_t kMaxParts = 3;

// A registry of the run's own with three services, "Plain" the default; built once.
const CServiceList& Services() {
    static revovu::test::TempRegistry registry;
    static const std::unique_ptr<CServiceList> services = [] {
        auto list = std::make_unique<CServiceList>();
        CService plain;
        plain.name = "Plain";
        plain.port = "COM1";
        CService split = plain;
        split.name = "Split";
        split.splitting = true;
        split.defaultOptions = 8;
        CService hex = plain;
        hex.name = "Hex";
        hex.defaultOptions = 8;
        hex.smsc = "+491710760000";
        Require(list->Add(plain) && list->Add(split) && list->Add(hex) &&
                list->SetDefault("Plain"));
        return list;
    }();
    return *services;
}

// The record's fields up to the fifth "|", and the text after it.
struct Fields {
    std::string_view service, destination, originator, sendTime, options, text;
    bool complete = false;
};

Fields Split(std::string_view record) {
    Fields fields;
    std::string_view* parts[] = {&fields.service, &fields.destination, &fields.originator,
                                 &fields.sendTime, &fields.options};
    for (std::string_view* part : parts) {
        const size_t bar = record.find('|');
        if (bar == std::string_view::npos) {
            return fields;
        }
        *part = record.substr(0, bar);
        record.remove_prefix(bar + 1);
    }
    fields.text = record;
    fields.complete = true;
    return fields;
}

// Two semicolons go, a "+" comes with a country code; without a semicolon nothing changes.
// The number an accepted destination is sent to; empty for one that is no number.
std::string Dialled(std::string_view destination) {
    return revovu::at::TypedNumber(revovu::CompleteDestination(destination), true).value_or("");
}

void CheckDestination(std::string_view destination) {
    const std::string completed = revovu::CompleteDestination(destination);
    const size_t first = destination.find(';');
    if (first == std::string_view::npos) {
        Require(completed == destination);
    } else if (destination.find(';', first + 1) == std::string_view::npos) {
        Require(completed.empty());
    } else {
        Require(completed.size() == destination.size() - 2 + (first > 0 ? 1 : 0));
        Require(first == 0 || completed.starts_with('+'));
    }
}

// A valid time of four-digit year reads back from the text it is written as.
void CheckSendTime(std::string_view text) {
    const OleDate date = revovu::ReadSendTime(text);
    revovu::DateTimeFields fields;
    if (!date.ToFields(fields) || fields.year < 1000) {
        return;
    }
    Require(revovu::ReadSendTime(date.Format("%d%m%Y%H%M%S")) == date);
}

bool SameEntry(const COutboxEntry& a, const COutboxEntry& b) {
    return a.destination == b.destination && a.portName == b.portName &&
           a.serviceName == b.serviceName && a.sendTime == b.sendTime && a.text == b.text &&
           a.smsc == b.smsc && a.workstation == b.workstation && a.splitting == b.splitting &&
           a.status == b.status && a.messageId == b.messageId && a.options == b.options &&
           a.resendAttempts == b.resendAttempts && a.addBefore == b.addBefore;
}

void CheckAccepted(const Fields& fields, const SubmittedEntry& submitted, int32_t messageId,
                   OleDate now) {
    const COutboxEntry& entry = submitted.entry;
    CService service;
    Require(Services().Find(entry.serviceName, service));
    Require(entry.text == fields.text && entry.messageId == messageId &&
            entry.workstation == "desk");
    Require(!entry.destination.empty() && entry.destination == Dialled(fields.destination));
    Require(entry.sendTime.valid() && entry.sendTime.value() >= now.value());
    Require(entry.portName == service.port &&
            entry.smsc == revovu::at::CleanedNumber(service.smsc));
    // Lengths count units of the coding the parts go out in: characters of 8-bit data (its
    // hexadecimal digits), septets or UTF-16 units.
    const bool hex = (entry.options & revovu::kOptionHex) != 0;
    const revovu::pdu::TextCoding coding = revovu::PartCoding(entry);
    const size_t room = hex ? 280 : revovu::pdu::UnitsPerMessage(coding);
    const size_t units = hex ? revovu::CountCharacters(entry.text)
                             : revovu::pdu::MeasureText(entry.text, coding).units;
    Require(service.splitting || units <= room);
    Require(units <= kMaxParts * room);  // no part holds more than its room

    // Built again from what was accepted: the same entry.
    const std::string again =
        revovu::BuildMessageRecord(entry.serviceName, fields.destination, fields.originator,
                                   entry.sendTime, entry.options, entry.text);
    const SubmittedEntry resubmitted =
        EntryFromRecord(again, "desk", messageId, Services(), now, kMaxParts);
    Require(resubmitted.status == 0 && SameEntry(resubmitted.entry, entry));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int32_t messageId = input.ConsumeIntegral<int32_t>();
    const std::string record = input.ConsumeRemainingBytesAsString();
    const OleDate now = OleDate::FromFields(2024, 5, 1, 12, 30, 0);

    const SubmittedEntry submitted =
        EntryFromRecord(record, "desk", messageId, Services(), now, kMaxParts);
    const Fields fields = Split(record);
    CService service;
    switch (submitted.status) {
        case 0:
            Require(fields.complete);
            CheckAccepted(fields, submitted, messageId, now);
            break;
        case REVOVU_MALFORMED:
            Require(record.empty() || !fields.complete || Dialled(fields.destination).empty());
            break;
        case REVOVU_NO_SUCH_SERVICE:
            Require(fields.complete &&
                    !Services().Find(fields.service.empty() ? Services().defaultName()
                                                            : std::string(fields.service),
                                     service));
            break;
        case REVOVU_TEXT_TOO_LONG:
            // More than one message holds in any coding: more than 70 UTF-16 units.
            Require(fields.complete &&
                    revovu::pdu::MeasureText(fields.text, revovu::pdu::TextCoding::kUcs2).units >
                        revovu::pdu::kUcs2UnitsPerMessage);
            break;
        default:
            Require(false);
    }
    if (fields.complete) {
        CheckDestination(fields.destination);
        CheckSendTime(fields.sendTime);
    }
    return 0;
}
