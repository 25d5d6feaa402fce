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

    std::vector<bool> answers;  // try by try; tries beyond the list fail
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
        SendParts(entry, parts, script.Sender(), clock_);
        EXPECT_EQ(script.tried.size(), c.tries) << c.name;
        EXPECT_EQ(entry.status, c.status) << c.name;
        EXPECT_EQ(entry.resendAttempts, c.lastPartTries) << c.name;
    }
}

TEST_F(PartSending, PartsGoInOrderAndAFailedPartIsTriedAgainFirst) {
    Script script{{true, false, true, true}};
    COutboxEntry entry = Entry(2);
    SendParts(entry, {"one", "two", "three"}, script.Sender(), clock_);
    EXPECT_EQ(script.tried, (std::vector<std::string>{"one", "two", "two", "three"}));
    EXPECT_EQ(script.numbers, (std::vector<int32_t>{1, 2, 2, 3}));
}

TEST_F(PartSending, ProtocolResultKeepsTheLastErrorAndTimeEveryTry) {
    Script script{{false, false, true}};
    COutboxEntry entry = Entry(5);
    SendParts(entry, {"only"}, script.Sender(), clock_);
    EXPECT_EQ(entry.protocolResult, 501);  // the second try's error
    EXPECT_EQ(entry.lastActionTime, clock_.Now());

    Script quiet{{true}};
    COutboxEntry untouched = Entry(5);
    SendParts(untouched, {"only"}, quiet.Sender(), clock_);
    EXPECT_EQ(untouched.protocolResult, 0);
}

}  // namespace
}  // namespace revovu
