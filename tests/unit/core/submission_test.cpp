/*
 * Pins how a message submitted as one line of bar-separated fields becomes an outbox entry or a
 * refusal status. The helpers that complete a destination, read a send time and build a record are
 * tried on their own first. The rest goes through a fixture whose Submit hands the record to
 * EntryFromRecord with a fixed workstation, message id and clock. The service named in the first
 * field supplies port, centre and default options, and its splitting flags and alphabet decide how
 * long the text may be. Tests add services or change maxParts_ before they call Submit, which
 * reads both at that moment; gtest builds a new fixture for each test, so such changes stay within
 * it.
 */
#include "core/submission.h"

#include <gtest/gtest.h>

#include "revovu/revovu.h"
#include "spool/outbox.h"
#include "temp_registry.h"
#include "test_texts.h"

namespace revovu {
namespace {

using test::Repeated;

// The first two semicolons part the text into three pieces, which are joined with a plus in front
// only if the first is not empty: "49;;5" gives +495, ";30;1234" gives 301234. A third semicolon
// stays inside the last piece, and text without a semicolon passes unchanged. A single semicolon
// gives an empty result, which EntryFromRecord refuses as malformed.
TEST(CompleteDestination, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"1;2;3", "+123"},
        {";30;1234", "301234"},
        {"+4917012345", "+4917012345"},
        {"49;170;1;2", "+491701;2"},
        {"49;1701", ""},
        {";;", ""},
        {"", ""},
        {"49;;5", "+495"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompleteDestination(c.in), c.out) << c.in;
    }
}

// The pieces are day, month, year, hour, minute and second, and one that is missing or no number
// counts as 0. Missing minutes and seconds therefore do no harm, while a day or year of 0 makes
// the date invalid. Empty text is the exception: it gives the valid date of value 0.
TEST(ReadSendTime, PiecesOfTwoTwoFourTwoTwoTwo) {
    EXPECT_EQ(ReadSendTime("05032024070809"), OleDate::FromFields(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(ReadSendTime(""), OleDate::FromValue(0.0));
    EXPECT_TRUE(ReadSendTime("").valid());
    EXPECT_FALSE(ReadSendTime("31022024000000").valid());  // 31 February
    EXPECT_FALSE(ReadSendTime("0503").valid());            // year 0
    EXPECT_FALSE(ReadSendTime("xx032024000000").valid());  // day 0
    EXPECT_EQ(ReadSendTime("0503202407"), OleDate::FromFields(2024, 3, 5, 7, 0, 0));
}

// An empty field keeps its bar, so the fields after it stay in place. The text needs no escaping
// for its own bars because nothing follows it.
TEST(BuildMessageRecord, SixFieldsWithTheTextLast) {
    EXPECT_EQ(
        BuildMessageRecord("SMS", "+49", "", OleDate::FromFields(2024, 12, 1, 23, 5, 0), 12, "a|b"),
        "SMS|+49||01122024230500|12|a|b");
}

class EntryFromRecordTest : public testing::Test {
  protected:
    void SetUp() override {
        CService plain;
        plain.name = "Plain";
        plain.port = "/dev/ttyS0";
        plain.smsc = "+4917200000";
        plain.resendAttempts = 2;
        plain.defaultOptions = 4;
        plain.addBeforeMessage = "ab";
        ASSERT_TRUE(services_.Add(plain));
        // Copied from Plain, so a result that differs between the two comes from the splitting
        // flags alone.
        CService split = plain;
        split.name = "Split";
        split.splitting = true;
        split.enumerateSplitting = true;
        ASSERT_TRUE(services_.Add(split));
    }
    SubmittedEntry Submit(const std::string& record) {
        return EntryFromRecord(record, "desk", 7, services_, now_, maxParts_);
    }
    test::TempRegistry registry_;
    CServiceList services_;
    uint32_t maxParts_ = kDefaultMaxParts;
    // With a fixed clock, a send time that is moved up to the present can be compared exactly.
    OleDate now_ = OleDate::FromFields(2025, 6, 1, 12, 0, 0);
};

TEST_F(EntryFromRecordTest, FillsTheEntryFromRecordAndService) {
    SubmittedEntry result = Submit("Plain|49;170;123|me|01062025130000|0|hello|world");
    // A refusal ends the test here, before its entry is compared field by field.
    ASSERT_EQ(result.status, 0);
    const COutboxEntry& e = result.entry;
    EXPECT_EQ(e.destination, "+49170123");
    EXPECT_EQ(e.portName, "/dev/ttyS0");
    EXPECT_EQ(e.serviceName, "Plain");
    EXPECT_EQ(e.text, "hello|world");
    EXPECT_EQ(e.smsc, "+4917200000");
    EXPECT_EQ(e.workstation, "desk");
    EXPECT_EQ(e.messageId, 7);
    EXPECT_EQ(e.options, 4);  // 0 takes the service's default options
    EXPECT_EQ(e.resendAttempts, 2);
    EXPECT_EQ(e.addBefore, "ab");
    // An hour after now_, so the requested time is kept.
    EXPECT_EQ(e.sendTime, OleDate::FromFields(2025, 6, 1, 13, 0, 0));
    EXPECT_EQ(e.lastActionTime, now_);
    EXPECT_EQ(e.status, kEntryQueued);
}

// A record needs five bars before its text, and a destination that completes to an empty string is
// malformed as well. Options 8 raise the limit of a single message from 160 to 280 characters; one
// character more is refused by Plain and split by Split.
TEST_F(EntryFromRecordTest, RefusalsGiveTheirStatus) {
    const std::string t160(160, 'x'), t161(161, 'x'), h280(280, 'A'), h281(281, 'A');
    struct Case {
        std::string record;
        int32_t status;
    } cases[] = {
        {"", REVOVU_MALFORMED},
        {"Plain|+49|me|", REVOVU_MALFORMED},
        {"Plain|;;|me||0|x", REVOVU_MALFORMED},
        {"Plain|49;170|me||0|x", REVOVU_MALFORMED},
        {"Nope|+49|me||0|x", REVOVU_NO_SUCH_SERVICE},
        {"|+49|me||0|x", REVOVU_NO_SUCH_SERVICE},  // no default service set
        {"Plain|+49|||0|" + t160, 0},
        {"Plain|+49|||0|" + t161, REVOVU_TEXT_TOO_LONG},
        {"Split|+49|||0|" + t161, 0},
        {"Plain|+49|||8|" + h280, 0},
        {"Plain|+49|||8|" + h281, REVOVU_TEXT_TOO_LONG},
        {"Split|+49|||8|" + h281 + h281, 0},
    };
    for (const Case& c : cases) {
        // The first 40 characters show service, destination and options without the long filler.
        EXPECT_EQ(Submit(c.record).status, c.status) << c.record.substr(0, 40);
    }
}

// Parts counted as the outbox splits the text with its service's splitting: numbering and the
// socket header take room, so the same text may fit one service and not another.
TEST_F(EntryFromRecordTest, ATextNeedingMorePartsThanTheMostIsTooLong) {
    // Each of the other three services is a copy with one more flag set, so that flag alone
    // explains a different part count.
    CService plain;
    plain.name = "Long";
    plain.splitting = true;
    CService numbered = plain;
    numbered.name = "Numbered";
    numbered.enumerateSplitting = true;
    CService socket = plain;
    socket.name = "Socket";
    socket.nbsSplitting = true;
    CService joined = plain;
    joined.name = "Joined";
    joined.concatenate = true;
    ASSERT_TRUE(services_.Add(plain) && services_.Add(numbered) && services_.Add(socket) &&
                services_.Add(joined));
    constexpr size_t kSocketChunk = 138;  // 160 less the segment header
    // The concatenation header has six octets, 48 bits, which take up seven septets: 160 - 7 =
    // 153.
    constexpr size_t kJoinedPart = 153;   // 160 less the concatenation header
    // The pairs sit on either side of a limit: 255 * 160 characters fill the default most of 255
    // parts, one more needs part 256. 40000 characters make 250 plain parts, but fit 255 numbered
    // ones only if each holds at least 157, and the numbering leaves less. 1000000 characters need
    // 6250 parts, within 10000 but not within 255.
    struct Case {
        const char* service;
        const char* options;
        size_t length;
        uint32_t maxParts;
        int32_t status;
    } cases[] = {
        {"Long", "0", 255 * 160, kDefaultMaxParts, 0},
        {"Long", "0", 255 * 160 + 1, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Long", "8", 255 * 280, kDefaultMaxParts, 0},
        {"Long", "8", 255 * 280 + 2, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Long", "0", 40000, kDefaultMaxParts, 0},
        {"Numbered", "0", 40000, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Socket", "0", 255 * kSocketChunk, kDefaultMaxParts, 0},
        {"Socket", "0", 255 * kSocketChunk + 1, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Long", "0", 3 * 160, 3, 0},
        {"Long", "0", 3 * 160 + 1, 3, REVOVU_TEXT_TOO_LONG},
        {"Long", "0", 160, 1, 0},
        {"Long", "0", 161, 1, REVOVU_TEXT_TOO_LONG},
        {"Long", "0", 1000000, 10000, 0},
        {"Long", "0", 1000000, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Joined", "0", 160, 1, 0},  // one message, no header
        {"Joined", "0", 3 * kJoinedPart, 3, 0},
        {"Joined", "0", 3 * kJoinedPart + 1, 3, REVOVU_TEXT_TOO_LONG},
        {"Joined", "0", 255 * kJoinedPart, kDefaultMaxParts, 0},
        // More than a header can number, whatever "Max Parts" allows.
        {"Joined", "0", 255 * kJoinedPart + 1, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Joined", "0", 255 * kJoinedPart + 1, 1000, REVOVU_TEXT_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " options " + c.options + " length " +
                     std::to_string(c.length) + " most " + std::to_string(c.maxParts));
        // Must come before Submit, which passes the current value on.
        maxParts_ = c.maxParts;
        const std::string record =
            std::string(c.service) + "|+49|||" + c.options + "|" + std::string(c.length, 'A');
        EXPECT_EQ(Submit(record).status, c.status);
    }
    // The service's flag reaches the entry even when the text fits one message and needs no
    // header.
    EXPECT_EQ(Submit("Joined|+49|||0|x").entry.concatenate, 1);
    EXPECT_EQ(Submit("Long|+49|||0|x").entry.concatenate, 0);
}

// The length checks count what the service's alphabet makes of the text: characters of the
// fixed table, septets with the extension table, UTF-16 units of UCS2; never bytes.
TEST_F(EntryFromRecordTest, LengthsCountUnitsOfTheServicesAlphabet) {
    // A failed ASSERT_TRUE leaves only the lambda, not the test, and needs the lambda to return
    // void.
    auto add = [&](const char* name, pdu::Alphabet alphabet, bool splitting) {
        CService service;
        service.name = name;
        service.alphabet = alphabet;
        service.splitting = splitting;
        ASSERT_TRUE(services_.Add(service));
    };
    add("Fixed", pdu::Alphabet::kDefault, false);
    add("Auto", pdu::Alphabet::kAuto, false);
    add("AutoSplit", pdu::Alphabet::kAuto, true);
    // All four take several bytes in UTF-8 but differ in units: the first is one septet of the
    // default alphabet, the euro sign two through the extension table. The Cyrillic letter is in
    // neither table and forces UCS2, where it is one unit and the emoji a surrogate pair of two.
    // Hence 80 euro signs fill 160 septets, and 68 letters with an emoji fill 70 units.
    const std::string e = "\u00E9", zhe = "\u0416", euro = "\u20AC", emoji = "\U0001F600";
    struct Case {
        const char* service;
        std::string text;
        uint32_t maxParts;
        int32_t status;
    } cases[] = {
        {"Fixed", Repeated(e, 160), kDefaultMaxParts, 0},
        {"Fixed", Repeated(e, 161), kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Fixed", Repeated(euro, 160), kDefaultMaxParts, 0},  // a blank each
        {"Auto", Repeated(euro, 80), kDefaultMaxParts, 0},
        {"Auto", Repeated(euro, 80) + "x", kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Auto", Repeated(zhe, 70), kDefaultMaxParts, 0},
        {"Auto", Repeated(zhe, 71), kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"Auto", Repeated(zhe, 68) + emoji, kDefaultMaxParts, 0},
        {"Auto", Repeated(zhe, 69) + emoji, kDefaultMaxParts, REVOVU_TEXT_TOO_LONG},
        {"AutoSplit", Repeated(zhe, 3 * 70), 3, 0},
        {"AutoSplit", Repeated(zhe, 3 * 70 + 1), 3, REVOVU_TEXT_TOO_LONG},
        {"AutoSplit", Repeated(euro, 3 * 80), 3, 0},
        {"AutoSplit", Repeated(euro, 3 * 80 + 1), 3, REVOVU_TEXT_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.text.size()) + " bytes");
        maxParts_ = c.maxParts;
        const SubmittedEntry result = Submit(std::string(c.service) + "|+49|||0|" + c.text);
        EXPECT_EQ(result.status, c.status);
    }
    // The last case left the limit at 3.
    maxParts_ = kDefaultMaxParts;
    EXPECT_EQ(Submit("AutoSplit|+49|||0|x").entry.alphabet, pdu::Alphabet::kAuto);
    // Plain never sets an alphabet, so this is also the value a new service starts with.
    EXPECT_EQ(Submit("Plain|+49|||0|x").entry.alphabet, pdu::Alphabet::kDefault);
}

// Numbers as a person types them: the destination and the service's centre lose their blanks,
// dashes, dots and brackets; a destination that is still no number is refused.
TEST_F(EntryFromRecordTest, TypedNumbersLoseTheirSeparators) {
    CService typed;
    typed.name = "Typed";
    typed.smsc = "+49 (172) 227-0333";
    ASSERT_TRUE(services_.Add(typed));
    // Cleaning takes out the blanks, brackets, dash and dot but keeps the leading plus.
    SubmittedEntry result = Submit("Typed|+49 (170) 123-45.6|||0|x");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.entry.destination, "+49170123456");
    EXPECT_EQ(result.entry.smsc, "+491722270333");
    // Pieces and separators combine: the semicolons join the three pieces behind a plus, and the
    // blanks inside them vanish.
    EXPECT_EQ(Submit("Typed|49;170 ;12 3|||0|x").entry.destination, "+49170123");
    // A slash, a quote or an x is no separator and stays to spoil the number. "49;170;1;2"
    // completes to "+491701;2" with a semicolon left over, and a plus may stand only in front.
    for (const char* destination : {"+49/170", "49;170;1;2", "+49 170 x", "\"+49\"", "12ab+"}) {
        EXPECT_EQ(Submit(std::string("Typed|") + destination + "|||0|x").status, REVOVU_MALFORMED)
            << destination;
    }
    EXPECT_EQ(Submit("Typed|12ab|||0|x").entry.destination, "12ab") << "the device judges a to c";
}

TEST_F(EntryFromRecordTest, DefaultServiceAndSendTimesInThePastOrInvalid) {
    // Without a default, the empty service name used below is refused as no such service.
    ASSERT_TRUE(services_.SetDefault("Split"));
    SubmittedEntry result = Submit("|+49|||3|x");
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.entry.serviceName, "Split");
    EXPECT_EQ(result.entry.sendTime, now_);  // empty time: 30 Dec 1899, in the past
    EXPECT_EQ(result.entry.options, 3);
    // A time that is no valid date is not refused: the message goes out as if due now, like one
    // whose time has passed.
    EXPECT_EQ(Submit("|+49||99999999999999|0|x").entry.sendTime, now_);
    EXPECT_EQ(Submit("|+49||01012020000000|0|x").entry.sendTime, now_);
    // A negative number takes the service's default options just as 0 does; Split has its 4 from
    // Plain.
    EXPECT_EQ(Submit("|+49|| -5|0|x").entry.options, 4);
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(Submit("|+49||| 12abc|x").entry.options, 12);
}

}  // namespace
}  // namespace revovu
