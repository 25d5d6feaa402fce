// revovu pdu encode and decode: how a text will travel under each alphabet, the warning for
// characters that become blanks, and the alphabet a decoded PDU was read in.
#include "cli_fixture.h"

namespace revovu::test {
namespace {

// Adds nothing to the fixture; a class of its own gives these tests their own suite name.
class PduTravel : public CliOnSim {};

// Each text is encoded twice, for the readable summary and for JSON, and the JSON run's PDU is
// decoded again. "Grüße € [x]" has 11 characters: the fixed table sends the euro sign and both
// brackets as one blank each, so 11 units, while the extended alphabet spends two septets on each
// of them, 11 + 3 = 14.
TEST_F(PduTravel, EncodeSaysHowTheTextTravels) {
    struct Case {
        const char* name;
        const char* alphabet;
        std::string text;
        const char* coding;
        // Septets for 7-bit and UTF-16 units for UCS2: the six Cyrillic letters, the space and the
        // emoji's surrogate pair make 6 + 1 + 2 = 9.
        int units;
        const char* travel;
        bool warns;
    };
    const Case cases[] = {
        {"fixed_table_blanks", "default", "Gr\u00FC\u00DFe \u20AC [x]", "7bit", 11, "1 part, 7-bit",
         true},
        {"extension_characters", "extended", "Gr\u00FC\u00DFe \u20AC [x]", "7bit", 14,
         "1 part, 7-bit with 3 extension characters", false},
        {"auto_keeps_7_bit", "auto", "caf\u00E9 \u0394", "7bit", 6, "1 part, 7-bit", false},
        {"auto_goes_ucs2", "auto", "\u041F\u0440\u0438\u0432\u0435\u0442 \U0001F600", "ucs2", 9,
         "1 part, UCS2, 70 per part", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRun human =
            Run({"pdu", "encode", "--to", "+4917", "--alphabet", c.alphabet, "--text", c.text});
        ASSERT_EQ(human.exitCode, 0) << human.err;
        EXPECT_THAT(human.out, ::testing::HasSubstr("travel: " + std::string(c.travel) + "\n"));
        // Compares both ways, so a warning in a case that loses no characters fails as well as a
        // missing one.
        EXPECT_EQ(human.err.find("go out as blanks") != std::string::npos, c.warns) << human.err;
        CliRun scripted = Run({"pdu", "encode", "--to", "+4917", "--alphabet", c.alphabet, "--text",
                               c.text, "--json"});
        ASSERT_EQ(scripted.exitCode, 0) << scripted.err;
        const auto encoded = scripted.JsonLines().at(0);
        EXPECT_EQ(encoded["coding"], c.coding);
        EXPECT_EQ(encoded["units"], c.units);
        // With --no-smsc the decoder takes the first octet as the start of the message itself, not
        // as a service centre address.
        CliRun decoded = Run({"pdu", "decode", "--no-smsc", "--json", encoded["pdu"]});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(decoded.JsonLines().at(0)["alphabet"], c.coding);
    }
}

// Each text is one unit over its limit, though it has no more characters than the limit allows: 35
// + 2 + 34 = 71 UCS2 units, and 159 + 2 = 161 septets.
TEST_F(PduTravel, TooLongForOneMessageCountsUnits) {
    CliRun ucs2 = Run({"pdu", "encode", "--to", "+4917", "--alphabet", "auto", "--text",
                       std::string(35, 'a') + "\U0001F600" + std::string(34, 'b')});
    EXPECT_EQ(ucs2.exitCode, 1);
    EXPECT_THAT(ucs2.err, ::testing::HasSubstr("1 to 70 UCS2 units (it has 71)"));
    CliRun septets = Run({"pdu", "encode", "--to", "+4917", "--alphabet", "extended", "--text",
                          std::string(159, 'a') + "\u20AC"});
    EXPECT_EQ(septets.exitCode, 1);
    EXPECT_THAT(septets.err, ::testing::HasSubstr("1 to 160 septets (it has 161)"));
    // Without --alphabet the same text fits exactly: 159 letters and one blank are 160 septets.
    EXPECT_EQ(Run({"pdu", "encode", "--to", "+4917", "--text", std::string(159, 'a') + "\u20AC"})
                  .exitCode,
              0);  // the fixed table sends the euro sign as one blank
}

TEST_F(PduTravel, DecodedEightBitDataSaysSo) {
    CliRun decoded = Run({"pdu", "decode", "--no-smsc", "--json", "5100038121F300F5A70203AABB"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.JsonLines().at(0)["alphabet"], "8bit");
    // A PDU cut off after its first octet still yields a JSON line, with the alphabet null instead
    // of left out. The exit status is not checked here.
    CliRun broken = Run({"pdu", "decode", "--no-smsc", "--json", "0C"});
    EXPECT_TRUE(broken.JsonLines().at(0)["alphabet"].is_null());
}

// A delivery report: TP-MR 2A about a message to +44173254768, taken 16 December 2025 19:40:00
// and delivered 19:42:01, an hour east, status 00.
constexpr const char* kStatusReportTpdu = "062A0B914471234567F8522161910400405221619124104000";

// The reference is TP-MR 2A in hexadecimal, so both forms must show 42. The offset is stored in
// quarters of an hour, and 4 of them give +01:00.
TEST_F(PduTravel, AStatusReportShowsWhatItReports) {
    CliRun readable = Run({"pdu", "decode", "--no-smsc", kStatusReportTpdu});
    ASSERT_EQ(readable.exitCode, 0) << readable.err;
    for (const char* line :
         {"type:           SMS-STATUS-REPORT (first octet 06)\n", "recipient:      +44173254768\n",
          "reference:      42\n", "discharge time: 2025-12-16 19:42:01 +01:00 (4 quarters)\n",
          "status:         00 (delivered)\n"}) {
        EXPECT_NE(readable.out.find(line), std::string::npos) << line << readable.out;
    }
    CliRun decoded = Run({"pdu", "decode", "--no-smsc", "--json", kStatusReportTpdu});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    const json report = decoded.JsonLines().at(0);
    EXPECT_EQ(report["type"], "status_report");
    EXPECT_EQ(report["reference"], 42);
    EXPECT_EQ(report["status"], 0);
    EXPECT_EQ(report["status_text"], "delivered");
    EXPECT_EQ(report["discharge_time"], "2025-12-16T19:42:01+01:00");
}

}  // namespace
}  // namespace revovu::test
