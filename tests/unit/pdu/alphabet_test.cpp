/*
 * Checks CPduCodec::ConvertAlphabet in both directions and the conversion between bytes and
 * hexadecimal text. The expected results come from two functions that restate the mapping as
 * rules, and two loops hold all 256 input values against them, while a table adds longer strings.
 * The two directions are not inverses of each other: a grave accent goes out as 0x60 and comes
 * back as an inverted question mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "pdu/pdu_codec.h"
#include "platform/utf8.h"

namespace revovu {
namespace {

// Codes are listed one by one because 0x00 is a valid GSM code (the at sign), and a string built
// from a plain literal would end there.
std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The flag picks the direction: true takes UTF-8 text to GSM codes, one byte each, and false takes
// such codes back to UTF-8.
std::string ToGsm(const std::string& text) {
    return CPduCodec::ConvertAlphabet(text, true);
}
std::string ToAnsi(const std::string& text) {
    return CPduCodec::ConvertAlphabet(text, false);
}

// The ANSI-to-GSM table written out as rules: what stays, what moves, and a space for the rest.
unsigned char ExpectedGsmFor(unsigned ansi) {
    // The moved characters must be handled before the range test below: 0x24 lies inside 0x20 to
    // 0x3F and would otherwise count as unchanged.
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
    // The letter ranges stop short of the brackets, so 0x5B falls through to a space, although the
    // code 0x5B itself is in use for 0xC4. 0x60 stays here but has a case of its own in the
    // reverse function.
    const bool unchanged = ansi == 0x0A || ansi == 0x0D || (ansi >= 0x20 && ansi <= 0x3F) ||
                           (ansi >= 0x41 && ansi <= 0x5A) || ansi == 0x5F || ansi == 0x60 ||
                           (ansi >= 0x61 && ansi <= 0x7A);
    return unchanged ? static_cast<unsigned char>(ansi) : 0x20;
}

// What each GSM code reads as: the characters the fixed table sends come back as they went,
// the others as GSM 03.38 names them (0x1B, the escape, alone at the end: a space).
std::string ExpectedTextFor(unsigned gsm) {
    // Two codes can read as the same character: 0x02 has a case here and 0x24 passes as unchanged
    // below, and both give a dollar sign. In the same way 0x11 and 0x5F both give an underscore.
    switch (gsm) {
        case 0x00:
            return "@";
        case 0x02:
            return "$";
        case 0x0A:
            return "\n";
        case 0x0D:
            return "\r";
        case 0x0E:
            return "Å";
        case 0x0F:
            return "å";
        case 0x1E:
            return "ß";
        case 0x40:
            return "¡";
        case 0x5B:
            return "Ä";
        case 0x5C:
            return "Ö";
        case 0x5E:
            return "Ü";
        case 0x60:
            return "¿";
        case 0x7B:
            return "ä";
        case 0x7C:
            return "ö";
        case 0x7E:
            return "ü";
    }
    const bool unchanged = (gsm >= 0x20 && gsm <= 0x3F) || (gsm >= 0x41 && gsm <= 0x5A) ||
                           gsm == 0x5F || (gsm >= 0x61 && gsm <= 0x7A);
    if (unchanged)
        return std::string(1, static_cast<char>(gsm));
    // The places the fixed table leaves empty, by GSM 03.38.
    const std::pair<unsigned, const char*> standard[] = {
        {0x01, "£"}, {0x03, "¥"}, {0x04, "è"}, {0x05, "é"}, {0x06, "ù"}, {0x07, "ì"}, {0x08, "ò"},
        {0x09, "Ç"}, {0x0B, "Ø"}, {0x0C, "ø"}, {0x10, "Δ"}, {0x11, "_"}, {0x12, "Φ"}, {0x13, "Γ"},
        {0x14, "Λ"}, {0x15, "Ω"}, {0x16, "Π"}, {0x17, "Ψ"}, {0x18, "Σ"}, {0x19, "Θ"}, {0x1A, "Ξ"},
        {0x1C, "Æ"}, {0x1D, "æ"}, {0x1F, "É"}, {0x5D, "Ñ"}, {0x7D, "ñ"}, {0x7F, "à"},
    };
    for (const auto& [code, text] : standard) {
        if (code == gsm)
            return text;
    }
    // Of the codes below 0x80, 0x1B alone reaches this line; the cases, the unchanged ranges and
    // the table cover the rest.
    return " ";
}

// ToGsm reads UTF-8, so a value from 0x80 up has to be passed as its two-byte sequence, not as a
// raw byte.
std::string Utf8Of(unsigned codePoint) {
    std::string text;
    AppendUtf8(text, codePoint);
    return text;
}

TEST(ConvertAlphabet, EveryLatin1CharacterFollowsTheTableRules) {
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string converted = ToGsm(Utf8Of(b));
        // One character must give one code however many UTF-8 bytes it took. The assertion also
        // guards the index below.
        ASSERT_EQ(converted.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(converted[0]), ExpectedGsmFor(b));
        // A code has to fit into a septet, since packing has no room for an eighth bit.
        EXPECT_LT(static_cast<unsigned char>(converted[0]), 0x80);
    }
}

TEST(ConvertAlphabet, EveryGsmCodeReadsAsItsCharacterAndHighBytesAsSpaces) {
    for (unsigned c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(ToAnsi(std::string(1, static_cast<char>(c))),
                  c < 0x80 ? ExpectedTextFor(c) : " ");
    }
}

TEST(ConvertAlphabet, DocumentedCases) {
    struct Case {
        const char* name;
        std::string input;
        bool toGsm;
        std::string expected;
    };
    // Replacement works by character, not by byte: the Cyrillic letter takes two bytes and the
    // emoji four, yet each becomes one space. In the other direction 0x1B 0x65 are two codes that
    // give one character.
    const Case cases[] = {
        {"at_and_dollar_move", "@$", true, Bytes({0x00, 0x02})},
        {"at_and_dollar_come_back", Bytes({0x00, 0x02}), false, "@$"},
        {"euro_and_brackets_become_spaces", "Ä€[x]", true, Bytes({0x5B, 0x20, 0x20, 0x78, 0x20})},
        {"characters_beyond_latin1_become_spaces", "Ж😀a", true, "  a"},
        {"underscore_encodes", "_", true, "_"},
        {"underscore_decodes", "_", false, "_"},
        {"grave_accent_encodes_to_0x60", "`", true, "`"},
        {"0x60_decodes_to_inverted_question_mark", "`", false, "¿"},
        {"gsm_0x24_decodes_to_dollar", "$", false, "$"},
        {"extension_escape_reads_the_extension_table", Bytes({0x1B, 0x65}), false, "€"},
        {"escape_at_the_end_is_a_space", Bytes({'a', 0x1B}), false, "a "},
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
    // One bad digit makes the whole byte 0, so "G1" gives 0x00 and not 0x01, while the good pair
    // "41" after it is still read.
    EXPECT_EQ(CPduCodec::HexToBytes("G1zz41"), Bytes({0x00, 0x00, 0x41}));  // not hex: 0
}

}  // namespace
}  // namespace revovu
