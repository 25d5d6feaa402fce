// The codings of message text: which one an alphabet gives, what a text measures in each, and
// the codes and octets each writes and reads back.
#include <gtest/gtest.h>

#include <string>

#include "pdu/gsm_text.h"

namespace revovu::pdu {
namespace {

// kDefault and kExtended are obeyed whatever the text holds: Cyrillic under kExtended stays 7 bit,
// although none of its letters has a place there. kAuto looks at the text: it stays with the
// extended 7 bit coding while every character has a place, and a single one without (the tab, the
// grave accent) sends the whole text to UCS-2. An empty text holds no such character and so stays
// 7 bit.
TEST(TextCoding, AlphabetChoosesTheCoding) {
    struct Case {
        const char* text;
        Alphabet alphabet;
        TextCoding expected;
    };
    const Case cases[] = {
        {"Gr\u00FC\u00DFe \u20AC [x]", Alphabet::kDefault, TextCoding::kDefault7Bit},
        {"\u041F\u0440\u0438\u0432\u0435\u0442", Alphabet::kExtended, TextCoding::kExtended7Bit},
        {"Gr\u00FC\u00DFe \u20AC [x] \u00E9\u0394", Alphabet::kAuto, TextCoding::kExtended7Bit},
        {"\u041F\u0440\u0438\u0432\u0435\u0442", Alphabet::kAuto, TextCoding::kUcs2},
        {"tab\tis no GSM character", Alphabet::kAuto, TextCoding::kUcs2},
        {"grave ` too", Alphabet::kAuto, TextCoding::kUcs2},
        {"", Alphabet::kAuto, TextCoding::kExtended7Bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CodingFor(c.text, c.alphabet), c.expected);
    }
}

// Units are what the coding spends, septets in 7 bit and 16-bit units in UCS-2, while characters
// count code points. The four numbers are compared one by one, so that a failure names the count
// that is off.
TEST(TextCoding, MeasureCountsUnitsNotBytes) {
    struct Case {
        const char* name;
        std::string text;
        TextCoding coding;
        TextSize expected;  // units, characters, extension, blanks
    };
    // The first two cases measure the same 11 characters. In the fixed table the euro sign and
    // both brackets become blanks of one unit each, which gives 11 units; with the extension table
    // each of them takes an escape and a code, so 11 + 3 = 14. A blank is a character the coding
    // cannot carry, not a space: in " \t" only the tab counts as one.
    const Case cases[] = {
        {"fixed_table_blanks",
         "Gr\u00FC\u00DFe \u20AC [x]",
         TextCoding::kDefault7Bit,
         {11, 11, 0, 3}},
        {"extension_takes_two",
         "Gr\u00FC\u00DFe \u20AC [x]",
         TextCoding::kExtended7Bit,
         {14, 11, 3, 0}},
        {"no_place_in_the_alphabet", "\u041F\u0440`", TextCoding::kExtended7Bit, {3, 3, 0, 3}},
        {"ucs2_bmp", "\u041F\u0440\u0438\u0432\u0435\u0442", TextCoding::kUcs2, {6, 6, 0, 0}},
        {"ucs2_surrogate_pair", "a\U0001F600", TextCoding::kUcs2, {3, 2, 0, 0}},
        {"malformed_is_one_character", "a\xFFz", TextCoding::kUcs2, {3, 3, 0, 1}},
        {"space_is_no_blank", " \t", TextCoding::kDefault7Bit, {2, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSize size = MeasureText(c.text, c.coding);
        EXPECT_EQ(size.units, c.expected.units);
        EXPECT_EQ(size.characters, c.expected.characters);
        EXPECT_EQ(size.extension, c.expected.extension);
        EXPECT_EQ(size.blanks, c.expected.blanks);
    }
}

// A code takes one byte here, not yet packed into septets, and 0x1B announces a code of the
// extension table. What is read back has a column of its own because the way there and back can
// lose something: the section sign goes out as 0x5F and returns as '_'.
TEST(TextCoding, WholeAlphabetCodesAndBack) {
    struct Case {
        const char* name;
        std::string text;
        std::string codes;
        std::string readBack;
    };
    const Case cases[] = {
        {"extension_table", "\f^{}\\[~]|\u20AC",
         "\x1B\x0A\x1B\x14\x1B\x28\x1B\x29\x1B\x2F\x1B\x3C"
         "\x1B\x3D\x1B\x3E\x1B\x40\x1B\x65",
         "\f^{}\\[~]|\u20AC"},
        {"greek_and_accents", "\u0394\u03A9\u00E9\u00E8\u00C7\u00F1", "\x10\x15\x05\x04\x09\x7D",
         "\u0394\u03A9\u00E9\u00E8\u00C7\u00F1"},
        // The standard's places: '_' 0x11, the section sign 0x5F, the currency sign 0x24. The
        // last two read as the component always read them.
        {"standard_places", "_\u00A7\u00A4$@", std::string("\x11\x5F\x24\x02\x00", 5), "__$$@"},
        {"no_place_is_a_space", "a\u0416b", "a b", "a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string codes;
        AppendGsmCodes(codes, c.text, TextCoding::kExtended7Bit);
        EXPECT_EQ(codes, c.codes);
        std::string text;
        AppendTextOfGsmCodes(text, codes);
        EXPECT_EQ(text, c.readBack);
    }
}

// Each 16-bit unit is written high octet first. U+1F600 lies beyond 16 bits: less 0x10000 it is
// 0xF600, whose upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00. The
// strings that hold a zero octet carry their length, as a plain literal would end there.
TEST(TextCoding, Ucs2BothWays) {
    struct Case {
        const char* name;
        std::string text;
        std::string octets;
        std::string readBack;
    };
    const Case cases[] = {
        {"bmp", "A\u00E4\u20AC\u4E2D", std::string("\x00\x41\x00\xE4\x20\xAC\x4E\x2D", 8),
         "A\u00E4\u20AC\u4E2D"},
        {"emoji_as_surrogate_pair", "\U0001F600", std::string("\xD8\x3D\xDE\x00", 4), "\U0001F600"},
        {"malformed_utf8", "\xC3", "\xFF\xFD", "\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string octets;
        AppendUcs2(octets, c.text);
        EXPECT_EQ(octets, c.octets);
        std::string text;
        AppendTextOfUcs2(text, octets);
        EXPECT_EQ(text, c.readBack);
    }
    // Octets that no valid text produces, so they are only read. A surrogate without its partner
    // becomes one U+FFFD, and the unit after it must still be read for itself: D83D 0041 gives
    // U+FFFD and then "A".
    const struct {
        std::string octets;
        std::string text;
    } broken[] = {
        {"\xD8\x3D", "\uFFFD"},  // high surrogate at the end
        {std::string("\xDE\x00\x00\x41", 4),
         "\uFFFD"
         "A"},  // low surrogate first
        {std::string("\xD8\x3D\x00\x41", 4),
         "\uFFFD"
         "A"},                                  // high surrogate, no partner
        {std::string("\x00\x41\x42", 3), "A"},  // a final odd octet
    };
    for (const auto& b : broken) {
        std::string text;
        AppendTextOfUcs2(text, b.octets);
        EXPECT_EQ(text, b.text);
    }
}

}  // namespace
}  // namespace revovu::pdu
