// A status report in text mode (GSM 07.05 3.4.1 "+CDS:", 3.4.2 "+CMGL:"): the fields
// "<fo>,<mr>,[<ra>],[<tora>],<scts>,<dt>,<st>" on one line, with no text line after them.
#pragma once

#include <optional>
#include <string_view>

#include "device/delivery_report.h"

namespace revovu::at {

// True when the fields are those of a status report: the first is a number whose message type
// (GSM 03.40 9.2.3.1, its two low bits) is 10. A message's fields begin with a quoted address.
bool IsTextStatusReport(std::string_view fields);

// The same for a listing record's header after "+CMGL:": "<index>,<stat>," and then the
// report's fields.
bool IsListedTextStatusReport(std::string_view header);

// The report's reference, recipient, times and status; index, stat and port are left to the
// caller. nullopt when a field is missing or does not read; a recipient that is no number is
// left empty (the reference names the message).
std::optional<DeliveryReport> ReadTextStatusReport(std::string_view fields);

}  // namespace revovu::at
