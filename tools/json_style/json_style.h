// One JSON style for every --json output of the revovu command and for what the daemon hands
// on: one compact object or array a line, snake_case keys, lists as arrays, null for a value
// that is not there, times in ISO 8601 with their offset from UTC.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/ole_date.h"

namespace revovu::json_style {

using nlohmann::json;

// The value on one line; bytes that are no UTF-8 become U+FFFD (host text in another code
// page, a device's stray byte), so printing never fails on what a value holds.
std::string JsonText(const json& value);
// JsonText and a newline on stdout.
void PrintJson(const json& value);

// A text, or null when it is empty (not set, not known, not answered).
json TextOrNull(const std::string& text);

// An OLE date (local time) as "2026-12-24T13:05:00+01:00", with the offset the local zone has
// at that time; null for 0 (no date) and for a date outside the calendar.
json LocalTime(double oleDate);
// A time stamp that brings its own zone, in quarter hours east of UTC (a PDU's, a device
// listing's): "2024-05-01T12:30:00+02:00"; null for an invalid date.
json TimeWithZone(const OleDate& date, int32_t zoneQuarters);

// A setting's name as a key: "Inbox Replace CR LF" is "inbox_replace_cr_lf", "Log-File" is
// "log_file".
std::string SnakeCase(std::string_view name);

}  // namespace revovu::json_style
