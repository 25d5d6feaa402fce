// The tries of an entry's parts and the status they leave, with a device whose answers the
// test scripts: the outcome of each try in order.
#include "spool/part_sending.h"

#include <gtest/gtest.h>

#include "manual_clock.h"
#include "temp_registry.h"

namespace revovu {
namespace {

struct Script {
    explicit Script(std::vector<bool> tryAnswers) : answers(std::move(tryAnswers)) {}

    std::vector<bool> answers;    // try by try; tries beyond the list fail
    size_t stopAfter = SIZE_MAX;  // a stop is requested once this many tries were made
    int32_t errorCode = 500;
    std::vector<std::string> tried;
    std::vector<int32_t> numbers;

    PartSender Sender() {
        return [this](int32_t number, const std::string& part, int32_t& errorCode) {
            numbers.push_back(number);
            const size_t n = tried.size();
            tried.push_back(part);
            const bool sent = n < answers.size() && answers[n];
            if (!sent) {
                errorCode = this->errorCode + static_cast<int32_t>(n);
            }
            return sent;
        };
    }
    StopRequested Stop() {
        return [this] { return tried.size() >= stopAfter; };
    }
};

class PartSending : public ::testing::Test {
  protected:
    void SetUp() override { registry_.SetTiming("Resend Pause", 0); }

    COutboxEntry Entry(int32_t resendAttempts) {
        COutboxEntry entry;
        entry.status = kEntrySending;
        entry.resendAttempts = resendAttempts;
        entry.lastActionTime = OleDate();
        return entry;
    }

    test::TempRegistry registry_;
    test::ManualClock clock_;
};

TEST_F(PartSending, TryLimitIsCappedAtTen) {
    EXPECT_EQ(TryLimit(2), 2);
    EXPECT_EQ(TryLimit(10), 10);
    EXPECT_EQ(TryLimit(25), 10);
    EXPECT_EQ(TryLimit(-1), -1);
}

struct StatusCase {
    const char* name;
    int32_t resendAttempts;
    size_t parts;
    std::vector<bool> answers;
    size_t tries;
    int32_t status;
    int32_t lastPartTries;
};

// A message of one part is sent if any try succeeds; one of several parts has failed as soon
// as any try failed, and its later parts are still sent.
TEST_F(PartSending, StatusRules) {
    const StatusCase cases[] = {
        {"always_failing_resend_2", 2, 1, {}, 3, kEntryFailed, 3},
        {"always_failing_resend_25", 25, 1, {}, 11, kEntryFailed, 11},
        {"always_failing_resend_0", 0, 1, {}, 1, kEntryFailed, 1},
        {"one_part_fails_then_succeeds", 2, 1, {false, true}, 2, kEntrySent, 2},
        {"three_parts_second_fails_once", 2, 3, {true, false, true, true}, 4, kEntryFailed, 1},
        {"three_parts_all_sent", 2, 3, {true, true, true}, 3, kEntrySent, 1},
        {"two_parts_first_gives_up", 1, 2, {false, false, true}, 3, kEntryFailed, 1},
        {"negative_limit_tries_nothing", -1, 2, {true, true}, 0, kEntryFailed, 0},
        {"no_parts_tries_nothing", 2, 0, {true}, 0, kEntryFailed, 0},
    };
    for (const StatusCase& c : cases) {
        Script script{c.answers};
        COutboxEntry entry = Entry(c.resendAttempts);
        std::vector<std::string> parts;
        for (size_t i = 0; i < c.parts; ++i) {
            parts.push_back("part " + std::to_string(i + 1));
        }
        SendParts(entry, parts, script.Sender(), clock_, script.Stop());
        EXPECT_EQ(script.tried.size(), c.tries) << c.name;
        EXPECT_EQ(entry.status, c.status) << c.name;
        EXPECT_EQ(entry.resendAttempts, c.lastPartTries) << c.name;
    }
}

TEST_F(PartSending, PartsGoInOrderAndAFailedPartIsTriedAgainFirst) {
    Script script{{true, false, true, true}};
    COutboxEntry entry = Entry(2);
    SendParts(entry, {"one", "two", "three"}, script.Sender(), clock_, script.Stop());
    EXPECT_EQ(script.tried, (std::vector<std::string>{"one", "two", "two", "three"}));
    EXPECT_EQ(script.numbers, (std::vector<int32_t>{1, 2, 2, 3}));
}

TEST_F(PartSending, ProtocolResultKeepsTheLastErrorAndTimeEveryTry) {
    Script script{{false, false, true}};
    COutboxEntry entry = Entry(5);
    SendParts(entry, {"only"}, script.Sender(), clock_, script.Stop());
    EXPECT_EQ(entry.protocolResult, 501);  // the second try's error
    EXPECT_EQ(entry.lastActionTime, clock_.Now());

    Script quiet{{true}};
    COutboxEntry untouched = Entry(5);
    SendParts(untouched, {"only"}, quiet.Sender(), clock_, quiet.Stop());
    EXPECT_EQ(untouched.protocolResult, 0);
}

struct StopCase {
    const char* name;
    int32_t resendAttempts;
    size_t parts;
    std::vector<bool> answers;
    size_t stopAfter;
    size_t tries;
    int32_t partsOut;
    int32_t lastPartTries;
};

// A stop ends the send after the try on the line: no further part and no further try of a
// refused one; the entry fails with the parts that went out. The first try always goes.
TEST_F(PartSending, AStopEndsTheSendAfterTheTryOnTheLine) {
    const StopCase cases[] = {
        {"stopped_before_the_first_try", 2, 5, {true, true, true, true, true}, 0, 1, 1, 1},
        {"stopped_after_two_of_five_parts", 2, 5, {true, true, true, true, true}, 2, 2, 2, 1},
        {"stopped_between_tries_of_a_part", 10, 3, {true, false, false}, 3, 3, 2, 2},
        {"stopped_during_the_only_part", 10, 1, {false, false, false}, 2, 2, 1, 2},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        Script script{c.answers};
        script.stopAfter = c.stopAfter;
        COutboxEntry entry = Entry(c.resendAttempts);
        entry.parts = static_cast<int32_t>(c.parts);
        std::vector<std::string> parts(c.parts, "part");
        SendParts(entry, parts, script.Sender(), clock_, script.Stop());
        EXPECT_EQ(script.tried.size(), c.tries);
        EXPECT_EQ(entry.status, kEntryFailed);
        EXPECT_EQ(entry.parts, c.partsOut);
        EXPECT_EQ(entry.resendAttempts, c.lastPartTries);
    }
}

}  // namespace
}  // namespace revovu
