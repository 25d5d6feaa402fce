/*
 * Converts between calendar fields and the day-count double by way of whole day numbers counted
 * from 1 January 1970. FromFields checks the ranges and builds the value, and Now goes through it.
 * ToFields does the reverse, and Format hands its result to strftime. An invalid date ends both
 * ways out early.
 */
#include "platform/ole_date.h"

#include <cmath>
#include <ctime>

namespace revovu {
namespace {

constexpr double kMinValue = -657434.0;        // 1 January 100
constexpr double kMaxValue = 2958465.99999999; // 31 December 9999, 23:59:59
constexpr int64_t kSecondsPerDay = 86400;

// Days from 1 January 1970 to the given civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month term gives the days before a month counted from March: April is 1, and (153 * 1 +
    // 2) / 5 is 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years; 719468 is the number from 1 March of year 0 to 1
    // January 1970.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// This is -25569; subtracting it turns a 1970-based day number into an OLE one, adding it turns
// one back.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

OleDate OleDate::FromValue(double value) {
    OleDate date;
    date.value_ = value;
    // A refused value is still stored and returned by value(), so callers must ask valid() first.
    date.valid_ = std::isfinite(value) && value >= kMinValue && value <= kMaxValue;
    return date;
}

OleDate OleDate::Invalid() {
    OleDate date;
    date.valid_ = false;
    return date;
}

OleDate OleDate::FromFields(int year, int month, int day, int hour, int minute, int second) {
    return FromFields(DateTimeFields{year, month, day, hour, minute, second});
}

OleDate OleDate::FromFields(const DateTimeFields& f) {
    // The month test must come before DaysInMonth, which indexes its table with month - 1.
    if (f.year < 100 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > DaysInMonth(f.year, f.month) || f.hour < 0 || f.hour > 23 || f.minute < 0 ||
        f.minute > 59 || f.second < 0 || f.second > 59) {
        return Invalid();
    }
    const int64_t days = DaysFromCivil(f.year, f.month, f.day) - kEpochDays;
    const double time = (f.hour * 3600 + f.minute * 60 + f.second) / double(kSecondsPerDay);
    // Before the epoch the time of day is added to the magnitude of the day count.
    OleDate date;
    // 28 December 1899 18:00 has days -2 and time 0.75, which gives -2.75.
    date.value_ = days >= 0 ? days + time : days - time;
    date.valid_ = true;
    return date;
}

OleDate OleDate::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
}

bool OleDate::ToFields(DateTimeFields& f) const {
    if (!valid_) {
        return false;
    }
    double days = std::trunc(value_);
    int64_t seconds = std::llround(std::fabs(value_ - days) * kSecondsPerDay);
    int64_t dayCount = static_cast<int64_t>(days);
    if (seconds >= kSecondsPerDay) {  // rounding reached midnight of the next calendar day
        seconds -= kSecondsPerDay;
        dayCount += 1;
    }
    CivilFromDays(dayCount + kEpochDays, f.year, f.month, f.day);
    f.hour = static_cast<int>(seconds / 3600);
    f.minute = static_cast<int>(seconds / 60 % 60);
    f.second = static_cast<int>(seconds % 60);
    return true;
}

std::string OleDate::Format(const char* format) const {
    DateTimeFields f;
    if (!ToFields(f)) {
        return {};
    }
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_isdst = -1;
    // Day 0 was a Thursday (4); the other 7 in 11 keeps a negative remainder positive. 30 December
    // 1899 is -25569, remainder -5, so 6, a Saturday.
    tm.tm_wday = static_cast<int>(((DaysFromCivil(f.year, f.month, f.day) % 7) + 11) % 7);
    char buffer[256];
    // strftime returns 0 when the text does not fit the buffer, so the result is then empty.
    size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
    return std::string(buffer, length);
}

}  // namespace revovu
