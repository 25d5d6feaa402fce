/*
 * Checks the way out: a number and a text become the hexadecimal TPDU of a submit. EncodeSubmit
 * joins the address and the user data and takes the coding from the codec's eightBit and flash
 * fields, which must be set before the call. A refusal is an empty string, and a refused number or
 * body leaves the whole PDU empty. The service centre field is made separately, and the septet
 * packing is tested by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"
#include "pdu/septets.h"

namespace revovu {
namespace {

// A new codec for each call keeps the flags of one case from reaching the next.
std::string Submit(const std::string& number, const std::string& body, bool eightBit = false,
                   bool flash = false) {
    CPduCodec codec;
    codec.eightBit = eightBit;
    codec.flash = flash;
    return codec.EncodeSubmit(number, body);
}

TEST(EncodeSubmit, WorkedExamples) {
    struct Case {
        const char* name;
        const char* number;
        const char* body;
        bool eightBit;
        bool flash;
        const char* expected;
    };
    // The coding octet is 00 for plain text, F0 for flash and F5 for eight-bit data, flash or not.
    // Eight-bit data also turns the first octet from 11 into 51, which adds the header bit 0x40.
    const Case cases[] = {
        {"seven_bit_international", "+123", "Hi", false, false, "1100039121F30000A702C834"},
        {"flash", "+123", "Hi", false, true, "1100039121F300F0A702C834"},
        {"eight_bit_national", "123", "0102", true, false, "5100038121F300F5A7020102"},
        {"eight_bit_wins_over_flash", "123", "0102", true, true, "5100038121F300F5A7020102"},
        {"hello", "+491", "Hello", false, false, "1100039194F10000A705C8329BFD06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdu = Submit(c.number, c.body, c.eightBit, c.flash);
        EXPECT_EQ(pdu, c.expected);
    }
    // AT+CMGS counts the TPDU's octets; the SMSC field in front does not count.
    EXPECT_EQ(Submit("+123", "Hi").size() / 2, 12u);
    EXPECT_EQ(CPduCodec::EncodeServiceCentre("+491"), "039194F1");
}

TEST(EncodeAddress, NumbersAndLimits) {
    const std::string twenty = "12345678901234567890";
    struct Case {
        const char* name;
        std::string number;
        std::string expected;
    };
    // The length counts digits without the plus or the filler: twenty digits give 0x14, with or
    // without the plus, and one more is refused. "*#abc" takes the semi-octets A to E, stored in
    // swapped pairs as BA DC and FE.
    const Case cases[] = {
        {"international", "+123", "039121F3"},
        {"unknown_type", "123", "038121F3"},
        {"odd_digits_filler", "49123", "05819421F3"},
        {"even_digits", "4912", "04819421"},
        {"twenty_digits", twenty,
         "1481"
         "21436587092143658709"},
        {"twenty_digits_after_plus", "+" + twenty,
         "1491"
         "21436587092143658709"},
        {"twenty_one_digits", twenty + "1", ""},
        {"empty", "", ""},
        {"only_plus", "+", ""},
        {"star_hash_abc_as_semi_octets", "*#abc", "0581BADCFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPduCodec::EncodeAddress(c.number), c.expected);
    }
}

// Anything but what a semi-octet carries would be written into the AT dialogue as it stands.
TEST(EncodeAddress, RefusesCharactersNoSemiOctetCarries) {
    // Of the letters only lower-case a, b and c can be dialled. "12A" is refused although A is a
    // semi-octet, because that value is written as a star.
    const std::string refused[] = {
        "12\"3", "12\r", "12\n3", "12\x1A", "12\x1B", "12 3", "+12+3",
        "1-2",   "12A",  "12d",   "12F",    "12,3",   ";123",
    };
    for (const std::string& number : refused) {
        SCOPED_TRACE(number);
        EXPECT_EQ(CPduCodec::EncodeAddress(number), "");
        EXPECT_EQ(CPduCodec::EncodeServiceCentre(number), "");
        EXPECT_EQ(Submit(number, "Hi"), "");
    }
    // The escape \000 is a zero byte followed by the digit 3. The explicit size of 4 keeps it in
    // the string, so the check has to look past the zero.
    EXPECT_EQ(CPduCodec::EncodeAddress(std::string("12\0003", 4)), "");
}

TEST(EncodeServiceCentre, LengthCountsOctetsWithTheType) {
    const std::string forty(40, '7');
    EXPECT_EQ(CPduCodec::EncodeServiceCentre("+491"), "039194F1");
    EXPECT_EQ(CPduCodec::EncodeServiceCentre("4917"), "03819471");
    // Forty digits fill twenty octets, and the type makes 21, which is 0x15. As all digits are 7,
    // swapping the pairs leaves them unchanged.
    EXPECT_EQ(CPduCodec::EncodeServiceCentre(forty), "1581" + forty);
    EXPECT_EQ(CPduCodec::EncodeServiceCentre("+" + forty), "1591" + forty);
    EXPECT_EQ(CPduCodec::EncodeServiceCentre(forty + "7"), "");
    EXPECT_EQ(CPduCodec::EncodeServiceCentre(""), "");
    EXPECT_EQ(CPduCodec::EncodeServiceCentre("+"), "");
}

TEST(Septets, EveryLengthUnpacksToWhatWasPacked) {
    std::string codes;
    for (size_t length = 0; length <= 40; ++length) {
        SCOPED_TRACE(length);
        std::string hex;
        pdu::AppendPackedSeptets(hex, codes);
        // Bits are rounded up to whole octets, with two digits for each: nine septets are 63 bits,
        // so 8 octets and 16 digits.
        ASSERT_EQ(hex.size(), (length * 7 + 7) / 8 * 2);
        // None of the test codes is 0x7F, so a place the unpacking failed to write would show.
        std::string back(length, '\x7F');
        pdu::UnpackSeptetsOfHex(hex, length, back.data());
        EXPECT_EQ(back, codes);
        // Octets the text lacks read as 0, whole groups among them.
        std::string longer(length + 9, '\x7F');
        pdu::UnpackSeptetsOfHex(hex, longer.size(), longer.data());
        EXPECT_EQ(longer, codes + std::string(9, '\0'));
        // Adds one code per round, so the next length tests all earlier codes again. The factor 37
        // is odd, so no code repeats within these rounds.
        codes.push_back(static_cast<char>((length * 37 + 11) & 0x7F));
    }
}

TEST(EncodeUserData, LengthLimits) {
    const std::string hex280(280, 'A');
    struct Case {
        const char* name;
        std::string body;
        bool eightBit;
        std::string expectedPrefix;  // TP-UDL, or empty for a refusal
        size_t expectedSize;
    };
    // 160 septets fill 140 octets, which is 280 digits after the two of the length. For eight-bit
    // data the length counts whole octets: 281 digits still give 8C, but 282 make 141 octets and
    // are refused.
    const Case cases[] = {
        {"160_characters", std::string(160, 'a'), false, "A0", 2 + 280},
        {"161_characters", std::string(161, 'a'), false, "", 0},
        {"one_character", "a", false, "01", 4},
        {"empty_text", "", false, "", 0},
        {"280_hex_digits", hex280, true, "8C", 2 + 280},
        {"281_hex_digits_keep_the_odd_one", hex280 + "B", true, "8C", 2 + 281},
        {"282_hex_digits", hex280 + "BB", true, "", 0},
        {"empty_data", "", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string userData = CPduCodec::EncodeUserData(c.body, c.eightBit);
        EXPECT_EQ(userData.size(), c.expectedSize);
        EXPECT_EQ(userData.substr(0, 2), c.expectedPrefix);
        if (c.eightBit && !userData.empty()) {
            EXPECT_EQ(userData.substr(2), c.body);  // copied unchanged
        }
        EXPECT_EQ(Submit("123", c.body, c.eightBit).empty(), userData.empty());
    }
}

TEST(EncodeUserData, EightBitDataMustBeHexadecimalDigits) {
    // HexToBytes reads a bad digit as 0, but here the body is copied into the PDU as it stands, so
    // one wrong character refuses all of it.
    const std::string refused[] = {"01G2", "01 2", "0102\r", "01\x1A", "0x12", "\"0102\""};
    for (const std::string& body : refused) {
        SCOPED_TRACE(body);
        EXPECT_EQ(CPduCodec::EncodeUserData(body, true), "");
        EXPECT_EQ(Submit("123", body, true), "");
    }
    EXPECT_EQ(CPduCodec::EncodeUserData("0a0B", true), "020a0B");  // both cases, as given
}

TEST(Pack7Bit, StandardPacking) {
    EXPECT_EQ(CPduCodec::Pack7Bit("Hello"), "C8329BFD06");
    EXPECT_EQ(CPduCodec::Pack7Bit("Hi"), "C834");
    EXPECT_EQ(CPduCodec::Pack7Bit(""), "");
    // Eight septets fill seven octets exactly; at-signs are GSM 0x00.
    EXPECT_EQ(CPduCodec::Pack7Bit("@@@@@@@@"), "00000000000000");
    EXPECT_EQ(CPduCodec::Pack7Bit("aaaaaaaa"), "E170381C0E87C3");
    // Two whole groups and one septet more.
    EXPECT_EQ(CPduCodec::Pack7Bit("abcdefghijklmnopq"), "61F1985C369FD169F59ADD76BFE171");
    // Characters without a place go as spaces, the length counted before conversion.
    EXPECT_EQ(CPduCodec::Pack7Bit("a[b\u20AC"), CPduCodec::Pack7Bit("a b "));
    // The text has 160 characters but 162 bytes, since the euro sign takes three. A limit counted
    // in bytes would refuse it.
    EXPECT_EQ(CPduCodec::EncodeUserData(std::string(159, 'a') + "\u20AC", false).substr(0, 2),
              "A0");
}

}  // namespace
}  // namespace revovu
