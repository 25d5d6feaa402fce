// A phonebook range that no phone has (millions of places) is refused as a failed query, so the
// free-place search does not read place after place for hours; ranges up to the limit are
// walked as before.
#include "scripted_device.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";

std::string RangeAnswer(const std::string& range) {
    return "\r\n+CPBR: (" + range + "),40,18\r\n" + kOk;
}

using PhonebookRange = ScriptedDeviceTest;

TEST_F(PhonebookRange, TooManyPlacesFailTheQuery) {
    static_assert(kMaxPhonebookPlaces == 10000);
    for (const char* range : {"1-100000000", "0-10000", "1-2147483647", "0-2147483647"}) {
        int32_t first = -7, last = -7;
        Dialogue({{"AT+CPBR=?\r", RangeAnswer(range)}}, Pace::Whole,
                 [&] { EXPECT_EQ(device_.GetPhonebookInfo(&first, &last), 0) << range; });
        EXPECT_EQ(first, -7) << range;
        EXPECT_EQ(last, -7) << range;

        // The search and a write to the first free place stop after the one query.
        Dialogue({{"AT+CPBR=?\r", RangeAnswer(range)}}, Pace::Whole,
                 [&] { EXPECT_EQ(device_.FindFreePhonebookIndex(), -1) << range; });
        EXPECT_EQ(script_.Drain(), "") << range;
        Dialogue({{"AT+CPBR=?\r", RangeAnswer(range)}}, Pace::Whole,
                 [&] { EXPECT_EQ(device_.WritePhonebookEntry("+4930123", "Anna", -1), 0); });
        EXPECT_EQ(script_.Drain(), "") << range;
    }
}

TEST_F(PhonebookRange, RangesUpToTheLimitAreWalked) {
    struct Case {
        const char* range;
        int32_t first;
        int32_t last;
    };
    for (const Case& c : {Case{"1-10000", 1, 10000}, Case{"0-9999", 0, 9999},
                          Case{"500-10499", 500, 10499}, Case{"7-7", 7, 7}}) {
        int32_t first = -7, last = -7;
        Dialogue({{"AT+CPBR=?\r", RangeAnswer(c.range)}}, Pace::Whole,
                 [&] { EXPECT_EQ(device_.GetPhonebookInfo(&first, &last), 1) << c.range; });
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);

        // The first place is taken, the second is empty ("OK" alone).
        const std::string firstPlace = "AT+CPBR=" + std::to_string(c.first) + "\r";
        const std::string secondPlace = "AT+CPBR=" + std::to_string(c.first + 1) + "\r";
        const bool single = c.first == c.last;
        std::vector<Step> steps = {
            {"AT+CPBR=?\r", RangeAnswer(c.range)},
            {firstPlace, "\r\n+CPBR: " + std::to_string(c.first) + ",\"1\",129,\"a\"\r\n" + kOk}};
        if (!single) {
            steps.push_back({secondPlace, kOk});
        }
        Dialogue(steps, Pace::Whole, [&] {
            EXPECT_EQ(device_.FindFreePhonebookIndex(), single ? -1 : c.first + 1) << c.range;
        });
        EXPECT_EQ(script_.Drain(), "") << c.range;
    }
}

}  // namespace
}  // namespace revovu::test
