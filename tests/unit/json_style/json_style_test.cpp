// Times carry the offset of their own date (summer or winter time, a PDU's own zone), absent
// values are null, names become snake_case keys, and no value makes printing fail.
#include "json_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scoped_time_zone.h"

namespace revovu::json_style {
namespace {

using test::kBerlinZone;
using test::kNewYorkZone;
using TimeZone = test::ScopedTimeZone;

double Ole(int year, int month, int day, int hour, int minute, int second = 0) {
    return OleDate::FromFields(year, month, day, hour, minute, second).value();
}

TEST(JsonLocalTime, CarriesTheOffsetTheLocalZoneHasOnThatDate) {
    struct Case {
        const char* zone;
        double date;
        const char* expected;
    };
    const Case cases[] = {
        {kBerlinZone, Ole(2026, 12, 24, 13, 5), "2026-12-24T13:05:00+01:00"},
        {kBerlinZone, Ole(2024, 5, 1, 12, 30, 59), "2024-05-01T12:30:59+02:00"},
        // The hour a change to summer time skips names the instant an hour on.
        {kBerlinZone, Ole(2024, 3, 31, 2, 30), "2024-03-31T03:30:00+02:00"},
        {kNewYorkZone, Ole(2025, 1, 15, 8, 0), "2025-01-15T08:00:00-05:00"},
        {kNewYorkZone, Ole(2025, 7, 15, 8, 0), "2025-07-15T08:00:00-04:00"},
        {"UTC0", Ole(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59+00:00"},
    };
    for (const Case& c : cases) {
        TimeZone zone(c.zone);
        EXPECT_EQ(LocalTime(c.date), c.expected) << c.zone;
    }
}

TEST(JsonLocalTime, NoDateIsNull) {
    TimeZone zone(kBerlinZone);
    EXPECT_TRUE(LocalTime(0).is_null());
    EXPECT_TRUE(LocalTime(1e12).is_null());  // beyond the year 9999
    EXPECT_TRUE(LocalTime(std::nan("")).is_null());
}

TEST(JsonTimeWithZone, UsesTheStampsOwnZoneWhateverTheLocalOne) {
    TimeZone zone(kNewYorkZone);
    const OleDate stamp = OleDate::FromFields(2024, 5, 1, 12, 30, 0);
    EXPECT_EQ(TimeWithZone(stamp, 8), "2024-05-01T12:30:00+02:00");
    EXPECT_EQ(TimeWithZone(stamp, -14), "2024-05-01T12:30:00-03:30");
    EXPECT_EQ(TimeWithZone(stamp, 0), "2024-05-01T12:30:00+00:00");
    EXPECT_EQ(TimeWithZone(stamp, 79), "2024-05-01T12:30:00+19:45");  // the most a PDU holds
    EXPECT_TRUE(TimeWithZone(OleDate::Invalid(), 8).is_null());
}

TEST(JsonKeys, SettingNamesBecomeSnakeCase) {
    EXPECT_EQ(SnakeCase("Inbox Replace CR LF"), "inbox_replace_cr_lf");
    EXPECT_EQ(SnakeCase("Log-File"), "log_file");
    EXPECT_EQ(SnakeCase("Outbox Index"), "outbox_index");
    EXPECT_EQ(SnakeCase(" Odd -- Name "), "odd_name");
}

TEST(JsonText, InvalidUtf8IsReplacedOnOneLine) {
    const json value = {{"text", "caf\xE9"}, {"list", {"a\nb", "\xFF"}}};
    std::string text;
    ASSERT_NO_THROW(text = JsonText(value));
    EXPECT_EQ(text, "{\"list\":[\"a\\nb\",\"\xEF\xBF\xBD\"],\"text\":\"caf\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace revovu::json_style
