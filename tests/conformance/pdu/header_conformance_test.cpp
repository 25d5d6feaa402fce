// User data headers and status reports against python-gammu. Each test says which way it
// checks: gammu reading what we encode, us reading what gammu encodes, or both of us reading
// the same hand-made PDUs (gammu encodes no status report).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "oracle.h"
#include "pdu/pdu_codec.h"
#include "pdu/report_status.h"
#include "pdu/user_data_header.h"
#include "test_texts.h"

namespace revovu {
namespace {

using test::Repeated;

using nlohmann::json;
using pdu::TextCoding;
using test::AskGammu;

// 400 characters of varied ASCII, so a part cut in the wrong place shows.
std::string LongText() {
    // The running number makes every piece different, so a lost, doubled or swapped part cannot go
    // unnoticed. The loop overshoots 400 and the cut brings it back to exactly that length.
    // Letters, digits, spaces and commas each take one septet, which is what lets CharactersOf
    // treat a character as a unit.
    std::string text;
    for (size_t i = 0; text.size() < 400; ++i) {
        text += "part text " + std::to_string(i) + ", ";
    }
    return text.substr(0, 400);
}

// The width of the reference decides the size of the element: identifier, length, reference, total
// and sequence take 5 octets with an 8-bit reference and 6 with a 16-bit one. OurParts counts on
// these two sizes when it works out the room for text.
std::string ConcatenationHeader(uint16_t reference, uint8_t total, uint8_t sequence, bool wide) {
    pdu::HeaderElements elements;
    elements.concatenation = pdu::Concatenation{reference, total, sequence, wide};
    return pdu::WriteHeaderElements(elements);
}

// Gives the bare TPDU as hexadecimal digits, without a service centre address in front;
// DecodeRequests adds that field for gammu. The tests take an empty result as a failure to encode.
std::string OurSubmit(const std::string& header, TextCoding coding, const std::string& body,
                      bool report = false) {
    CPduCodec codec;
    codec.userDataHeader = header;
    codec.coding = coding;
    codec.statusReportRequest = report;
    return codec.EncodeSubmit("+4917123", body);
}

// Characters of one unit each (a septet or a 16-bit unit), as UTF-8.
using Characters = std::vector<std::string>;

// Takes ASCII only: it splits by byte, so a character of several UTF-8 bytes would be torn into
// invalid pieces.
Characters CharactersOf(const std::string& ascii) {
    Characters characters;
    for (char c : ascii) {
        characters.emplace_back(1, c);
    }
    return characters;
}

// Works on a list rather than a string so that a piece may hold characters of two or three UTF-8
// bytes and still be counted and cut by character.
Characters RepeatedCharacters(const Characters& piece, size_t times) {
    Characters characters;
    for (size_t i = 0; i < times; ++i) {
        characters.insert(characters.end(), piece.begin(), piece.end());
    }
    return characters;
}

// Gives at most count characters starting at from, and fewer when the list ends first, as it does
// for the last part of a text. The test is i - from < count because from + count would wrap around
// with the default SIZE_MAX and stop the loop at once.
std::string Joined(const Characters& characters, size_t from = 0, size_t count = SIZE_MAX) {
    std::string text;
    for (size_t i = from; i < characters.size() && i - from < count; ++i) {
        text += characters[i];
    }
    return text;
}

// The SUBMITs of a text, each part as long as its room allows.
std::vector<std::string> OurParts(const Characters& text, TextCoding coding, uint16_t reference,
                                  bool wide) {
    // The header and its length octet share the 140 octets of user data with the text. An 8-bit
    // reference leaves 153 septets or 67 UTF-16 units, a 16-bit one 152 septets or 66 units.
    const size_t room = pdu::TextRoom(coding, false, wide ? 6 : 5);
    // Rounds up, so a remainder gets a part of its own: 400 septets at 153 each give (400 + 152) /
    // 153 = 3. The total is a single octet in the header, so the text must not need more than 255
    // parts.
    const auto total = static_cast<uint8_t>((text.size() + room - 1) / room);
    std::vector<std::string> pdus;
    // Sequence numbers start at 1, not 0, and move in step with the offset: with room for 153
    // characters, part 3 starts at 306 and holds the last 94.
    for (size_t at = 0, sequence = 1; at < text.size(); at += room, ++sequence) {
        const std::string header =
            ConcatenationHeader(reference, total, static_cast<uint8_t>(sequence), wide);
        pdus.push_back(OurSubmit(header, coding, Joined(text, at, room)));
    }
    return pdus;
}

// 150 characters of one UTF-16 unit each but of two or three UTF-8 bytes. The pattern of three
// does not divide the 67 units of a part, so the parts start at different places in it: the first
// with its first character, the second with its second, the third with its third.
const Characters kMixedScripts = RepeatedCharacters({"\u0416", "\u0438", "\u4E2D"}, 50);

// The leading "00" is a service centre address of length zero. The request says smsc is true, so
// the field has to be there even though it names no centre.
json DecodeRequests(const std::vector<std::string>& tpdus) {
    json requests = json::array();
    for (const std::string& tpdu : tpdus) {
        requests.push_back({{"pdu", "00" + tpdu}, {"smsc", true}});
    }
    return requests;
}

// We encode, gammu decodes: every concatenation field and the text of each part.
TEST(GammuHeaderConformance, GammuReadsOurConcatenatedSubmits) {
    // Exactly a full UCS-2 part: 140 octets less 6 for the header and its length leave 134, which
    // is 67 units.
    const std::string cyrillic = Repeated("\u0416", 67);
    struct Case {
        const char* name;
        uint16_t reference;
        uint8_t total;
        uint8_t sequence;
        bool wide;
        TextCoding coding;
        std::string body;
        bool report;
        // gammu 1.42 reads as many characters as TP-UDL counts septets, escapes or not, so it
        // reads past the text: only the characters we sent are compared.
        bool gammuReadsPastEscapes = false;
    };
    // The cases reach for the limits: references 0x00 and 0xFFFF, part 255 of 255, and parts
    // filled to the last unit. "[]" 38 times is 76 characters, but each takes an escape and a
    // second septet, so they fill the 152 septets left beside a 16-bit reference.
    const Case cases[] = {
        {"seven_bit_8_bit_reference", 0xCC, 2, 1, false, TextCoding::kDefault7Bit, "Hi", false},
        {"seven_bit_16_bit_reference", 0x1234, 3, 3, true, TextCoding::kDefault7Bit, "Hi there",
         false},
        {"seven_bit_full_part", 0x07, 3, 2, false, TextCoding::kDefault7Bit, Repeated("x", 153),
         false},
        {"extended_full_part_16_bit", 0xFFFF, 2, 2, true, TextCoding::kExtended7Bit,
         Repeated("[]", 38), false, true},
        {"ucs2_8_bit_reference", 0x00, 255, 255, false, TextCoding::kUcs2, "Gr\u00FC\u00DFe",
         false},
        {"ucs2_16_bit_reference", 0xBEEF, 2, 1, true, TextCoding::kUcs2, "\u4E2D\u6587", false},
        {"ucs2_full_part", 0x42, 4, 4, false, TextCoding::kUcs2, cyrillic, false},
        {"with_report_request", 0x99, 2, 2, false, TextCoding::kDefault7Bit, "report me", true},
    };
    std::vector<std::string> tpdus;
    for (const Case& c : cases) {
        tpdus.push_back(OurSubmit(ConcatenationHeader(c.reference, c.total, c.sequence, c.wide),
                                  c.coding, c.body, c.report));
        ASSERT_NE(tpdus.back(), "") << c.name;
    }
    // All PDUs go in one request, and the answers are matched to the cases by position, so the
    // count is checked before any is indexed.
    const json answers = AskGammu({{"decode", DecodeRequests(tpdus)}});
    ASSERT_TRUE(answers.is_array()) << "python-gammu did not answer";
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const json& read = answers[i];
        SCOPED_TRACE(std::string(c.name) + " " + tpdus[i]);
        ASSERT_FALSE(read.contains("error")) << read.dump();
        EXPECT_EQ(read["type"], "Submit");
        EXPECT_EQ(read["udh_type"], c.wide ? "ConcatenatedMessages16bit" : "ConcatenatedMessages");
        // The reference comes under a different key for each width, so reading the wrong one would
        // compare against a missing value.
        EXPECT_EQ(read[c.wide ? "udh_id16" : "udh_id8"], c.reference);
        EXPECT_EQ(read["udh_part"], c.sequence);
        EXPECT_EQ(read["udh_parts"], c.total);
        const std::string text = read["text"];
        // The cut counts bytes, which equals characters here because the one case that uses it has
        // an ASCII body.
        EXPECT_EQ(c.gammuReadsPastEscapes ? text.substr(0, c.body.size()) : text, c.body);
        // Extended characters are escapes within the default alphabet, not a coding of their own,
        // so kExtended7Bit is expected to read as the default coding too.
        EXPECT_EQ(read["coding"], c.coding == TextCoding::kUcs2 ? "Unicode_No_Compression"
                                                                : "Default_No_Compression");
    }
}

// We encode, gammu links: a 400-character text in parts of our making joins back whole.
TEST(GammuHeaderConformance, GammuJoinsOurPartsIntoTheText) {
    struct Case {
        const char* name;
        Characters text;
        TextCoding coding;
        bool wide;
    };
    const Case cases[] = {
        {"seven_bit_400_characters", CharactersOf(LongText()), TextCoding::kDefault7Bit, false},
        {"seven_bit_16_bit_reference", CharactersOf(LongText()), TextCoding::kDefault7Bit, true},
        {"ucs2_150_characters", kMixedScripts, TextCoding::kUcs2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> pdus = OurParts(c.text, c.coding, 0xA5, c.wide);
        // Three parts in each case: 400 characters at 153 or 152 a part, and 150 at 67. With
        // fewer, the swap below would not leave a middle part in place between two moved ones.
        ASSERT_EQ(pdus.size(), 3u);
        // Handed over out of order: the header, not the arrival, puts them in place.
        std::swap(pdus.front(), pdus.back());
        const json answers = AskGammu({{"link", DecodeRequests(pdus)}});
        ASSERT_TRUE(answers.is_array()) << "python-gammu did not answer";
        // A single answer means that the parts were recognised as one message; parts left unlinked
        // would come back as several.
        ASSERT_EQ(answers.size(), 1u) << answers.dump();
        EXPECT_EQ(answers[0]["parts"], 3);
        EXPECT_EQ(answers[0]["text"], Joined(c.text));
    }
}

// Gammu encodes, we decode: the parts gammu cuts a long text into carry headers we read, and
// their texts joined in sequence order are the text.
TEST(GammuHeaderConformance, WeReadGammusParts) {
    struct Case {
        const char* name;
        std::string text;
        bool unicode;
    };
    const Case cases[] = {
        {"seven_bit_400_characters", LongText(), false},
        {"ucs2_150_characters", Joined(kMixedScripts), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const json parts =
            AskGammu({{"split", {{"text", c.text}, {"unicode", c.unicode}, {"number", "+123"}}}});
        ASSERT_TRUE(parts.is_array()) << "python-gammu did not answer";
        ASSERT_EQ(parts.size(), 3u);
        // One slot for each part, filled by sequence number, so the order in which gammu lists the
        // parts does not matter.
        std::vector<std::string> texts(parts.size());
        std::optional<uint16_t> reference;
        for (const json& part : parts) {
            const std::string tpdu = part["tpdu"];
            SCOPED_TRACE(tpdu);
            CPduCodec codec;
            // The false says that no service centre address comes before the TPDU.
            ASSERT_EQ(codec.Decode(tpdu, false), 1) << DescribeDecodeFailure(codec.failure);
            ASSERT_TRUE(codec.header.concatenation.has_value());
            const pdu::Concatenation& concatenation = *codec.header.concatenation;
            EXPECT_EQ(concatenation.total, parts.size());
            // These two stop the test instead of only noting a failure, because sequence - 1 is
            // used as an index into texts below.
            ASSERT_GE(concatenation.sequence, 1);
            ASSERT_LE(concatenation.sequence, parts.size());
            // The first part only sets the reference; each later one is compared with the part
            // before it, so all must share one.
            if (reference) {
                EXPECT_EQ(concatenation.reference, *reference);
            }
            reference = concatenation.reference;
            texts[concatenation.sequence - 1] = codec.text;
        }
        std::string joined;
        for (const std::string& text : texts) {
            joined += text;
        }
        // Also catches a repeated sequence number: the later text would overwrite the earlier one
        // and another slot would stay empty.
        EXPECT_EQ(joined, c.text);
    }
}

// Both decode the same hand-made reports: TP-MR, recipient, both time stamps and TP-ST agree.
TEST(GammuHeaderConformance, StatusReportsReadAlike) {
    // 0B counts 11 digits and 91 marks an international number. The digits are swapped within each
    // octet and F fills the odd place, so 44 71 23 45 67 F8 reads +44173254768.
    const std::string recipient = "0B914471234567F8";
    // Two swapped digits an octet: year, month, day, hour, minute, second, then the zone in
    // quarter hours. The last octet, 40, is 04, one hour ahead of GMT; the expected times are the
    // local clock as written, not converted.
    const std::string taken = "52216191040040";       // 2025-12-16 19:40:00
    const std::string discharged = "52216191241040";  // 2025-12-16 19:42:01
    struct Case {
        const char* name;
        std::string pdu;
        bool hasSmsc;
        int reference;
        std::string address;
        int status;
        std::string takenAt;
        std::string dischargedAt;
        std::string text{};  // of the optional user data; gammu gives the status's name without
    };
    // After the status, "with_smsc_and_empty_indicator" has a parameter indicator of 00, which
    // announces no further fields. In "with_optional_fields" the indicator 07 announces protocol
    // identifier, coding and user data: 00, 00, then a length of 2 septets and C834, which unpacks
    // to "Hi". The number in "expired" has type 81, so it is expected without a plus.
    const Case cases[] = {
        {"delivered", "062A" + recipient + taken + discharged + "00", false, 0x2A, "+44173254768",
         0x00, "2025-12-16T19:40:00", "2025-12-16T19:42:01"},
        {"with_smsc_and_empty_indicator",
         "0791947101670000"
         "06FF" +
             recipient + taken + discharged + "0000",
         true, 0xFF, "+44173254768", 0x00, "2025-12-16T19:40:00", "2025-12-16T19:42:01"},
        {"still_trying", "0601" + recipient + taken + discharged + "21", false, 0x01,
         "+44173254768", 0x21, "2025-12-16T19:40:00", "2025-12-16T19:42:01"},
        {"expired", "0680038121F3" + taken + "02107141035280" + "46", false, 0x80, "123", 0x46,
         "2025-12-16T19:40:00", "2020-01-17T14:30:25"},
        {"failed_after_temporary_error", "0610" + recipient + taken + discharged + "62", false,
         0x10, "+44173254768", 0x62, "2025-12-16T19:40:00", "2025-12-16T19:42:01"},
        {"with_optional_fields",
         "0607" + recipient + taken + discharged +
             "00"
             "07"
             "00"
             "00"
             "02C834",
         false, 0x07, "+44173254768", 0x00, "2025-12-16T19:40:00", "2025-12-16T19:42:01", "Hi"},
    };
    json requests = json::array();
    for (const Case& c : cases) {
        requests.push_back({{"pdu", c.hasSmsc ? c.pdu : "00" + c.pdu}, {"smsc", true}});
    }
    const json answers = AskGammu({{"decode", requests}});
    ASSERT_TRUE(answers.is_array()) << "python-gammu did not answer";
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const json& gammu = answers[i];
        SCOPED_TRACE(std::string(c.name) + " " + c.pdu);
        ASSERT_FALSE(gammu.contains("error")) << gammu.dump();
        CPduCodec ours;
        // We get the PDU as written and are told whether a service centre address leads it, while
        // gammu gets an empty one put in front where there is none.
        ASSERT_EQ(ours.Decode(c.pdu, c.hasSmsc), 1) << DescribeDecodeFailure(ours.failure);
        // The expected values, then each side against them.
        EXPECT_EQ(gammu["type"], "Status_Report");
        EXPECT_EQ(ours.messageType, pdu::kStatusReportType);
        EXPECT_EQ(gammu["message_reference"], c.reference);
        EXPECT_EQ(ours.messageReference, c.reference);
        EXPECT_EQ(gammu["number"], c.address);
        EXPECT_EQ(ours.address, c.address);
        EXPECT_EQ(gammu["delivery_status"], c.status);
        EXPECT_EQ(ours.reportStatus, c.status);
        EXPECT_EQ(gammu["datetime"], c.takenAt);
        EXPECT_EQ(ours.timeStamp.Format("%Y-%m-%dT%H:%M:%S"), c.takenAt);
        EXPECT_EQ(gammu["smsc_datetime"], c.dischargedAt);
        EXPECT_EQ(ours.dischargeTime.Format("%Y-%m-%dT%H:%M:%S"), c.dischargedAt);
        EXPECT_EQ(ours.text, c.text);
        if (!c.text.empty()) {
            EXPECT_EQ(gammu["text"], c.text);
        } else {
            // gammu says "Delivered" only where we say delivered.
            EXPECT_EQ(gammu["text"] == "Delivered",
                      pdu::ReportOutcomeOf(ours.reportStatus) == pdu::ReportOutcome::kDelivered)
                << gammu["text"];
        }
    }
}

}  // namespace
}  // namespace revovu
