// Listing a store against the shapes real devices give: records with and without blank lines
// between them, texts over several lines, records without a time stamp, PDUs that do not
// decode, hexadecimal texts.
#include "scripted_device.h"

namespace revovu::test {
namespace {

// Defined before the tables and records that are built from it, since initialisation follows the
// order in this file.
const std::string kOk = "\r\nOK\r\n";
// Text format asks for all messages by the word "ALL"; the PDU tests below expect the number 4 in
// its place.
const std::string kList = "AT+CMGL=\"ALL\"\r";
// Asked before every listing: the size of the store bounds how long the listing may take.
const Step kStoreSize = {"AT+CPMS?\r",
                         "\r\n+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30\r\n\r\nOK\r\n"};
// Index 1, status 0 once read, and a time zone of +08. The header ends with its own line end, so a
// case appends the text directly.
const std::string kHelloHeader =
    "+CMGL: 1,\"REC UNREAD\",\"+491701112223\",,\"24/05/01,12:30:00+08\"\r\n";
const std::string kWorldHeader = "+CMGL: 2,\"REC READ\",\"+4930123\",,\"99/12/31,23:59:59-04\"\r\n";

// What differs from record to record. The fields that are alike in all text cases are checked as
// constants in ExpectListed.
struct Listed {
    int32_t index;
    int32_t status;
    std::string originator;
    std::string text;
};

struct ListingCase {
    const char* name;
    std::string answer;
    std::vector<Listed> expected;
};

// Failures name the case, not its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

// The status words map to REC UNREAD 0, REC READ 1, STO UNSENT 2 and STO SENT 3. An unknown word
// takes the status of the record before it, or -1 if there is none. A text loses the line end that
// closes it and a blank line before the next header, but keeps blank lines inside: "A", a blank
// line and "B" stay three lines.
const ListingCase kTextCases[] = {
    {"records_without_blank_lines",
     "\r\n" + kHelloHeader + "Hello\r\n" + kWorldHeader + "World\r\n" + kOk,
     {{1, 0, "+491701112223", "Hello"}, {2, 1, "+4930123", "World"}}},
    {"blank_line_between_records",
     "\r\n" + kHelloHeader + "Hello\r\n\r\n" + kWorldHeader + "World\r\n" + kOk,
     {{1, 0, "+491701112223", "Hello"}, {2, 1, "+4930123", "World"}}},
    {"ok_right_after_the_text",
     "\r\n" + kHelloHeader + "Hello\r\nOK\r\n",
     {{1, 0, "+491701112223", "Hello"}}},
    {"text_over_several_lines",
     "\r\n" + kHelloHeader + "Line one\r\nLine two\r\n" + kWorldHeader + "A\r\n\r\nB\r\n" + kOk,
     {{1, 0, "+491701112223", "Line one\r\nLine two"}, {2, 1, "+4930123", "A\r\n\r\nB"}}},
    {"empty_text",
     "\r\n" + kHelloHeader + "\r\n" + kWorldHeader + "World\r\n" + kOk,
     {{1, 0, "+491701112223", ""}, {2, 1, "+4930123", "World"}}},
    {"stored_records_without_time_stamp",
     "\r\n+CMGL: 3,\"STO UNSENT\",\"+4930123\",\r\nDraft, with comma\r\n"
     "+CMGL: 4,\"STO SENT\",\"+4930124\",,\r\nSent\r\n" +
         kWorldHeader + "World\r\n" + kOk,
     {{3, 2, "+4930123", "Draft, with comma"},
      {4, 3, "+4930124", "Sent"},
      {2, 1, "+4930123", "World"}}},
    {"unknown_status_keeps_the_previous",
     "\r\n" + kWorldHeader + "World\r\n+CMGL: 5,\"ODD\",\"+4930\",,\r\nOdd\r\n" + kOk,
     {{2, 1, "+4930123", "World"}, {5, 1, "+4930", "Odd"}}},
    {"unknown_status_first",
     "\r\n+CMGL: 5,\"ODD\",\"+4930\",,\r\nOdd\r\n" + kOk,
     {{5, -1, "+4930", "Odd"}}},
    {"empty_index_ends_the_listing",
     "\r\n" + kHelloHeader + "Hello\r\n+CMGL: ,\"REC READ\",\"+4930\",,\r\nX\r\n" + kOk,
     {{1, 0, "+491701112223", "Hello"}}},
    {"no_records", kOk, {}},
    {"error", "\r\n+CMS ERROR: 302\r\n", {}},
    // The line after a header is text, whatever it says; of the "OK" lines after it only the
    // last one ends the listing.
    {"text_is_the_line_ok",
     "\r\n" + kHelloHeader + "OK\r\n" + kWorldHeader + "World\r\n" + kOk,
     {{1, 0, "+491701112223", "OK"}, {2, 1, "+4930123", "World"}}},
    {"last_text_is_the_line_ok",
     "\r\n" + kHelloHeader + "Hello\r\n" + kWorldHeader + "OK\r\n" + kOk,
     {{1, 0, "+491701112223", "Hello"}, {2, 1, "+4930123", "OK"}}},
    {"ok_lines_inside_texts",
     "\r\n" + kHelloHeader + "Is it\r\nOK\r\nfor you\r\n" + kWorldHeader + "Sure\r\nOK\r\n" + kOk,
     {{1, 0, "+491701112223", "Is it\r\nOK\r\nfor you"}, {2, 1, "+4930123", "Sure\r\nOK"}}},
    {"error_line_as_text",
     "\r\n" + kHelloHeader + "+CMS ERROR: 1\r\n" + kOk,
     {{1, 0, "+491701112223", "+CMS ERROR: 1"}}},
};

// The parameter pairs a case with a pace, so each answer is read both in one piece and byte by
// byte, where a line such as OK may be seen before what follows it.
class TextListing : public ScriptedDeviceTest,
                    public ::testing::WithParamInterface<std::tuple<ListingCase, Pace>> {};

// Compares in order, so records must be kept in the order the device listed them, not sorted by
// index: one case expects 3, 4, 2.
void ExpectListed(const CGsmDevice& device, const std::vector<Listed>& expected) {
    const auto& list = device.MessageList();
    // Must come before the loop and be fatal, because list[i] is read without a check of its own.
    // It ends only this helper, not the calling test.
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list[i].index, expected[i].index) << i;
        EXPECT_EQ(list[i].status, expected[i].status) << i;
        EXPECT_EQ(list[i].originator, expected[i].originator) << i;
        EXPECT_EQ(list[i].text, expected[i].text) << i;
        // The answers hold neither this number nor the port, so both are filled in on this side. A
        // text header names no service centre, which leaves that field empty.
        EXPECT_EQ(list[i].recipient, "+491709999999");
        EXPECT_EQ(list[i].port, device.GetPortName());
        EXPECT_EQ(list[i].eightBit, 0);
        EXPECT_EQ(list[i].serviceCentre, "");
    }
}

// Nothing of the listing is left over for the command after it either.
TEST_P(TextListing, GivesEveryRecordWithItsOwnText) {
    // The first AT+CPMS? is sent by ListMessages itself, the second by GetStoreSize. Bytes left
    // over from the listing would be taken for the answer to the second, and the size would not
    // come out as 30.
    const auto& [c, pace] = GetParam();
    // Starts at -1 because a failed ASSERT inside the lambda leaves only the lambda; the checks
    // after the dialogue still run and must not pass by chance.
    int count = -1;
    int32_t storeSize = -1;
    Dialogue({{"AT+CMGF=1\r", kOk}, kStoreSize, {kList, c.answer}, kStoreSize}, pace, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        count = device_.ListMessages();
        storeSize = device_.GetStoreSize();
    });
    // An error answer counts as an empty listing, so it gives 0 here and not a negative value.
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    ExpectListed(device_, c.expected);
    EXPECT_EQ(storeSize, 30);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TextListing, InBothPaces(kTextCases), PacedCaseName());

using Listing = ScriptedDeviceTest;

// Uses EXPECT because a fatal ASSERT needs a function that returns void. For an invalid date the
// test fails but goes on with whatever fields holds.
DateTimeFields FieldsOf(const OleDate& date) {
    DateTimeFields fields;
    EXPECT_TRUE(date.ToFields(fields));
    return fields;
}

TEST_F(Listing, TextTimeStampsAndTheirYears) {
    std::string answer = "\r\n";
    // The first three stamps place the century, the fourth names 30 February and the fifth has no
    // time of day.
    const char* stamps[] = {"99/12/31,23:59:59-04", "00/01/02,03:04:05+00", "98/06/15,08:00:00+12",
                            "24/02/30,12:00:00+00", "24/05/01"};
    for (int i = 0; i < 5; ++i) {
        answer += "+CMGL: " + std::to_string(i + 1) + ",\"REC READ\",\"+49\",,\"" + stamps[i] +
                  "\"\r\nT\r\n";
    }
    // Taken before the listing starts, as the lower limit for a stamp that is filled in from the
    // clock.
    OleDate before = OleDate::Now();
    Dialogue({{"AT+CMGF=1\r", kOk}, kStoreSize, {kList, answer + kOk}}, Pace::Whole, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        ASSERT_EQ(device_.ListMessages(), 5);
    });
    const auto& list = device_.MessageList();
    // Year 99 means 1999, while 00 is 2000 and 98 is 2098. The time is kept as the device wrote
    // it: 23:59:59 at -04 would already lie in 2000 if it were converted to UTC.
    EXPECT_EQ(FieldsOf(list[0].timeStamp).year, 1999);
    EXPECT_EQ(FieldsOf(list[0].timeStamp).second, 59);
    // The zone is the signed number from the stamp, not converted to hours or minutes.
    EXPECT_EQ(list[0].timeZone, -4);
    EXPECT_EQ(FieldsOf(list[1].timeStamp).year, 2000);
    EXPECT_EQ(FieldsOf(list[1].timeStamp).minute, 4);
    EXPECT_EQ(FieldsOf(list[2].timeStamp).year, 2098);
    EXPECT_EQ(list[2].timeZone, 12);
    // An impossible date is invalid; an unreadable stamp gives the time of listing.
    EXPECT_EQ(list[3].timeStampStatus(), 1);
    // The fifth stamp counts as valid because the clock replaced it, and its zone is then 0.
    EXPECT_EQ(list[4].timeStampStatus(), 0);
    EXPECT_GE(list[4].timeStamp.value(), before.value());
    EXPECT_EQ(list[4].timeZone, 0);
}

TEST_F(Listing, RecordWithoutTimeStampGetsTheTimeOfListing) {
    OleDate before = OleDate::Now();
    Dialogue({{"AT+CMGF=1\r", kOk},
              kStoreSize,
              {kList, "\r\n+CMGL: 1,\"REC READ\",\"+49\",,\r\nT\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 ASSERT_EQ(device_.ListMessages(), 1);
             });
    // Looks up by the index in the device's store, not by the position in MessageList.
    const StoredMessage* message = device_.FindStoredMessage(1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->timeStampStatus(), 0);
    EXPECT_GE(message->timeStamp.value(), before.value());
    // Together with the check above, this pins the stamp to the span of the dialogue.
    EXPECT_LE(message->timeStamp.value(), OleDate::Now().value());
    // An index that was not listed gives a null pointer, so callers have to check before use.
    EXPECT_EQ(device_.FindStoredMessage(2), nullptr);
}

TEST_F(Listing, HexTextsAreDecodedFromTheGsmAlphabet) {
    Dialogue({{"AT+CMGF=1\r", kOk},
              {"AT+CSCS=\"HEX\"\r", kOk},
              kStoreSize,
              {kList, "\r\n" + kHelloHeader + "48656C6C6F00\r\n\r\n" + kWorldHeader +
                          "576F726C64\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 // Has to come before the listing: the set chosen here decides that the texts are
                 // read as hexadecimal digits and not taken as they stand.
                 ASSERT_EQ(device_.SetCharacterSet("HEX"), 1);
                 ASSERT_EQ(device_.ListMessages(), 2);
             });
    // The closing 00 is the code of @ in the GSM alphabet; read as ASCII it would be a NUL
    // character.
    EXPECT_EQ(device_.MessageList()[0].text, "Hello@");
    EXPECT_EQ(device_.MessageList()[1].text, "World");
}

// The listing is read as far as it came: the record cut off by the time-out is left out.
TEST_F(Listing, CutOffListingKeepsTheCompleteRecords) {
    // The answer has no final OK, so the listing ends only when this time runs out; 300 ms keeps
    // that wait short.
    registry_.SetTiming("List Timeout", 300);
    Dialogue({{"AT+CMGF=1\r", kOk},
              kStoreSize,
              {kList, "\r\n" + kHelloHeader + "Hello\r\n" + kWorldHeader + "Wor"}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 // The second record stops at "Wor" without a line end, so it does not count,
                 // although its header was complete.
                 EXPECT_EQ(device_.ListMessages(), 1);
             });
    EXPECT_EQ(device_.MessageList()[0].text, "Hello");
}

// A listing takes as long as records keep coming, but no longer than the store's size allows.
TEST_F(Listing, ListingThatNeverEndsIsBoundedByTheStoreSize) {
    // The bound for a store of three places is 300 + 3 × 100 = 600 ms. Bytes keep arriving, so a
    // limit on silence alone would not end this listing.
    registry_.SetTiming("List Timeout", 300);
    registry_.SetTiming("List Time Per Place", 100);
    const Step storeOfThree = {"AT+CPMS?\r", "\r\n+CPMS: \"SM\",1,3,\"SM\",1,3\r\n" + kOk};
    // One header and a text without a line end, so no record is ever complete and the count stays
    // 0.
    std::string endless = "\r\n" + kHelloHeader + std::string(4000, 'x');
    std::chrono::milliseconds took{0};
    Dialogue({{"AT+CMGF=1\r", kOk}, storeOfThree, {kList, endless}}, Pace::ByteByByte, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        // Started after the format is set, so that only the listing and its question for the
        // store's size are timed.
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device_.ListMessages(), 0);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
    });
    // The lower limit is the 600 ms worked out from the two timings; ending sooner would cut off a
    // device that is still sending. The upper one leaves three times that before the listing
    // counts as unbounded.
    EXPECT_GE(took.count(), 600);
    EXPECT_LT(took.count(), 1800);
}

// DELIVERs with an SMSC part; the second is 8-bit data from a national number.
const std::string kDeliver =
    "0791947101670000040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";
const std::string kDeliverEightBit =
    "0791947101670000040881103254760004425010210300800301"
    "0203";
// A status report (TP-MTI 10) and a reserved type (TP-MTI 11) in the store.
const std::string kStatusReport =
    "0791947101670000060C0B919471101122F34250102103008042501021030080"
    "00";
const std::string kReserved = "0791947101670000030C";

TEST_F(Listing, PduRecordsThatDoNotDecodeArePassedOver) {
    // The two records that give no message stand between two good ones, so the reader has to find
    // the next header after each. The length in a header leaves out the service centre part: the
    // first PDU has 40 bytes, 8 of them for that part, which makes 32.
    std::string answer = "\r\n+CMGL: 1,1,,32\r\n" + kDeliver + "\r\n+CMGL: 2,1,,25\r\n" +
                         kStatusReport + "\r\n+CMGL: 3,0,,2\r\n" + kReserved +
                         "\r\n+CMGL: 4,0,,20\r\n" + kDeliverEightBit + "\r\n" + kOk;
    // Both rounds use one device. The second must count 2 again, not add to the messages kept from
    // the first.
    for (Pace pace : {Pace::Whole, Pace::ByteByByte}) {
        Dialogue({{"AT+CMGF=0\r", kOk}, kStoreSize, {"AT+CMGL=4\r", answer}}, pace, [&] {
            ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
            ASSERT_EQ(device_.ListMessages(), 2) << PaceName(pace);
        });
        const StoredMessage* hello = device_.FindStoredMessage(1);
        ASSERT_NE(hello, nullptr);
        // In PDU format the status comes as a number in the header and is taken over as it is.
        EXPECT_EQ(hello->status, 1);
        EXPECT_EQ(hello->originator, "+491701112223");
        EXPECT_EQ(hello->text, "Hello from sim");
        EXPECT_EQ(hello->serviceCentre, "+491710760000");
        EXPECT_EQ(hello->timeZone, 8);
        EXPECT_EQ(FieldsOf(hello->timeStamp).year, 2024);
        EXPECT_EQ(hello->eightBit, 0);
        EXPECT_EQ(device_.FindStoredMessage(2), nullptr);
        EXPECT_EQ(device_.FindStoredMessage(3), nullptr);
        // Index 4 is the second message kept: passing over records does not renumber those after
        // them.
        const StoredMessage* data = device_.FindStoredMessage(4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->eightBit, 1);
        // Eight-bit data is given as hexadecimal digits, two for each byte, and not as characters.
        EXPECT_EQ(data->text, "010203");
        // A national number gets no plus sign, unlike the international one of the first record.
        EXPECT_EQ(data->originator, "01234567");
    }
}

// Both records carry index 1. The later one replaces the earlier, so status 1 and the 8-bit mark
// must both come from the second.
TEST_F(Listing, PduRecordListedTwiceIsKeptOnce) {
    std::string answer = "\r\n+CMGL: 1,0,,32\r\n" + kDeliver + "\r\n+CMGL: 1,1,,20\r\n" +
                         kDeliverEightBit + "\r\n" + kOk;
    Dialogue({{"AT+CMGF=0\r", kOk}, kStoreSize, {"AT+CMGL=4\r", answer}}, Pace::Whole, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
        EXPECT_EQ(device_.ListMessages(), 1);
    });
    EXPECT_EQ(device_.MessageList()[0].status, 1);
    EXPECT_EQ(device_.MessageList()[0].eightBit, 1);
}

TEST_F(Listing, PduWithoutServiceCentrePartForListedModels) {
    // The entry RS-1 also takes in the longer model name RS-100 that the device answers below.
    device_.pduNoSmscList = "RS-1|";
    // Cutting 16 digits takes the 8 bytes of the service centre part off the PDU. The header still
    // says 32, since its length leaves that part out in either form.
    Dialogue({{"AT\r", kOk},
              {"AT+CGMM\r", "\r\nRS-100\r\n" + kOk},
              {"AT+CMGF=0\r", kOk},
              kStoreSize,
              {"AT+CMGL=4\r", "\r\n+CMGL: 1,0,,32\r\n" + kDeliver.substr(16) + "\r\n" + kOk}},
             Pace::Whole, [&] {
                 // Asks for the model and so must run before the listing; otherwise the first byte
                 // of the PDU would be read as the length of a service centre part.
                 ASSERT_EQ(device_.ApplyModelQuirks(), 1);
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 ASSERT_EQ(device_.ListMessages(), 1);
             });
    EXPECT_EQ(device_.MessageList()[0].text, "Hello from sim");
    EXPECT_EQ(device_.MessageList()[0].serviceCentre, "");
}

// The device accepts format 2, yet ListMessages returns 0 without sending a command, not even the
// question for the store's size.
TEST_F(Listing, OtherFormatListsNothing) {
    Dialogue({{"AT+CMGF=2\r", kOk}}, Pace::Whole, [&] {
        ASSERT_EQ(device_.SetMessageFormat(2), 1);
        EXPECT_EQ(device_.ListMessages(), 0);
    });
    // Waits 100 ms for stray bytes, because a command sent outside the dialogue would show up
    // here.
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");
}

}  // namespace
}  // namespace revovu::test
