#include <gtest/gtest.h>

#include <string>

#include "pdu/pdu_codec.h"

namespace revovu {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string ToGsm(const std::string& text) {
    return CPduCodec::ConvertAlphabet(text, true);
}
std::string ToAnsi(const std::string& text) {
    return CPduCodec::ConvertAlphabet(text, false);
}

// The ANSI-to-GSM table written out as rules: what stays, what moves, and a space for the rest.
unsigned char ExpectedGsmFor(unsigned ansi) {
    switch (ansi) {
        case 0x24:
            return 0x02;  // dollar sign
        case 0x40:
            return 0x00;  // at sign
        case 0xA1:
            return 0x40;  // inverted exclamation mark
        case 0xBF:
            return 0x60;  // inverted question mark
        case 0xC4:
            return 0x5B;
        case 0xC5:
            return 0x0E;
        case 0xD6:
            return 0x5C;
        case 0xDC:
            return 0x5E;
        case 0xDF:
            return 0x1E;  // sharp s
        case 0xE4:
            return 0x7B;
        case 0xE5:
            return 0x0F;
        case 0xF6:
            return 0x7C;
        case 0xFC:
            return 0x7E;
    }
    const bool unchanged = ansi == 0x0A || ansi == 0x0D || (ansi >= 0x20 && ansi <= 0x3F) ||
                           (ansi >= 0x41 && ansi <= 0x5A) || ansi == 0x5F || ansi == 0x60 ||
                           (ansi >= 0x61 && ansi <= 0x7A);
    return unchanged ? static_cast<unsigned char>(ansi) : 0x20;
}

unsigned char ExpectedAnsiFor(unsigned gsm) {
    switch (gsm) {
        case 0x00:
            return 0x40;
        case 0x02:
            return 0x24;
        case 0x0E:
            return 0xC5;
        case 0x0F:
            return 0xE5;
        case 0x1E:
            return 0xDF;
        case 0x40:
            return 0xA1;
        case 0x5B:
            return 0xC4;
        case 0x5C:
            return 0xD6;
        case 0x5E:
            return 0xDC;
        case 0x60:
            return 0xBF;
        case 0x7B:
            return 0xE4;
        case 0x7C:
            return 0xF6;
        case 0x7E:
            return 0xFC;
    }
    const bool unchanged = gsm == 0x0A || gsm == 0x0D || (gsm >= 0x20 && gsm <= 0x3F) ||
                           (gsm >= 0x41 && gsm <= 0x5A) || gsm == 0x5F ||
                           (gsm >= 0x61 && gsm <= 0x7A);
    return unchanged ? static_cast<unsigned char>(gsm) : 0x20;
}

TEST(ConvertAlphabet, EveryAnsiByteFollowsTheTableRules) {
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string converted = ToGsm(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(converted.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(converted[0]), ExpectedGsmFor(b));
        EXPECT_LT(static_cast<unsigned char>(converted[0]), 0x80);
    }
}

TEST(ConvertAlphabet, EveryGsmCodeFollowsTheTableRulesAndHighBytesBecomeSpaces) {
    for (unsigned c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const std::string converted = ToAnsi(std::string(1, static_cast<char>(c)));
        ASSERT_EQ(converted.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(converted[0]), c < 0x80 ? ExpectedAnsiFor(c) : 0x20);
    }
}

TEST(ConvertAlphabet, DocumentedCases) {
    struct Case {
        const char* name;
        std::string input;
        bool toGsm;
        std::string expected;
    };
    const Case cases[] = {
        {"at_and_dollar_move", "@$", true, Bytes({0x00, 0x02})},
        {"at_and_dollar_come_back", Bytes({0x00, 0x02}), false, "@$"},
        {"euro_and_brackets_become_spaces", Bytes({0xC4, 0x80, 0x5B, 0x78, 0x5D}), true,
         Bytes({0x5B, 0x20, 0x20, 0x78, 0x20})},
        {"underscore_encodes", "_", true, "_"},
        {"underscore_decodes", "_", false, "_"},
        {"grave_accent_encodes_to_0x60", "`", true, "`"},
        {"0x60_decodes_to_inverted_question_mark", "`", false, Bytes({0xBF})},
        {"gsm_0x24_decodes_to_dollar", "$", false, "$"},
        {"extension_escape_stays_a_space", Bytes({0x1B, 0x65}), false, " e"},
        {"empty_to_gsm", "", true, ""},
        {"empty_to_ansi", "", false, ""},
        {"zero_inside_counted_text", Bytes({'a', 0x00, 'b'}), false, "a@b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPduCodec::ConvertAlphabet(c.input, c.toGsm), c.expected);
    }
}

TEST(HexText, BytesToHexAndBack) {
    EXPECT_EQ(CPduCodec::BytesToHex(Bytes({0x00, 0xFF})), "00FF");
    EXPECT_EQ(CPduCodec::BytesToHex(Bytes({0x0A, 0xB1, 0x7C})), "0AB17C");
    EXPECT_EQ(CPduCodec::BytesToHex(""), "");
    EXPECT_EQ(CPduCodec::HexToBytes("00ff"), Bytes({0x00, 0xFF}));
    EXPECT_EQ(CPduCodec::HexToBytes("0AB17"), Bytes({0x0A, 0xB1}));  // a fifth digit is dropped
    EXPECT_EQ(CPduCodec::HexToBytes("7"), "");
    EXPECT_EQ(CPduCodec::HexToBytes("G1zz41"), Bytes({0x00, 0x00, 0x41}));  // not hex: 0
}

}  // namespace
}  // namespace revovu
