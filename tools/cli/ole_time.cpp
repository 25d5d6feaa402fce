/*
 * Turns the accepted spellings of a send time into OLE dates, where one day is 1.0, and formats
 * such dates for output. ParseSendTime tries "now", then an offset after "+", then a bare clock
 * time, then a full date. Each form must match the whole text, so trailing characters lead to
 * nullopt.
 */
#include "ole_time.h"

#include <charconv>
#include <cstdio>

#include "platform/ole_date.h"

namespace revovu::cli {
namespace {

constexpr double kSecondsPerDay = 86400.0;

// from_chars accepts a minus but no plus sign or leading blanks, and reports overflow as an error.
std::optional<long> Number(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// A number without a unit counts as seconds: "90" and "90s" give the same time.
std::optional<double> FromNow(std::string_view amount) {
    long unit = 1;
    switch (amount.empty() ? '\0' : amount.back()) {
        case 's':
            amount.remove_suffix(1);
            break;
        case 'm':
            unit = 60, amount.remove_suffix(1);
            break;
        case 'h':
            unit = 3600, amount.remove_suffix(1);
            break;
        case 'd':
            unit = 86400, amount.remove_suffix(1);
            break;
    }
    const auto count = Number(amount);
    // The limit is 3650 days in the chosen unit, 87600 for "h". Checking before the multiplication
    // keeps count * unit at 315360000 or less.
    if (!count || *count < 0 || *count > 3650L * 86400 / unit) {
        return std::nullopt;
    }
    return OleDate::Now().value() + static_cast<double>(*count * unit) / kSecondsPerDay;
}

std::optional<double> FromFields(int year, int month, int day, int hour, int minute, int second) {
    const OleDate date = OleDate::FromFields(year, month, day, hour, minute, second);
    return date.valid() ? std::optional(date.value()) : std::nullopt;
}

}  // namespace

std::optional<double> ParseSendTime(std::string_view text) {
    if (text == "now") {
        return OleDate::Now().value();
    }
    if (text.starts_with('+')) {
        return FromNow(text.substr(1));
    }
    const std::string copy(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    char separator = 0;
    // %n stores how many characters were read and does not add to sscanf's result.
    if (std::sscanf(copy.c_str(), "%2d:%2d%n", &hour, &minute, &used) == 2 &&
        used == static_cast<int>(copy.size())) {
        DateTimeFields today;
        OleDate::Now().ToFields(today);
        return FromFields(today.year, today.month, today.day, hour, minute, 0);
    }
    // Six values mean no seconds, seven mean seconds were given. "2026-12-25 12:30" sets used to
    // 16; with ":45" the second %n makes it 19. A lone ":" at the end leaves 16 against a length
    // of 17 and is refused.
    const int read = std::sscanf(copy.c_str(), "%4d-%2d-%2d%c%2d:%2d%n:%2d%n", &year, &month, &day,
                                 &separator, &hour, &minute, &used, &second, &used);
    if (read < 6 || (separator != ' ' && separator != 'T') ||
        used != static_cast<int>(copy.size())) {
        return std::nullopt;
    }
    return FromFields(year, month, day, hour, minute, read == 7 ? second : 0);
}

std::string ShownTime(double oleDate) {
    const std::string shown = OleDate::FromValue(oleDate).Format("%Y-%m-%d %H:%M:%S");
    return shown.empty() ? "unknown" : shown;
}

}  // namespace revovu::cli
