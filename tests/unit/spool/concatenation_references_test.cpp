// The references of concatenated messages: counted per destination in the registry, 8-bit
// until one would come round again within a day, then 16-bit.
#include "spool/concatenation_references.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using Clock = std::chrono::system_clock;

const Clock::time_point kStart = Clock::time_point(hours(480000));  // the start of an hour

class References : public ::testing::Test {
  protected:
    static std::string Stored(const std::string& destination) {
        std::string text;
        auto key = reg::Key::Open(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" +
                                                               kConcatenationReferencesSubkey);
        if (key) {
            key->ReadString(destination, text);
        }
        return text;
    }
    // Hands out count references to the destination, spread over the minutes from start.
    static ConcatenationReference TakeMany(const std::string& destination, int count,
                                           Clock::time_point start) {
        ConcatenationReference last;
        for (int i = 0; i < count; ++i) {
            last = TakeConcatenationReference(destination, start + minutes(i % 60));
        }
        return last;
    }
    test::TempRegistry registry_;
};

TEST_F(References, CountOnPerDestinationInTheRegistry) {
    const ConcatenationReference taken[] = {
        TakeConcatenationReference("+4917012345", kStart),
        TakeConcatenationReference("+4917012345", kStart),
        TakeConcatenationReference("+4930999", kStart),
        TakeConcatenationReference("+4917012345", kStart + hours(30)),
    };
    EXPECT_EQ(taken[0], (ConcatenationReference{0, false}));
    EXPECT_EQ(taken[1], (ConcatenationReference{1, false}));
    EXPECT_EQ(taken[2], (ConcatenationReference{0, false}));
    EXPECT_EQ(taken[3], (ConcatenationReference{2, false}));
    EXPECT_FALSE(Stored("+4917012345").empty());
    EXPECT_FALSE(Stored("+4930999").empty());
}

// The 257th reference repeats the first: 16 bits once the first went out within the day (the
// count keeps whole hours, so one up to an hour older counts as well), and for good.
TEST_F(References, SwitchToSixteenBitsWhenAReferenceWouldRepeatWithinADay) {
    struct Case {
        const char* destination;
        int hoursBetweenHalves;
        bool sixteenBit;
    };
    const Case cases[] = {
        {"+1001", 0, true},
        {"+1023", 23, true},
        {"+1024", 24, true},
        {"+1025", 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        TakeMany(c.destination, 128, kStart);
        const Clock::time_point later = kStart + hours(c.hoursBetweenHalves);
        EXPECT_EQ(TakeMany(c.destination, 128, later), (ConcatenationReference{255, false}));
        const ConcatenationReference next = TakeConcatenationReference(c.destination, later);
        EXPECT_EQ(next.sixteenBit, c.sixteenBit);
        EXPECT_EQ(next.number, c.sixteenBit ? 256 : 0) << "no recent 8-bit reference repeated";
    }
    const ConcatenationReference weekLater =
        TakeConcatenationReference("+1001", kStart + hours(24 * 7));
    EXPECT_EQ(weekLater, (ConcatenationReference{257, true}));
}

// A hand-edited or cut value starts the count anew rather than failing the message.
TEST_F(References, AValueThatIsNoRecordStartsAgain) {
    auto key = reg::Key::Create(reg::Root::LocalMachine,
                                std::string(kComponentKey) + "\\" + kConcatenationReferencesSubkey);
    const char* broken[] = {"", "12", "12;9;480000;", "x;8;1;", "3;8;480000;1,zwei"};
    for (const char* text : broken) {
        key->WriteString("+49", text);
        EXPECT_EQ(TakeConcatenationReference("+49", kStart), (ConcatenationReference{0, false}))
            << text;
    }
    key->WriteString("+49", "41;8;480000;7");
    EXPECT_EQ(TakeConcatenationReference("+49", kStart), (ConcatenationReference{41, false}));
}

}  // namespace
}  // namespace revovu
