// The character sets of AT+CSCS both ways: what each set makes of a text, what it has no place
// for, what a device may send that breaks the set, and the names a device gives its sets.
#include "device/device_charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace revovu::charset {
namespace {

using namespace std::string_literals;

struct Row {
    const char* name;
    CharacterSet set;
    std::string text;                   // UTF-8
    std::optional<std::string> device;  // nullopt: the set has no place for the text
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

const Row kRows[] = {
    {"gsm_ascii", CharacterSet::kGsm, "Hello, world!", "Hello, world!"},
    {"gsm_moved_codes", CharacterSet::kGsm, "@\u00A3$\u00A5_\u00BF", "\x00\x01\x02\x03\x11\x60"s},
    {"gsm_umlauts_and_euro", CharacterSet::kGsm, "\u00E4\u00F6\u00FC \u20AC", "{|~ \x1B\x65"},
    {"gsm_extension_table", CharacterSet::kGsm, "[x]{|}~^\\\f",
     "\x1B<x\x1B>\x1B(\x1B@\x1B)\x1B=\x1B\x14\x1B/\x1B\n"},
    {"gsm_greek_capitals", CharacterSet::kGsm, "\u0394\u03A9\u03A3", "\x10\x15\x18"},
    {"gsm_line_ends", CharacterSet::kGsm, "a\r\nb", "a\r\nb"},
    {"gsm_no_cyrillic", CharacterSet::kGsm, "\u041F", std::nullopt},
    {"gsm_no_tab", CharacterSet::kGsm, "a\tb", std::nullopt},
    {"gsm_empty", CharacterSet::kGsm, "", ""},
    {"hex_gsm_codes", CharacterSet::kHex, "A@", "4100"},
    {"hex_extension_table", CharacterSet::kHex, "5\u20AC", "351B65"},
    {"hex_no_cyrillic", CharacterSet::kHex, "\u0416", std::nullopt},
    {"ucs2_latin_and_euro", CharacterSet::kUcs2, "A\u00FC\u20AC", "004100FC20AC"},
    {"ucs2_cyrillic", CharacterSet::kUcs2, "\u041F\u0440\u0438", "041F04400438"},
    {"ucs2_surrogate_pair", CharacterSet::kUcs2, "\U0001F600", "D83DDE00"},
    {"ira_ascii", CharacterSet::kIra, "Hi @$_[]", "Hi @$_[]"},
    {"ira_no_umlaut", CharacterSet::kIra, "\u00FC", std::nullopt},
    {"latin1_bytes", CharacterSet::kLatin1, "caf\u00E9 \u00FF", "caf\xE9 \xFF"},
    {"latin1_no_euro", CharacterSet::kLatin1, "\u20AC", std::nullopt},
    {"pc437_letters", CharacterSet::kPc437, "Gr\u00FC\u00DFe \u00BD\u00B0",
     "Gr\x81\xE1"
     "e \xAB\xF8"},
    {"pc437_box_and_greek", CharacterSet::kPc437, "\u2554\u2550\u03C0", "\xC9\xCD\xE3"},
    {"pc437_no_euro", CharacterSet::kPc437, "\u20AC", std::nullopt},
};

class EachSet : public ::testing::TestWithParam<Row> {};

// What the set holds reads back as it was written.
TEST_P(EachSet, WritesTheTextAndReadsItBack) {
    const Row& row = GetParam();
    EXPECT_EQ(ToDevice(row.text, row.set), row.device);
    if (row.device) {
        EXPECT_EQ(FromDevice(*row.device, row.set), row.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EachSet, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCharset, InvalidUtf8HasNoPlaceInAnySet) {
    for (CharacterSet set : {CharacterSet::kGsm, CharacterSet::kUcs2, CharacterSet::kIra,
                             CharacterSet::kLatin1, CharacterSet::kPc437, CharacterSet::kHex}) {
        EXPECT_EQ(ToDevice("ok\xFF", set), std::nullopt) << static_cast<int>(set);
        EXPECT_EQ(ToDevice("\xC3", set), std::nullopt) << static_cast<int>(set);
    }
}

// What a device sends that breaks a set of digits or of single bytes is refused, never read as
// something else; GSM codes read as the PDU decoder reads them.
TEST(DeviceCharset, BrokenDeviceTextIsRefused) {
    struct Case {
        const char* name;
        CharacterSet set;
        std::string bytes;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"gsm_high_byte_is_a_space", CharacterSet::kGsm, "a\x80", "a "},
        {"gsm_escape_at_the_end_is_a_space", CharacterSet::kGsm, "a\x1B", "a "},
        {"gsm_escaped_escape", CharacterSet::kGsm, "\x1B\x1B", " "},
        {"gsm_escape_of_no_extension", CharacterSet::kGsm,
         "\x1B"
         "A",
         "A"},
        {"gsm_currency_code_reads_dollar", CharacterSet::kGsm, "\x24", "$"},
        {"gsm_section_code_reads_underscore", CharacterSet::kGsm, "\x5F", "_"},
        {"hex_odd_digits", CharacterSet::kHex, "414", std::nullopt},
        {"hex_no_digit", CharacterSet::kHex, "4G", std::nullopt},
        {"hex_lower_case", CharacterSet::kHex, "6869", "hi"},
        {"ucs2_half_character", CharacterSet::kUcs2, "004100", std::nullopt},
        {"ucs2_no_digit", CharacterSet::kUcs2, "00 41", std::nullopt},
        {"ucs2_lone_surrogate", CharacterSet::kUcs2, "D83D0041",
         "\uFFFD"
         "A"},
        {"ira_high_byte", CharacterSet::kIra, "caf\xE9", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromDevice(c.bytes, c.set), c.text) << c.name;
    }
}

// Every byte of code page 437 reads as the system's own table of it says, and each character
// of it is written as that byte again.
TEST(DeviceCharset, CodePage437AgreesWithIconv) {
    iconv_t cd = iconv_open("UTF-8", "CP437");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP437";
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        char out[8] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << byte;
        const std::string expected(out, sizeof out - outLeft);
        EXPECT_EQ(FromDevice(std::string(1, in), CharacterSet::kPc437), expected) << byte;
        EXPECT_EQ(ToDevice(expected, CharacterSet::kPc437), std::string(1, in)) << byte;
    }
    iconv_close(cd);
}

TEST(DeviceCharset, NamesOfSets) {
    struct Case {
        std::string name;
        std::optional<CharacterSet> set;
    };
    const Case cases[] = {
        {"GSM", CharacterSet::kGsm},
        {"gsm", CharacterSet::kGsm},
        {"", CharacterSet::kGsm},
        {"UCS2", CharacterSet::kUcs2},
        {"ucs2", CharacterSet::kUcs2},
        {"IRA", CharacterSet::kIra},
        {"8859-1", CharacterSet::kLatin1},
        {"PCCP437", CharacterSet::kPc437},
        {"HEX", CharacterSet::kHex},
        {"UTF-8", std::nullopt},
        {"8859-15", std::nullopt},
        {"PCDN", std::nullopt},
        {"HEX ", std::nullopt},
        {"GS", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterSetNamed(c.name), c.set) << c.name;
    }
    EXPECT_TRUE(CarriesDigits("HEX"));
    EXPECT_TRUE(CarriesDigits("ucs2"));
    EXPECT_FALSE(CarriesDigits("GSM"));
    EXPECT_FALSE(CarriesDigits("PCDN"));
}

// A set not known here is refused both ways, never taken for another.
TEST(DeviceCharset, UnknownSetIsRefused) {
    EXPECT_EQ(ToDevice("Hi", "PCDN"), std::nullopt);
    EXPECT_EQ(FromDevice("Hi", "UTF-8"), std::nullopt);
    EXPECT_EQ(ToDevice("Hi", "gsm"), "Hi");
    EXPECT_EQ(FromDevice("{", ""), "\u00E4");
}

}  // namespace
}  // namespace revovu::charset
