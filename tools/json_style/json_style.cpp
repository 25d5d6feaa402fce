/*
 * Turns values into the JSON forms that the command and the daemon share. Both time functions
 * split an OLE date into fields and end in IsoText; they differ in where the offset comes from,
 * the local zone or the caller. What has no value becomes a JSON null, not an error.
 */
#include "json_style.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace revovu::json_style {
namespace {

// The sign is written apart because / and % would both carry it: -210 becomes 210, then "-03:30".
std::string IsoText(const DateTimeFields& f, long offsetMinutes) {
    const long minutes = std::labs(offsetMinutes);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", f.year, f.month,
                  f.day, f.hour, f.minute, f.second, offsetMinutes < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

}  // namespace

std::string JsonText(const json& value) {
    // Indent -1 keeps the value on one line, and false leaves UTF-8 text unescaped.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void PrintJson(const json& value) {
    std::cout << JsonText(value) << "\n";
}

json TextOrNull(const std::string& text) {
    return text.empty() ? json(nullptr) : json(text);
}

json LocalTime(double oleDate) {
    DateTimeFields fields;
    if (oleDate == 0 || !OleDate::FromValue(oleDate).ToFields(fields)) {
        return nullptr;
    }
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_sec = fields.second;
    // With -1 mktime decides itself whether summer time holds; 0 would read a July time as
    // standard time.
    tm.tm_isdst = -1;
    // mktime gives the offset of that day; a time that a change to summer time skips comes
    // out as the instant it names, an hour on.
    mktime(&tm);
    // Read back from tm, not from fields: mktime may have moved the hour, and the time must match
    // the offset printed with it.
    const DateTimeFields local{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                               tm.tm_hour,        tm.tm_min,     tm.tm_sec};
    return IsoText(local, tm.tm_gmtoff / 60);
}

json TimeWithZone(const OleDate& date, int32_t zoneQuarters) {
    DateTimeFields fields;
    if (!date.ToFields(fields)) {
        return nullptr;
    }
    // The fields are printed unconverted, as they are already in that zone; 8 quarters make 120
    // minutes, "+02:00".
    return IsoText(fields, static_cast<long>(zoneQuarters) * 15);
}

std::string SnakeCase(std::string_view name) {
    std::string key;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte)) {
            key += static_cast<char>(std::tolower(byte));
        } else if (!key.empty() && key.back() != '_') {
            key += '_';
        }
    }
    while (!key.empty() && key.back() == '_') {
        key.pop_back();
    }
    return key;
}

}  // namespace revovu::json_style
