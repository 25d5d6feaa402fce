// Times carry the offset of their own date (summer or winter time, a PDU's own zone), absent
// values are null, names become snake_case keys, and no value makes printing fail.
#include "json_style.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <optional>
#include <string>

#include "receive_hook.h"

namespace revovu::json_style {
namespace {

// Central European time with its summer time, written out so no zone database is needed.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        if (const char* old = getenv("TZ")) {
            previous_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    std::optional<std::string> previous_;
};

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
        {kBerlin, Ole(2026, 12, 24, 13, 5), "2026-12-24T13:05:00+01:00"},
        {kBerlin, Ole(2024, 5, 1, 12, 30, 59), "2024-05-01T12:30:59+02:00"},
        // The hour a change to summer time skips names the instant an hour on.
        {kBerlin, Ole(2024, 3, 31, 2, 30), "2024-03-31T03:30:00+02:00"},
        {kNewYork, Ole(2025, 1, 15, 8, 0), "2025-01-15T08:00:00-05:00"},
        {kNewYork, Ole(2025, 7, 15, 8, 0), "2025-07-15T08:00:00-04:00"},
        {"UTC0", Ole(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59+00:00"},
    };
    for (const Case& c : cases) {
        TimeZone zone(c.zone);
        EXPECT_EQ(LocalTime(c.date), c.expected) << c.zone;
    }
}

TEST(JsonLocalTime, NoDateIsNull) {
    TimeZone zone(kBerlin);
    EXPECT_TRUE(LocalTime(0).is_null());
    EXPECT_TRUE(LocalTime(1e12).is_null());  // beyond the year 9999
    EXPECT_TRUE(LocalTime(std::nan("")).is_null());
}

TEST(JsonTimeWithZone, UsesTheStampsOwnZoneWhateverTheLocalOne) {
    TimeZone zone(kNewYork);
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

TEST(ReceiveHookJson, AbsentFieldsAreNullAndTheTimeHasItsOffset) {
    TimeZone zone(kBerlin);
    const daemon::Incoming bare{7, "+491701112223", "", 0, "", ""};
    const json given = json::parse(daemon::MessageJson(bare));
    EXPECT_EQ(given["id"], 7);
    EXPECT_EQ(given["from"], "+491701112223");
    EXPECT_TRUE(given["to"].is_null());
    EXPECT_TRUE(given["time"].is_null());
    EXPECT_TRUE(given["unix_time"].is_null());
    EXPECT_TRUE(given["info"].is_null());
    EXPECT_EQ(given["text"], "");  // an empty message is still a text

    const daemon::Incoming dated{
        8, "+491701112223", "+4917000001", Ole(2026, 12, 24, 13, 5), "Hi \xFF", "SIM"};
    const std::string line = daemon::MessageJson(dated);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const json full = json::parse(line);
    EXPECT_EQ(full["time"], "2026-12-24T13:05:00+01:00");
    EXPECT_EQ(full["unix_time"], 1798113900);  // 12:05 UTC
    EXPECT_EQ(full["text"], "Hi \xEF\xBF\xBD");
    EXPECT_EQ(full["to"], "+4917000001");
}

}  // namespace
}  // namespace revovu::json_style
