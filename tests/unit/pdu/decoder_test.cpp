/*
 * Feeds hexadecimal PDUs to CPduCodec and checks the fields it leaves behind. Decode takes off the
 * service centre field when its second argument is true, then reads the TPDU in order: first
 * octet, address, protocol and coding octets, time stamp or validity period, user data. It returns
 * 1, or 0 with the reason in failure. The address, time stamp and user data steps are also tested
 * alone, and the last test decodes what EncodeSubmit wrote.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

// The worked SMS-DELIVER: originator +123, 17 January 1999 14:30:25, two hours east, "Hi".
const std::string kOriginator = "039121F3";
// Each pair of digits is stored swapped: 99 10 71 41 03 52 80 reads as 99-01-17 14:30:25 and zone
// 08, which is eight quarters of an hour, or two hours.
const std::string kScts = "99107141035280";
// In order: first octet 04, the originator, protocol identifier 00, coding 00, the time stamp, the
// length 02 and two packed septets. 'H' is 0x48 and 'i' is 0x69; the low bit of 'i' fills the top
// of the first octet (0xC8) and its other bits make 0x34.
const std::string kDeliver = "04" + kOriginator +
                             "00"
                             "00" +
                             kScts + "02C834";

// The originator and time stamp stay fixed, so a test varies just the coding and the user data,
// which includes its length octet. A first octet of 44 adds the bit 0x40, which says that the user
// data starts with a header.
std::string Deliver(const std::string& dcs, const std::string& userData,
                    const std::string& firstOctet = "04") {
    return firstOctet + kOriginator + "00" + dcs + kScts + userData;
}

std::string Fields(const OleDate& date) {
    return date.Format("%Y-%m-%d %H:%M:%S");
}

TEST(Decode, WorkedDeliverExample) {
    CPduCodec codec;
    ASSERT_EQ(codec.Decode(kDeliver, false), 1);
    EXPECT_EQ(codec.valid, 1);
    EXPECT_EQ(codec.address, "+123");
    EXPECT_TRUE(codec.timeStamp.valid());
    EXPECT_EQ(Fields(codec.timeStamp), "1999-01-17 14:30:25");
    EXPECT_EQ(codec.timeZone, 8);
    EXPECT_EQ(codec.text, "Hi");
    EXPECT_EQ(codec.eightBit, 0);
    EXPECT_EQ(codec.rawTpdu, kDeliver);
    EXPECT_EQ(codec.serviceCentre, "");

    // The same codec is used again, so the second result must replace the first. The 03 of the
    // service centre counts octets including the type (91 94 F1), whereas the 03 of the originator
    // counts digits.
    ASSERT_EQ(codec.Decode("039194F1" + kDeliver, true), 1);
    EXPECT_EQ(codec.serviceCentre, "+491");
    EXPECT_EQ(codec.rawTpdu, kDeliver);  // without the SMSC field
    EXPECT_EQ(codec.address, "+123");
}

// Ten septets need 70 bits, so the user data holds nine octets for the length 0A. The originator
// has eleven digits (0B), and the filler F in its last octet is not part of the number.
TEST(Decode, RealDeliverWithServiceCentre) {
    CPduCodec codec;
    ASSERT_EQ(codec.Decode(
                  "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37", true),
              1);
    EXPECT_EQ(codec.serviceCentre, "+27381000015");
    EXPECT_EQ(codec.address, "27838890001");  // type C8 is not international
    EXPECT_EQ(Fields(codec.timeStamp), "1999-03-29 15:16:59");
    EXPECT_EQ(codec.text, "hellohello");
}

TEST(DecodeTimeStamp, YearsZonesAndInvalidDates) {
    struct Case {
        const char* name;
        std::string scts;
        bool ok;
        const char* expected;
        int zone;
    };
    // In the zone pair the second character holds the sign and the tens: in "4A", A is the sign
    // bit 8 plus 2 tens, followed by 4 units, giving -24 quarters. A zone that cannot be read
    // counts as 0 and does not spoil the date, while a bad date field or a length other than 14
    // fails the whole stamp.
    const Case cases[] = {
        {"year_99_is_1999", "99107141035280", true, "1999-01-17 14:30:25", 8},
        {"year_00_is_2000", "00107141035280", true, "2000-01-17 14:30:25", 8},
        {"year_98_is_2098", "89107141035280", true, "2098-01-17 14:30:25", 8},
        {"leap_day_2000", "00209200000000", true, "2000-02-29 00:00:00", 0},
        {"zone_4A_is_minus_six_hours", "9910714103524A", true, "1999-01-17 14:30:25", -24},
        {"zone_29_is_minus_three_hours", "99107141035229", true, "1999-01-17 14:30:25", -12},
        {"zone_minus_zero", "99107141035208", true, "1999-01-17 14:30:25", 0},
        {"zone_not_hex_counts_as_zero", "991071410352ZZ", true, "1999-01-17 14:30:25", 0},
        {"month_13", "99317141035280", false, "", 0},
        {"day_32", "99102341035280", false, "", 0},
        {"no_leap_day_2001", "10209200000000", false, "", 0},
        {"hour_24", "99107142035280", false, "", 0},
        {"second_60", "99107141030680", false, "", 0},
        {"month_00", "99007141035280", false, "", 0},
        {"year_not_decimal", "9A107141035280", false, "", 0},
        {"year_minus_one", "1-107141035280", false, "", 0},
        {"space_padded_day", "9910 741035280", false, "", 0},
        {"thirteen_characters", "9910714103528", false, "", 0},
        {"fifteen_characters", "991071410352800", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        // A new codec starts with a valid time stamp, so Reset comes first; otherwise a stamp left
        // untouched by a refusal would still look valid.
        codec.Reset();
        EXPECT_EQ(codec.DecodeTimeStamp(c.scts), c.ok ? 1 : 0);
        EXPECT_EQ(codec.timeStamp.valid(), c.ok);
        // A refused stamp leaves the zone at 0 as well, even where its zone digits were good, as
        // in month_13 with 80.
        EXPECT_EQ(codec.timeZone, c.zone);
        if (c.ok) {
            EXPECT_EQ(Fields(codec.timeStamp), c.expected);
        }
        // Only a stamp of 14 characters can stand inside a TPDU here: a shorter or longer one
        // would shift the user data length behind it, and the decode would test something else.
        if (c.scts.size() == 14) {  // the whole decode fails on a bad time stamp
            const std::string tpdu = "04" + kOriginator + "0000" + c.scts + "02C834";
            EXPECT_EQ(codec.Decode(tpdu, false), c.ok ? 1 : 0);
        }
    }
}

TEST(Decode, EightBitFlagIsDcsBitTwo) {
    struct Case {
        const char* dcs;
        int eightBit;
    };
    // The flag follows the bit 0x04 alone: 04, F4 and F5 have it set, while 08 and 10 set other
    // bits and leave it at 0.
    const Case cases[] = {{"04", 1}, {"F4", 1}, {"F5", 1}, {"00", 0},
                          {"F0", 0}, {"10", 0}, {"08", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dcs);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(Deliver(c.dcs, "02C834"), false), 1);
        EXPECT_EQ(codec.eightBit, c.eightBit);
        if (c.eightBit) {
            EXPECT_EQ(codec.text, "C834");  // the user data as hexadecimal text
        }
    }
}

TEST(DecodeAddress, TypesAndFillers) {
    struct Case {
        const char* name;
        std::string field;
        bool serviceCentre;
        std::string expected;
    };
    // The length counts semi-octets, so "048121F3" asks for four and the filler F stays in the
    // result. For type D0 the length 0D is 13 x 4 / 7 = 7 septets, but 0E gives 8, and the zero
    // septet at the end must go or the name would end in an at sign. A zero septet in the middle
    // is a real at sign and stays. Here a field that is too short or has no digits gives an empty
    // string, without even the plus.
    const Case cases[] = {
        {"international", "039121F3", false, "+123"},
        {"national_A1", "03A121F3", false, "123"},
        {"unknown_81", "048121F3", false, "123F"},
        // Type of number 101: GSM 7-bit text of length x 4 / 7 characters.
        {"alphanumeric_D0", "08D0D4F29C0E", false, "Test"},
        {"alphanumeric_thirteen_semi_octets", "0DD0E474D81C0EBB01", false, "diafaan"},
        {"alphanumeric_whole_octets_leave_a_fill_septet", "0ED0E474D81C0EBB01", false, "diafaan"},
        {"alphanumeric_plan_D1", "0ED1E474D81C0EBB01", false, "diafaan"},
        {"alphanumeric_at_sign_inside", "10D049B7F90D1086DD6B", false, "Info@Bank"},
        {"alphanumeric_moved_characters", "06D05B011F", false, "\u00C4$\u00F6"},
        {"alphanumeric_brackets_through_the_escape", "09D01B1E7EE303", false, "[x]"},
        {"alphanumeric_euro_through_the_escape", "09D09B725DFE06", false, "\u20ACuro"},
        {"alphanumeric_escape_without_extension_is_the_base_character", "06D09BA010", false, "AB"},
        {"alphanumeric_escape_at_the_end_is_a_space", "04D0C10D", false, "A "},
        {"alphanumeric_beyond_the_field", "0ED0E474D81C", false, ""},
        {"odd_digits_last_pair_first_ignored",
         "0391"
         "2143",
         false, "+123"},
        {"service_centre_filler_dropped", "039194F1", true, "+491"},
        {"service_centre_even", "03819471", true, "4917"},
        {"service_centre_length_one", "0191", true, ""},
        {"too_short", "039", false, ""},
        {"digits_missing", "059121F3", false, ""},
        {"zero_digits_international", "0091", false, ""},
        // A semi-octet that is no hexadecimal digit (a broken line) cannot pass for a digit, nor
        // a byte of it for text.
        {"not_a_semi_octet_reads_as_question_mark",
         "0491"
         "2Z43",
         false, "+?234"},
        {"high_byte_in_the_digits",
         "0391"
         "21F\xB3",
         false, "+12?"},
        {"high_byte_in_the_service_centre",
         "0381"
         "941\xB3",
         true, "49?1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag changes the meaning of the length: for a service centre it counts octets with
        // the type, so 01 leaves no digits at all, and a filler F is dropped.
        EXPECT_EQ(CPduCodec::DecodeAddress(c.field, c.serviceCentre), c.expected);
    }
}

TEST(DecodeUserData, SevenBitEdges) {
    struct Case {
        const char* name;
        std::string userData;
        std::string expected;
    };
    // Missing septets read as code 0, which is the at sign. With "01C834" one septet uses up the
    // octet C8, and the octet 34 left over is taken as a code of its own, the digit 4; an octet
    // from 0x80 up has no character and becomes a space.
    const Case cases[] = {
        {"missing_septets_are_at_signs", "05C834", "Hi@@@"},
        {"nothing_but_the_length", "03", "@@@"},
        {"zero_length", "00", ""},
        {"surplus_octet_stays_after_the_septets", "01C834", "H4"},
        {"surplus_high_octet_becomes_a_space", "01C8B4", "H "},
        {"odd_final_digit_ignored", "02C8345", "Hi"},
        {"full_seven_octets", "08E170381C0E87C3", "aaaaaaaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        EXPECT_EQ(codec.DecodeUserData(c.userData, false), 1);
        EXPECT_EQ(codec.text, c.expected);
    }
    CPduCodec codec;
    // A single digit is not a length octet, so there is nothing to decode and the call fails.
    EXPECT_EQ(codec.DecodeUserData("0", false), 0);
    EXPECT_EQ(codec.DecodeUserData("", true), 0);
    // Eight-bit data that is missing altogether still succeeds with empty text; it is not filled
    // up as septets are.
    EXPECT_EQ(codec.DecodeUserData("02", true), 1);
    EXPECT_EQ(codec.text, "");
}

TEST(DecodeSubmit, EachValidityPeriodFormat) {
    struct Case {
        const char* name;
        std::string tpdu;
        std::string validity;
    };
    // Bits 0x18 of the first octet choose the format: 11 has 0x10 set and one octet follows, 19
    // has both set and seven follow, 01 has neither and the user data length comes straight after
    // the coding. A wrong choice would shift the user data. The octet after the first one is the
    // message reference.
    const Case cases[] = {
        {"relative", "1100039121F30000A702C834", "A7"},
        {"none", "0100039121F3000002C834", ""},
        {"absolute_seven_octets",
         "1900039121F30000"
         "99107141035280"
         "02C834",
         "99107141035280"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(c.tpdu, false), 1);
        EXPECT_EQ(codec.address, "+123");
        EXPECT_EQ(codec.text, "Hi");
        EXPECT_EQ(codec.validityPeriod, c.validity);
        // A submit carries no service centre time stamp, so the values from the reset remain, even
        // when the validity period is itself an absolute time.
        EXPECT_FALSE(codec.timeStamp.valid());
        EXPECT_EQ(codec.timeZone, 0);
        EXPECT_EQ(codec.firstOctet & 0x03, 1);
    }
}

TEST(Decode, FailuresSayWhy) {
    struct Case {
        const char* name;
        std::string pdu;
        bool hasSmsc;
        DecodeFailure failure;
    };
    // Each PDU breaks off or goes wrong at one field, so the reason shows how far the decoder
    // came. In "0791447" the length announces seven octets, but five characters follow.
    // "040C9121F3" asks for twelve digits and has four. The status report has its first time stamp
    // and lacks the second, which counts as a bad time stamp and not as a missing field.
    const Case cases[] = {
        {"empty", "", false, DecodeFailure::kTooShort},
        {"two_characters", "04", false, DecodeFailure::kTooShort},
        {"only_an_empty_smsc", "000", true, DecodeFailure::kTooShort},
        {"smsc_beyond_the_pdu", "0791447", true, DecodeFailure::kServiceCentreBeyondEnd},
        {"status_report_without_discharge_time", "0601" + kOriginator + kScts, false,
         DecodeFailure::kBadTimeStamp},
        {"reserved_type", "07" + kDeliver.substr(2), false, DecodeFailure::kUnsupportedType},
        {"submit_vpf_01", "0900039121F30000A702C834", false,
         DecodeFailure::kReservedValidityFormat},
        {"address_beyond_the_pdu", "040C9121F3", false, DecodeFailure::kAddressBeyondEnd},
        {"address_length_missing", "041", false, DecodeFailure::kAddressBeyondEnd},
        {"ends_before_dcs", "04" + kOriginator + "00", false, DecodeFailure::kFieldMissing},
        {"submit_ends_in_tp_mr", "110", false, DecodeFailure::kFieldMissing},
        {"submit_ends_before_vp", "1100039121F30000", false, DecodeFailure::kFieldMissing},
        {"short_time_stamp", "04" + kOriginator + "0000991071", false,
         DecodeFailure::kBadTimeStamp},
        {"no_user_data_length", "04" + kOriginator + "0000" + kScts, false,
         DecodeFailure::kUserDataMissing},
        {"submit_no_user_data_length", "1100039121F30000A7", false,
         DecodeFailure::kUserDataMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        EXPECT_EQ(codec.Decode(c.pdu, c.hasSmsc), 0);
        EXPECT_EQ(codec.valid, 0);
        EXPECT_EQ(codec.failure, c.failure);
        EXPECT_STRNE(DescribeDecodeFailure(c.failure), "");
    }
}

TEST(Decode, EmptySmscFieldAndFieldsKeptAfterAFailure) {
    CPduCodec codec;
    ASSERT_EQ(codec.Decode("00" + kDeliver, true), 1);
    EXPECT_EQ(codec.serviceCentre, "");
    EXPECT_EQ(codec.text, "Hi");

    // What was decoded before the failure keeps its new value, the rest its reset value.
    const std::string badStamp = "04" + kOriginator +
                                 "0004"
                                 "99317141035280"
                                 "02C834";
    ASSERT_EQ(codec.Decode("039194F1" + badStamp, true), 0);
    EXPECT_EQ(codec.serviceCentre, "+491");
    EXPECT_EQ(codec.address, "+123");
    // The coding octet 04 stands before the time stamp, so the flag is already set when month 13
    // stops the decode; the user data comes after it, so the text stays empty.
    EXPECT_EQ(codec.eightBit, 1);
    EXPECT_EQ(codec.text, "");
    EXPECT_EQ(codec.timeZone, 0);
    EXPECT_FALSE(codec.timeStamp.valid());
}

TEST(Reset, KeepsEightBitFlagAndServiceCentre) {
    CPduCodec codec;
    EXPECT_TRUE(codec.timeStamp.valid());  // a new codec's time stamp: zero and valid
    // An eight-bit message with a service centre sets both fields to something other than their
    // empty values, so the checks at the end can tell kept from cleared.
    ASSERT_EQ(codec.Decode("039194F1" + Deliver("04", "020102"), true), 1);
    codec.Reset();
    EXPECT_EQ(codec.valid, 0);
    EXPECT_EQ(codec.address, "");
    EXPECT_EQ(codec.text, "");
    EXPECT_EQ(codec.rawTpdu, "");
    EXPECT_EQ(codec.timeZone, 0);
    EXPECT_FALSE(codec.timeStamp.valid());
    // EncodeSubmit takes its coding from this flag too, so a codec used again after Reset keeps
    // the coding of the last message until it is set anew.
    EXPECT_EQ(codec.eightBit, 1);
    EXPECT_EQ(codec.serviceCentre, "+491");
}

TEST(Decode, Ucs2TextIsReadWhole) {
    // "H", a-umlaut, euro sign, a CJK character, "!".
    const std::string ud =
        "0A"
        "0048"
        "00E4"
        "20AC"
        "4E2D"
        "0021";
    const std::string expected = "H\u00E4\u20AC\u4E2D!";
    struct Case {
        const char* dcs;
        bool ucs2;
    };
    // With the top bit clear, 08, 18, 48 and 58 are UCS-2 because bits 0x0C hold 0x08. With the
    // top bit set those bits do not decide: C8, D8 and 88 are not UCS-2, while E0 and E8 both are.
    const Case cases[] = {{"08", true},  {"18", true},  {"48", true},  {"58", true},
                          {"E0", true},  {"E8", true},  {"00", false}, {"C8", false},
                          {"D8", false}, {"F0", false}, {"88", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dcs);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(Deliver(c.dcs, ud), false), 1);
        EXPECT_EQ(codec.eightBit, 0);
        if (c.ucs2) {
            EXPECT_EQ(codec.text, expected);
        } else {
            // The same octets are read as septets here; what they give does not matter as long as
            // it is not the UCS-2 reading.
            EXPECT_NE(codec.text, expected);
        }
    }
    CPduCodec codec;
    // D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The length 06 counts
    // octets, not characters.
    ASSERT_EQ(codec.Decode(Deliver("08",
                                   "06"
                                   "D83DDE00"
                                   "0041"),
                           false),
              1);
    EXPECT_EQ(codec.text, "\U0001F600A");  // a surrogate pair is one character
    ASSERT_EQ(codec.Decode(Deliver("08",
                                   "03"
                                   "004100"),
                           false),
              1);
    EXPECT_EQ(codec.text, "A");  // a lone final octet is no character
    ASSERT_EQ(codec.Decode(Deliver("08",
                                   "02"
                                   "00410042"),
                           false),
              1);
    EXPECT_EQ(codec.text, "A");  // TP-UDL octets, no more
}

TEST(Decode, UserDataHeaderIsSkipped) {
    struct Case {
        const char* name;
        std::string pdu;
        std::string text;
    };
    // In the first case nine septets less seven for the header leave two. The fill bit is the
    // lowest bit of 0x90, and 0x90 >> 1 is 0x48, 'H'; 0x69 is then 'i'. Eight-bit data keeps the
    // header because its text is the raw hexadecimal data, and the caller has to split it off. In
    // the last case the header bit is not set, so the same octets are ordinary characters.
    const Case cases[] = {
        // Six header octets and one fill bit make seven septets before the text.
        {"seven_bit_with_fill_bits",
         Deliver("00",
                 "09"
                 "050003CC02019069",
                 "44"),
         "Hi"},
        {"ucs2",
         Deliver("08",
                 "0A"
                 "050003CC0201"
                 "00480069",
                 "44"),
         "Hi"},
        {"ucs2_only_a_header",
         Deliver("08",
                 "06"
                 "050003CC0201",
                 "44"),
         ""},
        {"eight_bit_keeps_it",
         Deliver("04",
                 "08"
                 "050003CC0201AABB",
                 "44"),
         "050003CC0201AABB"},
        {"submit_eight_bit_keeps_it", "5100038121F300F5A708050003CC0201AABB", "050003CC0201AABB"},
        {"without_udhi_the_header_is_text",
         Deliver("08",
                 "0A"
                 "050003CC0201"
                 "00480069"),
         "\u0500\u03CC\u0201Hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(c.pdu, false), 1);
        EXPECT_EQ(codec.text, c.text);
    }
    // A header length of 05 means six octets with the length itself, or seven septets with the
    // fill bit. The header must fit both the octets present and the announced length, so 06
    // septets or 04 octets are too few even though the data is there.
    const std::string badHeaders[] = {
        Deliver("00",
                "03"
                "0500",
                "44"),              // header longer than the data
        Deliver("00", "00", "44"),  // no header length octet
        Deliver("00",
                "06"
                "050003CC02019069",
                "44"),  // header septets beyond TP-UDL
        Deliver("08",
                "04"
                "050003CC0201",
                "44"),  // header beyond TP-UDL octets
    };
    for (const std::string& pdu : badHeaders) {
        SCOPED_TRACE(pdu);
        CPduCodec codec;
        EXPECT_EQ(codec.Decode(pdu, false), 0);
        EXPECT_EQ(codec.failure, DecodeFailure::kBadUserDataHeader);
    }
}

TEST(Codec, SubmitRoundTrip) {
    struct Case {
        const char* name;
        std::string number;
        std::string body;
        bool eightBit;
        std::string decodedText;
    };
    // Not all texts come back as they went: characters without a GSM code return as spaces, and
    // the grave accent returns as an inverted question mark. Eight-bit digits keep their upper and
    // lower case.
    const Case cases[] = {
        {"moved_characters", "+4917",
         "@$\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00A1\u00BF_ \r\n", false,
         "@$\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00A1\u00BF_ \r\n"},
        {"no_place_becomes_space", "123", "a\u20AC{b", false, "a  b"},
        {"grave_accent_comes_back_as_inverted_question", "123", "`", false, "\u00BF"},
        {"full_length", "+12345678901234567890", std::string(160, 'z'), false,
         std::string(160, 'z')},
        {"eight_bit", "4917", "0102AbCd", true, "0102AbCd"},
        {"star_and_hash", "*21#", "x", false, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPduCodec encoder;
        encoder.eightBit = c.eightBit;
        const std::string pdu = encoder.EncodeSubmit(c.number, c.body);
        ASSERT_FALSE(pdu.empty());
        // A second codec decodes, so nothing the encoder was given can pass for a decoded value.
        // The second argument is false because EncodeSubmit writes no service centre field.
        CPduCodec decoder;
        ASSERT_EQ(decoder.Decode(pdu, false), 1);
        EXPECT_EQ(decoder.text, c.decodedText);
        EXPECT_EQ(decoder.eightBit, c.eightBit ? 1 : 0);
        EXPECT_EQ(decoder.validityPeriod, "A7");
    }
    // The decoder gives semi-octets as their hexadecimal digits.
    CPduCodec decoder;
    // The star is semi-octet A and the hash is B, so "*21#" is stored as 2A B1 and read back as
    // A21B; the original signs are not restored.
    ASSERT_EQ(decoder.Decode(CPduCodec().EncodeSubmit("*21#", "x"), false), 1);
    EXPECT_EQ(decoder.address, "A21B");
}

}  // namespace
}  // namespace revovu
