// Received messages as the host sees them: line breaks made uniform and the info text.
#include "spool/message_making.h"

#include <gtest/gtest.h>

namespace revovu {
namespace {

// A CR directly followed by LF is one break, and any other CR or LF is a break of its own. In
// "\r\r\n" the first CR therefore stands alone and the second pairs with the LF, which gives two
// breaks.
TEST(MakeLineBreaksUniform, EveryBreakBecomesCrLf) {
    struct Case {
        const char* name;
        std::string text;
        std::string uniform;
    };
    const Case cases[] = {
        {"mixed_breaks", "A\nB\rC\r\nD", "A\r\nB\r\nC\r\nD"},
        {"lone_cr_at_the_end", "A\r", "A\r\n"},
        {"lf_cr_is_two_breaks", "A\n\rB", "A\r\n\r\nB"},
        {"double_cr_before_lf", "\r\r\n", "\r\n\r\n"},
        {"no_breaks", "plain text", "plain text"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeLineBreaksUniform(c.text), c.uniform) << c.name;
    }
}

// A message with a valid time and a lone LF in its text, so that replacing breaks has a visible
// effect. The 8-bit mark and the service centre keep their defaults for the tests to set.
StoredMessage Stored() {
    StoredMessage stored;
    stored.index = 3;
    stored.originator = "+4917012345";
    stored.recipient = "+491701234567";
    stored.port = "/dev/ttyS0";
    stored.timeStamp = OleDate::FromFields(2024, 5, 1, 12, 30, 0);
    stored.text = "A\nB";
    return stored;
}

TEST(MakeReceivedMessage, CopiesTheFieldsAndReplacesBreaksOnlyWhenAsked) {
    const StoredMessage stored = Stored();
    const ReceivedMessage kept = MakeReceivedMessage(stored, false);
    EXPECT_EQ(kept.originator, stored.originator);
    EXPECT_EQ(kept.recipient, stored.recipient);
    EXPECT_EQ(kept.port, stored.port);
    EXPECT_EQ(kept.timeStamp, stored.timeStamp);
    EXPECT_EQ(kept.timeStampStatus, 0);
    EXPECT_EQ(kept.text, "A\nB");
    // The same stored message is used again, so only the flag can account for the different text.
    EXPECT_EQ(MakeReceivedMessage(stored, true).text, "A\r\nB");
}

// The "8bit;" part appears only for 8-bit data, while the SMSC part is there even without a number
// and keeps its leading space.
TEST(MakeReceivedMessage, InfoTellsEightBitDataAndServiceCentre) {
    StoredMessage eightBit = Stored();
    eightBit.eightBit = 1;
    eightBit.serviceCentre = "+491710760000";
    EXPECT_EQ(MakeReceivedMessage(eightBit, false).info, "8bit; SMSC:+491710760000;");

    StoredMessage textMode = Stored();  // text mode reads no service centre
    EXPECT_EQ(MakeReceivedMessage(textMode, false).info, " SMSC:;");

    StoredMessage invalidTime = Stored();
    invalidTime.timeStamp = OleDate::Invalid();
    // The status is 1 for an invalid time stamp and 0 for a valid one.
    EXPECT_EQ(MakeReceivedMessage(invalidTime, false).timeStampStatus, 1);
}

}  // namespace
}  // namespace revovu
