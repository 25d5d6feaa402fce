// "+CMT:" indications in PDU form ("+CMT: [<alpha>],<length>", the PDU on the next line), as
// PDU-mode devices push them: decoded and delivered like a text-mode one, with or without the
// service-centre field in front; a PDU that does not decode is dropped with its lines.
#include "indication_fixture.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kSmscField = "0791947101670000";
const std::string kTpdu = "040C919471101122320000425010210300800EC8329BFD0699E5EF36689E6E03";
const std::string kDeliver = kSmscField + kTpdu;
// The same sender and time, 8-bit data C0 FF EE, and an empty service-centre field.
const std::string kEightBit = "00040C9194711011223200044250102103008003C0FFEE";
const std::string kHello =
    "\r\n+CMT: \"+491701112223\",,\"24/05/01,12:30:00+08\"\r\nHello there\r\n";

// The length counts the TPDU's octets, without the service-centre field.
std::string PduIndication(const std::string& pdu, int tpduOctets, const std::string& name = "") {
    return "\r\n+CMT: " + name + "," + std::to_string(tpduOctets) + "\r\n" + pdu + "\r\n";
}

struct PushCase {
    const char* name;
    std::string pushed;
    std::string text;
    int32_t eightBit;
    std::string serviceCentre;
};

const PushCase kPushCases[] = {
    {"seven_bit_with_centre", PduIndication(kDeliver, 32), "Hello from sim", 0, "+491710760000"},
    {"name_with_comma", PduIndication(kDeliver, 32, "\"Anna, B.\""), "Hello from sim", 0,
     "+491710760000"},
    {"eight_bit_empty_centre", PduIndication(kEightBit, 22), "C0FFEE", 1, ""},
    {"blank_after_length", "\r\n+CMT: ,32 \r\n" + kDeliver + " \r\n", "Hello from sim", 0,
     "+491710760000"},
};

class PushedPdu : public Indication,
                  public ::testing::WithParamInterface<std::tuple<PushCase, Pace>> {};

TEST_P(PushedPdu, IsDecodedAndDeliveredOnce) {
    const auto& [c, pace] = GetParam();
    script_.Push(c.pushed, pace);
    ASSERT_TRUE(inbox_.WaitFor(1));
    Settle();
    ASSERT_EQ(inbox_.Count(), 1u);
    StoredMessage m = inbox_.Messages()[0];
    ExpectFromUsualSender(m, device_);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.eightBit, c.eightBit);
    EXPECT_EQ(m.serviceCentre, c.serviceCentre);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PushedPdu, InBothPaces(kPushCases), PacedCaseName());

// The form is told by the header, not by the message format: text and PDU forms mixed in one
// chunk are each read as what they are, in order.
TEST_F(Indication, PduAndTextFormsInOneChunk) {
    script_.Push(PduIndication(kDeliver, 32) + kHello + PduIndication(kEightBit, 22), Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(3));
    auto messages = inbox_.Messages();
    EXPECT_EQ(messages[0].text, "Hello from sim");
    EXPECT_EQ(messages[1].text, "Hello there");
    EXPECT_EQ(messages[1].serviceCentre, "");
    EXPECT_EQ(messages[2].text, "C0FFEE");
}

TEST_F(Indication, PduInTheMiddleOfACommandAnswer) {
    int32_t signal = -2;
    Dialogue({{"AT+CSQ\r", "AT+CSQ\r" + PduIndication(kDeliver, 32) + "\r\n+CSQ: 17,99\r\n" + kOk}},
             Pace::ByteByByte, [&] { signal = device_.GetSignalQuality(); });
    EXPECT_EQ(signal, 17);
    ASSERT_TRUE(inbox_.WaitFor(1));
    ExpectFromUsualSender(inbox_.Messages()[0], device_);
}

// A device on the "Models PDU No SMSC" list pushes the bare TPDU; the same rule as for its
// listings decides how the line is read.
TEST_F(Indication, WithoutCentreFieldForModelsOnTheList) {
    device_.pduNoSmscList = "Bare PDU phone|";
    Dialogue({{"AT\r", kOk}, {"AT+CGMM\r", "\r\nBare PDU phone\r\n" + kOk}}, Pace::Whole,
             [&] { ASSERT_EQ(device_.ApplyModelQuirks(), 1); });
    ASSERT_EQ(device_.SmscInPdu(), 0);
    // Read as a bare TPDU, the centre field's length octet 07 gives a reserved type: dropped.
    script_.Push(PduIndication(kDeliver, 32), Pace::Whole);
    Settle();
    script_.Push(PduIndication(kTpdu, 32), Pace::ByteByByte);
    ASSERT_TRUE(inbox_.WaitFor(1));
    Settle();
    ASSERT_EQ(inbox_.Count(), 1u);
    StoredMessage m = inbox_.Messages()[0];
    ExpectFromUsualSender(m, device_);
    EXPECT_EQ(m.text, "Hello from sim");
    EXPECT_EQ(m.serviceCentre, "");
}

// A PDU that does not decode is dropped with its two lines, a header without a field with its
// own: neither delivers nor takes the lines after it (a command's answer, the next indication)
// for its fields.
TEST_F(Indication, UnreadableIndicationsAreDropped) {
    for (const std::string& bad :
         {PduIndication("07919471", 0), PduIndication("not hexadecimal at all", 11),
          std::string("\r\n+CMT: ,32\r\n\r\n"), std::string("\r\n+CMT:\r\nno header\r\n"),
          std::string("\r\n+CMT: \r\n\r\n")}) {
        script_.Push(bad, Pace::Whole);
        Settle();
        int32_t signal = -2;
        Dialogue({{"AT+CSQ\r", "\r\n+CSQ: 17,99\r\n" + kOk}}, Pace::Whole,
                 [&] { signal = device_.GetSignalQuality(); });
        EXPECT_EQ(signal, 17);
    }
    script_.Push(kHello, Pace::Whole);
    ASSERT_TRUE(inbox_.WaitFor(1));
    Settle();
    ASSERT_EQ(inbox_.Count(), 1u);
    EXPECT_EQ(inbox_.Messages()[0].text, "Hello there");
}

}  // namespace
}  // namespace revovu::test
