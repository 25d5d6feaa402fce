// SMS-STATUS-REPORTs as a device lists or pushes them, with and without the optional fields,
// and the words for every class of TP-ST.
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"
#include "pdu/report_status.h"

namespace revovu {
namespace {

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// The zone isn't part of this text, so the tests compare it separately.
std::string Fields(const OleDate& date) {
    return date.Format("%Y-%m-%d %H:%M:%S");
}

// TP-MR 2A about a message to +44173254768, taken 16 December 2025 19:40:00 and delivered
// 19:42:01, both an hour east; then TP-ST and what follows it.
std::string Report(const std::string& statusAndRest, const std::string& first = "06") {
    // Digits are swapped within each octet: 52 21 61 91 04 00 40 reads 25-12-16 19:40:00 and zone
    // 04, in quarter hours. The address has 0B = 11 digits, type 91 gives the plus sign, and the F
    // is padding. first is a parameter because a text with a header needs 46 in place of 06.
    return WithoutSpaces(first + "2A 0B914471234567F8 52216191040040 52216191241040 " +
                         statusAndRest);
}

// After the status comes an optional indicator octet: bit 01 announces the protocol octet, 02 the
// coding and 04 the text. 80 says that another indicator follows, so in 84 81 00 the text is
// announced by the first and the other two are passed over. Without a coding octet the text is
// 7-bit. Announced fields that are missing, or a text shorter than its length, leave the text
// empty but the report valid, since the status has already been read.
TEST(DecodeStatusReport, FieldsWithAndWithoutTheOptionalOnes) {
    struct Case {
        const char* name;
        std::string pdu;
        bool hasSmsc;
        int status;
        std::string text;
    };
    const Case cases[] = {
        {"bare", Report("00"), false, 0x00, ""},
        {"with_smsc", "0791947101670000" + Report("00"), true, 0x00, ""},
        {"indicator_announcing_nothing", Report("00 00"), false, 0x00, ""},
        {"protocol_coding_and_text", Report("46 07 00 00 02C834"), false, 0x46, "Hi"},
        {"text_without_coding_is_seven_bit", Report("00 04 02C834"), false, 0x00, "Hi"},
        {"ucs2_text", Report("00 06 08 04 00480069"), false, 0x00, "Hi"},
        {"text_with_a_header", Report("00 06 00 09 050003CC0201 9069", "46"), false, 0x00, "Hi"},
        {"announced_fields_missing", Report("21 07 00"), false, 0x21, ""},
        {"unreadable_text_is_left_out", Report("00 04 02 7F", "46"), false, 0x00, ""},
        {"extension_indicators_passed_over", Report("62 84 81 00 02C834"), false, 0x62, "Hi"},
        {"more_reports_to_follow_and_srq_bits", Report("00", "2E"), false, 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(c.pdu, c.hasSmsc), 1) << DescribeDecodeFailure(codec.failure);
        EXPECT_EQ(codec.valid, 1);
        EXPECT_EQ(codec.failure, DecodeFailure::kNone);
        EXPECT_EQ(codec.messageType, pdu::kStatusReportType);
        EXPECT_EQ(codec.messageReference, 0x2A);
        EXPECT_EQ(codec.address, "+44173254768");
        EXPECT_EQ(Fields(codec.timeStamp), "2025-12-16 19:40:00");
        // Quarter hours east, so 4 is one hour. The time itself stays as the message gives it and
        // isn't converted.
        EXPECT_EQ(codec.timeZone, 4);
        EXPECT_EQ(Fields(codec.dischargeTime), "2025-12-16 19:42:01");
        EXPECT_EQ(codec.dischargeZone, 4);
        EXPECT_EQ(codec.reportStatus, c.status);
        EXPECT_EQ(codec.text, c.text);
        EXPECT_EQ(codec.eightBit, 0);
        EXPECT_EQ(codec.serviceCentre, c.hasSmsc ? "+491710760000" : "");
    }
}

// The last stamp octet 88 has the sign bit in its low digit; without it the swapped value is 08,
// hence -8, two hours west. Address type 81 gives no plus sign. Coding F5 marks 8-bit data, which
// text holds as hexadecimal digits.
TEST(DecodeStatusReport, DischargeZoneWestAndEightBitText) {
    CPduCodec codec;
    ASSERT_EQ(codec.Decode(WithoutSpaces("06FF 0381 21F3 99107141035280 99107141035288 40 "
                                         "06 F5 02 0102"),
                           false),
              1)
        << DescribeDecodeFailure(codec.failure);
    EXPECT_EQ(codec.messageReference, 0xFF);
    EXPECT_EQ(codec.address, "123");
    EXPECT_EQ(codec.dischargeZone, -8);
    EXPECT_EQ(codec.reportStatus, 0x40);
    EXPECT_EQ(codec.eightBit, 1);
    EXPECT_EQ(codec.dataCoding, 0xF5);
    EXPECT_EQ(codec.text, "0102");
}

// The mandatory fields have to be complete, unlike the optional ones above: a missing status octet
// fails the decode. 062 ends half way through the reference octet. The stamps beginning 5222 and
// 5231 read as months 22 and 13. First octet 07 has both type bits set, which is neither a
// deliver, a submit nor a status report.
TEST(DecodeStatusReport, BrokenReportsFail) {
    const std::string address = "0B914471234567F8";
    const std::string stamp = "52216191040040";
    struct Case {
        const char* name;
        std::string pdu;
        DecodeFailure failure;
    };
    const Case cases[] = {
        {"ends_in_tp_mr", "062", DecodeFailure::kFieldMissing},
        {"address_beyond_the_pdu", "062A0B9144", DecodeFailure::kAddressBeyondEnd},
        {"no_discharge_time", "062A" + address + stamp, DecodeFailure::kBadTimeStamp},
        {"bad_service_centre_stamp", "062A" + address + "52226191040040" + stamp + "00",
         DecodeFailure::kBadTimeStamp},
        {"discharge_time_month_13", "062A" + address + stamp + "52316191040040" + "00",
         DecodeFailure::kBadTimeStamp},
        {"no_status", "062A" + address + stamp + stamp, DecodeFailure::kFieldMissing},
        {"reserved_type_stays_unsupported", "072A" + address + stamp + stamp + "00",
         DecodeFailure::kUnsupportedType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        EXPECT_EQ(codec.Decode(c.pdu, false), 0);
        EXPECT_EQ(codec.valid, 0);
        EXPECT_EQ(codec.failure, c.failure);
    }
    // What a report leaves is cleared by the next decode.
    CPduCodec codec;
    ASSERT_EQ(codec.Decode(Report("46"), false), 1);
    ASSERT_EQ(codec.Decode("04039121F3000099107141035280"
                           "02C834",
                           false),
              1);
    EXPECT_EQ(codec.messageType, pdu::kDeliverType);
    // The cleared value is -1 because 0 is a real status, delivered, and 0 is a possible message
    // reference too.
    EXPECT_EQ(codec.reportStatus, -1);
    EXPECT_EQ(codec.messageReference, -1);
    EXPECT_FALSE(codec.dischargeTime.valid());
}

// Ranges of 32 values set the outcome: 00 to 1F delivered, 20 to 3F pending, 40 to 7F failed. The
// rows sit on both sides of each limit, such as 25 with words of its own and 26 with the general
// ones. Values from 80 up count as failed, so nobody waits for them. The argument is an int, so
// -1, which the decoder leaves when there is no report, and 256, beyond an octet, are answered as
// well.
TEST(ReportStatus, TextAndOutcomeOfEveryClass) {
    using pdu::ReportOutcome;
    struct Case {
        int status;
        const char* text;
        ReportOutcome outcome;
    };
    const Case cases[] = {
        {0x00, "delivered", ReportOutcome::kDelivered},
        {0x01, "forwarded, delivery not confirmed", ReportOutcome::kDelivered},
        {0x02, "replaced", ReportOutcome::kDelivered},
        {0x03, "completed", ReportOutcome::kDelivered},  // reserved
        {0x1F, "completed", ReportOutcome::kDelivered},  // service-centre specific
        {0x20, "still trying: congestion", ReportOutcome::kPending},
        {0x25, "still trying: error in the recipient", ReportOutcome::kPending},
        {0x26, "still trying", ReportOutcome::kPending},
        {0x3F, "still trying", ReportOutcome::kPending},
        {0x40, "failed: remote procedure error", ReportOutcome::kFailed},
        {0x46, "failed: validity period expired", ReportOutcome::kFailed},
        {0x49, "failed: message does not exist", ReportOutcome::kFailed},
        {0x4A, "failed", ReportOutcome::kFailed},
        {0x5F, "failed", ReportOutcome::kFailed},
        {0x60, "failed after a temporary error: congestion", ReportOutcome::kFailed},
        {0x65, "failed after a temporary error: error in the recipient", ReportOutcome::kFailed},
        {0x66, "failed after a temporary error", ReportOutcome::kFailed},
        {0x7F, "failed after a temporary error", ReportOutcome::kFailed},
        {0x80, "unknown status", ReportOutcome::kFailed},
        {0xFF, "unknown status", ReportOutcome::kFailed},
        {-1, "no status", ReportOutcome::kFailed},
        {256, "no status", ReportOutcome::kFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Compares the characters; EXPECT_EQ on C strings would compare their addresses.
        EXPECT_STREQ(pdu::ReportStatusText(c.status), c.text);
        EXPECT_EQ(pdu::ReportOutcomeOf(c.status), c.outcome);
    }
}

}  // namespace
}  // namespace revovu
