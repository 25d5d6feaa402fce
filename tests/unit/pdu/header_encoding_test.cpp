// SMS-SUBMITs with a user data header and a status report request: the PDUs against ones made by
// hand, the room left for text, and the decoder handing the header back.
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"
#include "pdu/user_data_header.h"

namespace revovu {
namespace {

using pdu::TextCoding;

std::string Octets(std::string hex) {
    std::erase(hex, ' ');
    return CPduCodec::HexToBytes(hex);
}

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// Identifier 00, three data octets, then reference CC and part 1 of 2. The header length octet is
// left out because the encoder adds it: 0003CC0201 goes out as 050003CC0201. Both constants call
// HexToBytes during static initialisation, so that function must not come to depend on a
// dynamically initialised global of another source file.
const std::string kConcatenation = Octets("0003CC0201");         // with its length: 6 octets
const std::string kWideConcatenation = Octets("08041234 0201");  // 7 octets, no fill bits

// The first octet shows the options: 40 is added for a header and 20 for a report request. For
// 7-bit text the length octet counts septets, header and fill bits included: 48 header bits and
// one fill bit are seven septets, and "Hi" makes 09. The other codings count octets, so UCS2 "Hi"
// gives 6 + 4 = 0A. eightBit outranks coding, as its row gets coding octet F5 although coding says
// 7-bit.
TEST(EncodeSubmit, HeadersAndReportRequestAgainstHandMadePdus) {
    struct Case {
        const char* name;
        std::string header;
        bool eightBit;
        TextCoding coding;
        bool report;
        std::string body;
        std::string expected;
    };
    const TextCoding seven = TextCoding::kDefault7Bit;
    const Case cases[] = {
        // 48 header bits and one fill bit: "H" starts at bit 49.
        {"seven_bit_one_fill_bit", kConcatenation, false, seven, false, "Hi",
         "51 00 039121F3 00 00 A7 09 050003CC0201 9069"},
        // 56 header bits are eight septets exactly.
        {"seven_bit_no_fill_bits", kWideConcatenation, false, seven, false, "Hi",
         "51 00 039121F3 00 00 A7 0A 0608041234 0201 C834"},
        // 32 header bits and three fill bits.
        {"seven_bit_three_fill_bits", Octets("240102"), false, seven, false, "A",
         "51 00 039121F3 00 00 A7 06 03240102 0802"},
        {"ucs2", kConcatenation, false, TextCoding::kUcs2, false, "Hi",
         "51 00 039121F3 00 08 A7 0A 050003CC0201 00480069"},
        {"eight_bit_data_follows_the_header", kConcatenation, true, seven, false, "AABB",
         "51 00 039121F3 00 F5 A7 08 050003CC0201 AABB"},
        {"report_request", "", false, seven, true, "Hi", "31 00 039121F3 00 00 A7 02 C834"},
        {"report_request_with_header", kConcatenation, false, seven, true, "Hi",
         "71 00 039121F3 00 00 A7 09 050003CC0201 9069"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        codec.userDataHeader = c.header;
        codec.eightBit = c.eightBit;
        codec.coding = c.coding;
        codec.statusReportRequest = c.report;
        // One fill bit shifts the text left by one: H is 48 and becomes 90, and i then fills the
        // next octet whole as 69. Without fill bits the low bit of i shares the first octet, which
        // gives C8 34.
        EXPECT_EQ(codec.EncodeSubmit("+123", c.body), WithoutSpaces(c.expected));
    }
}

// A body of exactly n units in a coding: septets, 16-bit units or octets (as hexadecimal).
std::string BodyOf(std::size_t n, TextCoding coding, bool eightBit) {
    if (eightBit) {
        return std::string(2 * n, 'A');
    }
    return coding == TextCoding::kUcs2 ? std::string(n, 'z') : std::string(n, 'a');
}

// An unknown element that makes the header's element octets the given size.
std::string HeaderOfSize(std::size_t octets) {
    if (octets == 0) {
        return {};
    }
    // The size must be 0 or at least 2, since an element needs an identifier and a length octet.
    // Three octets come out as 70 01 55. At 300 the length 298 is cut to 2A, which doesn't matter
    // because that row expects a refusal.
    std::string header(octets, '\x55');
    header[0] = '\x70';
    header[1] = static_cast<char>(octets - 2);
    return header;
}

// The room is what 140 octets leave after the header and its length octet. Five element octets
// make six, so 134 octets or 67 UCS2 units remain. In septets the header is rounded up: six octets
// take seven of 160 and leave 153. With 138 element octets, 139 octets round up to 159 septets and
// leave one, while UCS2 has a lone octet over and no room.
TEST(TextRoom, IsWhatTheEncoderTakes) {
    struct Case {
        const char* name;
        TextCoding coding;
        bool eightBit;
        std::size_t headerOctets;
        std::size_t room;
    };
    const TextCoding seven = TextCoding::kDefault7Bit;
    const TextCoding ucs2 = TextCoding::kUcs2;
    const Case cases[] = {
        {"seven_bit_no_header", seven, false, 0, 160},
        {"ucs2_no_header", ucs2, false, 0, 70},
        {"eight_bit_no_header", seven, true, 0, 140},
        {"seven_bit_concatenation", seven, false, 5, 153},
        {"ucs2_concatenation", ucs2, false, 5, 67},
        {"eight_bit_concatenation", seven, true, 5, 134},
        {"seven_bit_wide_concatenation", seven, false, 6, 152},
        {"ucs2_wide_concatenation", ucs2, false, 6, 66},
        {"seven_bit_three_fill_bits", seven, false, 3, 155},
        {"extended_seven_bit", TextCoding::kExtended7Bit, false, 5, 153},
        {"one_septet_left", seven, false, 138, 1},
        {"nothing_left", seven, false, 139, 0},
        {"ucs2_nothing_left", ucs2, false, 138, 0},
        {"eight_bit_one_octet_left", seven, true, 138, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdu::TextRoom(c.coding, c.eightBit, c.headerOctets), c.room);
        const std::string header = HeaderOfSize(c.headerOctets);
        // With no room the filling body would be empty, and the encoder refuses empty text in any
        // case, so just the refusal below is checked.
        if (c.room > 0) {
            EXPECT_NE(CPduCodec::EncodeUserData(BodyOf(c.room, c.coding, c.eightBit), c.eightBit,
                                                c.coding, header),
                      "");
        }
        // An empty string means refusal. The two checks tie TextRoom and the encoder to one limit,
        // so a change to the arithmetic of either alone fails here.
        EXPECT_EQ(CPduCodec::EncodeUserData(BodyOf(c.room + 1, c.coding, c.eightBit), c.eightBit,
                                            c.coding, header),
                  "");
    }
}

// 151 letters and a euro are 153 septets, and the header's seven bring the length to 160, A0. 65
// letters and a surrogate pair are 67 units or 134 octets, and six for the header make 140, 8C.
// One letter more leaves a single unit for a character that needs two, and the text is refused,
// not cut.
TEST(EncodeUserData, TheRoomCountsUnitsAfterTheHeader) {
    const std::string euro = "\u20AC";       // two septets through the extension table
    const std::string emoji = "\U0001F600";  // a surrogate pair in UCS2
    struct Case {
        const char* name;
        std::string body;
        TextCoding coding;
        std::string header;
        std::string expectedLength;  // TP-UDL, or empty for a refusal
    };
    const Case cases[] = {
        {"escape_fits", std::string(151, 'a') + euro, TextCoding::kExtended7Bit, kConcatenation,
         "A0"},
        {"escape_does_not_fit", std::string(152, 'a') + euro, TextCoding::kExtended7Bit,
         kConcatenation, ""},
        {"surrogate_pair_fits", std::string(65, 'z') + emoji, TextCoding::kUcs2, kConcatenation,
         "8C"},
        {"surrogate_pair_does_not_fit", std::string(66, 'z') + emoji, TextCoding::kUcs2,
         kConcatenation, ""},
        {"header_alone_fills_the_message", "a", TextCoding::kDefault7Bit, HeaderOfSize(140), ""},
        {"header_beyond_a_length_octet", "a", TextCoding::kDefault7Bit, HeaderOfSize(300), ""},
        {"empty_text_with_header", "", TextCoding::kDefault7Bit, kConcatenation, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string userData = CPduCodec::EncodeUserData(c.body, false, c.coding, c.header);
        // substr(0, 2) of an empty string is empty and doesn't throw, so a refusal compares equal
        // to an empty expectedLength.
        EXPECT_EQ(userData.substr(0, 2), c.expectedLength);
    }
}

// A mistake made alike in encoder and decoder would go unseen in a round trip; the hand-made PDUs
// above cover that. Three rows fill the room exactly: 76 braces at two septets each are 152, the
// room beside a six-octet header, and 60 + 7 characters are the 67 units of UCS2.
TEST(Codec, PartsWithHeadersRoundTrip) {
    pdu::HeaderElements elements;
    elements.concatenation = pdu::Concatenation{0x2A, 3, 3, false};
    elements.ports = pdu::ApplicationPorts{0x158A, 0x23F0, true};
    const std::string ports = pdu::WriteHeaderElements(elements);
    struct Case {
        const char* name;
        std::string header;
        TextCoding coding;
        std::string body;
    };
    const Case cases[] = {
        {"full_seven_bit_part", kConcatenation, TextCoding::kDefault7Bit, std::string(153, 'x')},
        {"full_extended_part", kWideConcatenation, TextCoding::kExtended7Bit,
         std::string(75, '{') + "}"},
        {"full_ucs2_part", kConcatenation, TextCoding::kUcs2,
         std::string(60, 'z') + "\u00E7\u011F\u4E2D\u6587\u0416\u00FC\u00E9"},
        {"two_elements", ports, TextCoding::kDefault7Bit, "ports and parts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec encoder;
        encoder.userDataHeader = c.header;
        encoder.coding = c.coding;
        const std::string pdu = encoder.EncodeSubmit("+4917", c.body);
        ASSERT_NE(pdu, "");
        CPduCodec decoder;
        ASSERT_EQ(decoder.Decode(pdu, false), 1) << DescribeDecodeFailure(decoder.failure);
        EXPECT_EQ(decoder.messageType, pdu::kSubmitType);
        EXPECT_EQ(decoder.text, c.body);
        EXPECT_EQ(decoder.userDataHeader, c.header);
        EXPECT_TRUE(decoder.header == pdu::ReadHeaderElements(c.header));
    }
}

// The decoder looks for a header when the first octet is 44 and not when it is 04. 8-bit text
// keeps the header octets in its hexadecimal and the header is handed out besides. A header length
// of 0A with three octets after it yields no header, yet the decode succeeds. Part 3 of 2 is no
// valid concatenation, but its octets still come out.
TEST(Decode, HeaderOfEveryCodingIsHandedOut) {
    const std::string originatorAndStamp = "039121F3 00 %s 99107141035280";
    const auto deliver = [&](const char* first, const char* dcs, const char* userData) {
        std::string tpdu = originatorAndStamp;
        // The two characters %s hold the place of the coding octet in the middle of the TPDU.
        // Without them find returns npos and replace throws.
        tpdu.replace(tpdu.find("%s"), 2, dcs);
        return WithoutSpaces(std::string(first) + tpdu + userData);
    };
    struct Case {
        const char* name;
        std::string pdu;
        std::string header;  // as hexadecimal
        std::string text;
        bool concatenated;
    };
    const Case cases[] = {
        {"seven_bit", deliver("44", "00", "09 050003CC0201 9069"), "0003CC0201", "Hi", true},
        {"ucs2", deliver("44", "08", "0A 050003CC0201 00480069"), "0003CC0201", "Hi", true},
        {"eight_bit_keeps_its_data_whole", deliver("44", "04", "08 050003CC0201 AABB"),
         "0003CC0201", "050003CC0201AABB", true},
        {"eight_bit_header_past_the_data", deliver("44", "04", "03 0A0003CC"), "", "0A0003CC",
         false},
        {"empty_header", deliver("44", "00", "02 00 00"), "", "", false},
        {"malformed_concatenation_keeps_its_octets", deliver("44", "00", "09 050003CC0203 9069"),
         "0003CC0203", "Hi", false},
        {"without_udhi_no_header", deliver("04", "04", "08 050003CC0201 AABB"), "",
         "050003CC0201AABB", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(c.pdu, false), 1) << DescribeDecodeFailure(codec.failure);
        EXPECT_EQ(codec.messageType, pdu::kDeliverType);
        EXPECT_EQ(CPduCodec::BytesToHex(codec.userDataHeader), c.header);
        EXPECT_EQ(codec.text, c.text);
        EXPECT_EQ(codec.header.concatenation.has_value(), c.concatenated);
    }
    // A later decode without a header leaves none of the earlier one behind.
    CPduCodec codec;
    // The same codec decodes twice, first with a header and then without one, so a field that
    // isn't reset shows its old value.
    ASSERT_EQ(codec.Decode(cases[0].pdu, false), 1);
    ASSERT_EQ(codec.Decode(deliver("04", "00", "02C834"), false), 1);
    EXPECT_EQ(codec.userDataHeader, "");
    EXPECT_FALSE(codec.header.concatenation.has_value());
}

}  // namespace
}  // namespace revovu
