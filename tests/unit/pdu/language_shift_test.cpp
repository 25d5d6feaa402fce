// The national language tables: codes read through the locking and single shift tables a user
// data header names, and the decoder finding those elements in the header.
#include <gtest/gtest.h>

#include <string>

#include "pdu/gsm_text.h"
#include "pdu/hex_text.h"
#include "pdu/pdu_codec.h"
#include "pdu/septets.h"
#include "pdu/user_data_header.h"

namespace revovu {
namespace {

using pdu::LanguageShift;

// Takes ints so that codes above 7F can be listed without a narrowing error, and builds the string
// byte by byte so that a code of 00 stays in it.
std::string Codes(std::initializer_list<int> codes) {
    std::string text;
    for (int c : codes) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Places taken from the tables of 3GPP TS 23.038 annex A, some in every column, so that a row or
// column out of place shows.
TEST(LanguageShift, CodesReadThroughTheNamedTables) {
    // A shift is written as locking table, then single shift table, with 0 for the default one.
    // The locking table reads plain codes, and 1B sends the next code to the single shift table.
    // In the gap row 1B 07 isn't in the Spanish table and reads as the Turkish ı, and 1B 1B reads
    // as a space. An unknown table falls back to the default, so 1B 47 there gives G. A lone 1B at
    // the end becomes a space.
    struct Case {
        const char* name;
        LanguageShift shift;
        std::string codes;
        std::string text;
    };
    const Case cases[] = {
        {"turkish_locking",
         {pdu::kTurkish, 0},
         Codes({0x04, 0x07, 0x0B, 0x0C, 0x1C, 0x1D, 0x24, 0x40, 0x5F, 0x60, 0x02, 0x7F}),
         "€ıĞğŞş¤İ§ç$à"},
        {"portuguese_locking",
         {pdu::kPortuguese, 0},
         Codes({0x04, 0x06, 0x09, 0x0E, 0x12, 0x15, 0x16, 0x17, 0x18, 0x1A, 0x1E, 0x24, 0x40, 0x5B,
                0x5D, 0x60, 0x7B, 0x7D}),
         "êúçÁª∞^\\€|ÊºÍÃÚ~ã`"},
        {"turkish_single",
         {0, pdu::kTurkish},
         Codes({0x1B, 0x47, 0x1B, 0x49, 0x1B, 0x53, 0x1B, 0x63, 0x1B, 0x67, 0x1B, 0x69, 0x1B, 0x73,
                0x1B, 0x65, 0x1B, 0x3C}),
         "ĞİŞçğış€["},
        {"spanish_single",
         {0, pdu::kSpanish},
         Codes({0x1B, 0x09, 0x1B, 0x41, 0x1B, 0x49, 0x1B, 0x4F, 0x1B, 0x55,
                0x1B, 0x61, 0x1B, 0x69, 0x1B, 0x6F, 0x1B, 0x75, 0x1B, 0x40}),
         "çÁÍÓÚáíóú|"},
        {"portuguese_single",
         {0, pdu::kPortuguese},
         Codes({0x1B, 0x05, 0x1B, 0x0B, 0x1B, 0x0F, 0x1B, 0x12, 0x1B, 0x19, 0x1B, 0x1F,
                0x1B, 0x41, 0x1B, 0x5C, 0x1B, 0x61, 0x1B, 0x7B, 0x1B, 0x7F, 0x1B, 0x2F}),
         "êÔáΦΘÊÀÕÂãâ\\"},
        {"both_tables_of_one_language",
         {pdu::kPortuguese, pdu::kPortuguese},
         Codes({0x04, 0x1B, 0x05, 0x60, 0x1B, 0x28}),
         "êê~{"},
        // A code the single shift table lacks reads as the locking table's character.
        {"escape_to_a_gap_reads_the_locking_table",
         {pdu::kTurkish, pdu::kSpanish},
         Codes({0x1B, 0x07, 0x1B, 0x0B, 0x1B, 0x1B, 0x61}),
         "ıĞ a"},
        {"spanish_has_no_locking_table", {pdu::kSpanish, 0}, Codes({0x04, 0x24, 0x5F}), "è$_"},
        {"unknown_tables_read_as_default",
         {0x0E, 0x0E},
         Codes({0x04, 0x1B, 0x65, 0x1B, 0x47}),
         "è€G"},
        {"escape_at_the_end", {pdu::kTurkish, pdu::kTurkish}, Codes({'a', 0x1B}), "a "},
        {"high_bytes_are_spaces",
         {pdu::kPortuguese, pdu::kPortuguese},
         Codes({0x80, 0x1B, 0xFF}),
         "  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // The function appends, so text has to start empty for each row.
        pdu::AppendTextOfGsmCodes(text, c.codes, c.shift);
        EXPECT_EQ(text, c.text);
    }
}

// UnknownLanguage returns 0 when both tables exist, so 0 can't be told apart from a missing table
// numbered 0; that number is the default table. When both are missing the locking one is named:
// 7/9 gives 7.
TEST(LanguageShift, UnknownNamesTheTableThatIsMissing) {
    struct Case {
        LanguageShift shift;
        uint8_t unknown;
    };
    const Case cases[] = {
        {{0, 0}, 0},
        {{pdu::kTurkish, pdu::kSpanish}, 0},
        {{pdu::kPortuguese, pdu::kPortuguese}, 0},
        {{pdu::kSpanish, 0}, pdu::kSpanish},  // Spanish has a single shift table only
        {{0, 4}, 4},
        {{7, 9}, 7},  // the locking one first
        {{0, 0xFF}, 0xFF},
    };
    for (const Case& c : cases) {
        // An eight-bit value would be streamed as a character; int makes the trace show its
        // number.
        SCOPED_TRACE(testing::Message() << int{c.shift.locking} << "/" << int{c.shift.single});
        EXPECT_EQ(pdu::UnknownLanguage(c.shift), c.unknown);
    }
}

// The walk reads an identifier and a length, then steps over that many octets whether it knows the
// element or not. 25 names the locking table and 24 the single one, each with one data octet. In
// the row with 25 02 01 01 the element is ignored but its two octets are still stepped over. Where
// 00 05 claims five octets and two remain, the walk stops, so the 25 01 inside isn't taken for an
// element, and what was found before it stands.
TEST(UserDataHeader, LanguageShiftElements) {
    struct Case {
        const char* name;
        std::string header;  // the octets after the header length
        LanguageShift expected;
    };
    const Case cases[] = {
        {"none", "", {0, 0}},
        {"locking", Codes({0x25, 0x01, 0x01}), {1, 0}},
        {"single", Codes({0x24, 0x01, 0x02}), {0, 2}},
        {"after_a_concatenation_element",
         Codes({0x00, 0x03, 0xCC, 0x02, 0x01, 0x24, 0x01, 0x03, 0x25, 0x01, 0x03}),
         {3, 3}},
        {"the_last_of_a_repeated_element_counts",
         Codes({0x25, 0x01, 0x01, 0x25, 0x01, 0x03}),
         {3, 0}},
        {"wrong_length_is_ignored", Codes({0x25, 0x02, 0x01, 0x01, 0x24, 0x00}), {0, 0}},
        {"an_element_past_the_end_ends_the_walk",
         Codes({0x24, 0x01, 0x01, 0x00, 0x05, 0x25, 0x01}),
         {0, 1}},
        {"a_lone_identifier", Codes({0x24, 0x01, 0x02, 0x25}), {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageShift shift = pdu::LanguageShiftOf(c.header);
        EXPECT_EQ(shift.locking, c.expected.locking);
        EXPECT_EQ(shift.single, c.expected.single);
    }
}

// TP-UDL and TP-UD of a 7-bit message: the header, its fill bits, then the codes packed from
// the next septet on.
std::string SevenBitUserData(const std::string& header, const std::string& codes) {
    // The header with its length octet, rounded up to whole septets: 3 octets make 32 bits, and
    // (32 + 6) / 7 = 5.
    const size_t headerSeptets = ((header.size() + 1) * 8 + 6) / 7;
    std::string packed;
    // Zero codes stand in for the header so that the real codes land at the right bit offset and
    // the fill bits come out as zero. The real header replaces these octets below.
    pdu::AppendPackedSeptets(packed, std::string(headerSeptets, '\0') + codes);
    const std::string headerHex =
        CPduCodec::BytesToHex(std::string(1, static_cast<char>(header.size())) + header);
    std::string userData;
    // Counts septets, not octets, and has to stay below 256 to survive the cast.
    pdu::AppendHexOctet(userData, static_cast<uint8_t>(headerSeptets + codes.size()));
    // Cuts as many hexadecimal digits as the header takes and keeps the rest. For header 250101
    // and code 07, six septets pack into 12 digits; the first 8 give way to 03250101 and 3800
    // remains, which is 07 moved up by three fill bits. The header never has more bits than its
    // septets, so packed is long enough for the cut.
    return userData + headerHex + packed.substr(headerHex.size());
}

// No service centre comes first, so these PDUs are decoded with false. userData has to begin with
// its length octet.
std::string Deliver(const std::string& dcs, const std::string& userData) {
    return "44039121F300" + dcs + "99107141035280" + userData;  // TP-UDHI set
}

// An unknown table doesn't fail the decode: the text is read through the default table and
// unknownLanguage reports the number. The two tables work independently, so Spanish as locking
// table gives 2 and è for 04, while its single shift table still turns 1B 61 into á.
TEST(Decode, SevenBitTextReadsThroughTheHeadersLanguageTables) {
    struct Case {
        const char* name;
        std::string header;
        std::string codes;
        std::string text;
        int unknownLanguage;
    };
    const Case cases[] = {
        {"turkish_locking_shift", Codes({0x25, 0x01, 0x01}), Codes({'I', 0x07, 'k', 0x0C}), "Iıkğ",
         0},
        {"spanish_single_shift", Codes({0x24, 0x01, 0x02}),
         Codes({'M', 0x1B, 0x61, 'l', 'a', 'g', 'a'}), "Málaga", 0},
        {"portuguese_with_concatenation",
         Codes({0x00, 0x03, 0x2A, 0x02, 0x01, 0x25, 0x01, 0x03, 0x24, 0x01, 0x03}),
         Codes({'p', 0x1B, 0x7F, 'o', ' ', 0x04}), "pâo ê", 0},
        {"unknown_language_reads_as_default", Codes({0x25, 0x01, 0x06}), Codes({'a', 0x04, '$'}),
         "aè$", 6},
        {"spanish_locking_is_unknown", Codes({0x25, 0x01, 0x02, 0x24, 0x01, 0x02}),
         Codes({0x04, 0x1B, 0x61}), "èá", 2},
        {"no_shift_element", Codes({0x00, 0x03, 0x2A, 0x02, 0x01}), Codes({0x04, 0x24}), "è$", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdu = Deliver("00", SevenBitUserData(c.header, c.codes));
        SCOPED_TRACE(pdu);
        CPduCodec codec;
        ASSERT_EQ(codec.Decode(pdu, false), 1) << DescribeDecodeFailure(codec.failure);
        EXPECT_EQ(codec.text, c.text);
        EXPECT_EQ(codec.unknownLanguage, c.unknownLanguage);
    }
}

// The UCS2 message names table 6, which a 7-bit message reports as unknown, yet here
// unknownLanguage stays 0. Its length 08 counts octets: four of header and four of text.
TEST(Decode, LanguageElementsLeaveOtherCodingsAlone) {
    CPduCodec codec;
    // UCS2 with a locking shift element: the text is UTF-16 whatever the element says.
    ASSERT_EQ(codec.Decode(Deliver("08",
                                   "08"
                                   "03250106"
                                   "00E7011F"),
                           false),
              1);
    EXPECT_EQ(codec.text, "çğ");
    EXPECT_EQ(codec.unknownLanguage, 0);
    // Without TP-UDHI the octets are text, not a header.
    const std::string userData = SevenBitUserData(Codes({0x25, 0x01, 0x01}), Codes({0x07}));
    // Swaps the first octet 44 for 04 and leaves the rest alone, so the Turkish element is still
    // there but mustn't be obeyed: code 07 may not read as ı.
    ASSERT_EQ(codec.Decode("04" + Deliver("00", userData).substr(2), false), 1);
    EXPECT_EQ(codec.text.find("\u0131"), std::string::npos);
    // A decode after one with an unknown table starts afresh.
    ASSERT_EQ(codec.Decode(Deliver("00", SevenBitUserData(Codes({0x25, 0x01, 0x09}), "a")), false),
              1);
    // The value 9 has to be in place first, or the check for 0 after the next decode would prove
    // nothing.
    EXPECT_EQ(codec.unknownLanguage, 9);
    ASSERT_EQ(codec.Decode("04039121F3000099107141035280"
                           "02C834",
                           false),
              1);
    EXPECT_EQ(codec.unknownLanguage, 0);
}

}  // namespace
}  // namespace revovu
