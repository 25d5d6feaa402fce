/*
 * Converts between calendar fields and a day number held in a double, where whole days count from
 * 30 December 1899 and the fraction is the time of day. Known pairs run through one parameterised
 * test in both directions; the other tests cover refused input, rounding, formatting and the
 * current time. A date carries its own validity, which has to be asked before its value or fields
 * are used.
 */
#include "platform/ole_date.h"

#include <gtest/gtest.h>

namespace revovu {
namespace {

struct DateCase {
    const char* name;
    DateTimeFields fields;
    double value;
};

class OleDateKnown : public testing::TestWithParam<DateCase> {};

TEST_P(OleDateKnown, FieldsAndValueAgreeBothWays) {
    const DateCase& c = GetParam();
    OleDate date = OleDate::FromFields(c.fields);
    ASSERT_TRUE(date.valid());
    // The tolerance of 1e-9 days is below a tenth of a millisecond.
    EXPECT_NEAR(date.value(), c.value, 1e-9);
    DateTimeFields back;
    ASSERT_TRUE(OleDate::FromValue(c.value).ToFields(back));
    EXPECT_EQ(back.year, c.fields.year);
    EXPECT_EQ(back.month, c.fields.month);
    EXPECT_EQ(back.day, c.fields.day);
    EXPECT_EQ(back.hour, c.fields.hour);
    EXPECT_EQ(back.minute, c.fields.minute);
    EXPECT_EQ(back.second, c.fields.second);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, OleDateKnown,
    testing::Values(DateCase{"epoch", {1899, 12, 30, 0, 0, 0}, 0.0},
                    DateCase{"y2k", {2000, 1, 1, 0, 0, 0}, 36526.0},
                    DateCase{"y2k_noon", {2000, 1, 1, 12, 0, 0}, 36526.5},
                    DateCase{"six_pm", {1999, 12, 31, 18, 0, 0}, 36525.75},
                    DateCase{"leap_day", {2024, 2, 29, 23, 59, 59}, 45351.0 + 86399.0 / 86400},
                    DateCase{"day_before_epoch_six_am", {1899, 12, 29, 6, 0, 0}, -1.25},
                    DateCase{"epoch_noon", {1899, 12, 30, 12, 0, 0}, 0.5},
                    DateCase{"first_of_1900", {1900, 1, 1, 0, 0, 0}, 2.0}),
    [](const auto& info) { return info.param.name; });

// Each entry breaks one limit, such as 29 February in a year that is no leap year, or a year
// without four digits.
TEST(OleDate, OutOfRangeFieldsAreInvalid) {
    const DateTimeFields bad[] = {
        {2023, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0}, {2000, 0, 1, 0, 0, 0},
        {2000, 1, 32, 0, 0, 0}, {2000, 1, 1, 24, 0, 0}, {2000, 1, 1, 0, 60, 0},
        {2000, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0},    {10000, 1, 1, 0, 0, 0},
    };
    for (const auto& fields : bad) {
        EXPECT_FALSE(OleDate::FromFields(fields).valid()) << fields.year << "-" << fields.month;
    }
    EXPECT_FALSE(OleDate::FromValue(1e12).valid());
    // NaN compares false with every limit, so a plain check for too small or too large would let
    // it pass.
    EXPECT_FALSE(OleDate::FromValue(std::numeric_limits<double>::quiet_NaN()).valid());
    DateTimeFields untouched;
    EXPECT_FALSE(OleDate::Invalid().ToFields(untouched));
    EXPECT_EQ(OleDate::Invalid().Format("%Y"), "");
}

TEST(OleDate, RoundsToTheSecondAcrossMidnight) {
    DateTimeFields f;
    // 1e-7 days are about 9 ms, so the nearest second is midnight, and the carry has to run
    // through day, month and year.
    ASSERT_TRUE(OleDate::FromValue(36526.0 - 1e-7).ToFields(f));  // a hair before 1 Jan 2000
    EXPECT_EQ(f.year, 2000);
    EXPECT_EQ(f.day, 1);
    EXPECT_EQ(f.hour, 0);
}

TEST(OleDate, FormatsAsTheMessageRecordDoes) {
    EXPECT_EQ(OleDate::FromFields(2024, 3, 5, 7, 8, 9).Format("%d%m%Y%H%M%S"), "05032024070809");
}

TEST(OleDate, NowIsValidAndRecent) {
    OleDate now = OleDate::Now();
    ASSERT_TRUE(now.valid());
    EXPECT_GT(now.value(), OleDate::FromFields(2020, 1, 1, 0, 0, 0).value());
}

}  // namespace
}  // namespace revovu
