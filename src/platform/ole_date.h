// OLE Automation dates: days since 30 December 1899 as a double, local time. The integer part
// counts days (negative before the epoch) and the fraction is always the time of day taken
// forward, so -1.25 is 29 December 1899 06:00.
#pragma once

#include <cstdint>
#include <string>

namespace revovu {

struct DateTimeFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class OleDate {
public:
    OleDate() = default;  // 30 December 1899 00:00, valid
    static OleDate FromValue(double value);
    // Invalid when any field is out of its range (years 100 to 9999).
    static OleDate FromFields(const DateTimeFields& fields);
    static OleDate FromFields(int year, int month, int day, int hour, int minute, int second);
    static OleDate Invalid();
    static OleDate Now();  // the current local time, to the second

    bool valid() const { return valid_; }
    double value() const { return value_; }
    // The calendar fields, rounded to the nearest second; false for an invalid date.
    bool ToFields(DateTimeFields& fields) const;
    // strftime-style formatting of the fields (%d %m %Y %H %M %S %y and the rest of strftime);
    // empty for an invalid date.
    std::string Format(const char* format) const;

    bool operator==(const OleDate& other) const = default;

private:
    double value_ = 0.0;
    bool valid_ = true;
};

}  // namespace revovu
