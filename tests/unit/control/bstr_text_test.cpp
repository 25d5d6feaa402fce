// BSTRs and internal text: the length prefix, UTF-16 both ways, and what holds no UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "control/com/bstr.h"
#include "control/com/bstr_text.h"

namespace revovu::com {
namespace {

// Frees its BSTR at the end of the scope, also when an ASSERT leaves the test early. Keep one
// holder for each BSTR, since every destructor frees the pointer it holds.
struct Bstr {
    explicit Bstr(BSTR text) : text(text) {}
    ~Bstr() { FreeBstr(text); }
    BSTR text;
};

TEST(Bstr, PrefixCountsBytesAndATerminatorFollows) {
    const std::u16string units(u"ab\0c", 4);  // an embedded 0 is part of a BSTR
    // The length is passed explicitly: counting up to the first zero would give 2 units instead of
    // 4.
    Bstr text(AllocBstr(units.data(), 4));
    ASSERT_NE(text.text, nullptr);
    EXPECT_EQ(BstrLength(text.text), 4u);
    EXPECT_EQ(BstrByteLength(text.text), 8u);
    EXPECT_EQ(text.text[2], 0);
    EXPECT_EQ(text.text[3], u'c');
    EXPECT_EQ(text.text[4], 0);
    EXPECT_EQ(BstrLength(nullptr), 0u);
    // Three bytes hold one whole UTF-16 unit, so the length in units is rounded down while the
    // byte length keeps the 3.
    Bstr odd(AllocBstrBytes("abc", 3));
    EXPECT_EQ(BstrByteLength(odd.text), 3u);
    EXPECT_EQ(BstrLength(odd.text), 1u);
}

struct RoundTrip {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class BstrRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Each direction is checked against its own literal instead of feeding one result into the other,
// where two matching errors would cancel out.
TEST_P(BstrRoundTrip, ConvertsBothWays) {
    const RoundTrip& c = GetParam();
    Bstr made(Utf8ToBstr(c.utf8));
    ASSERT_NE(made.text, nullptr);
    EXPECT_EQ(std::u16string(made.text, BstrLength(made.text)), c.utf16);
    Bstr given(AllocBstr(c.utf16.data(), static_cast<UINT>(c.utf16.size())));
    EXPECT_EQ(BstrToUtf8(given.text), c.utf8);
}

// The rows cover UTF-8 sequences of one to four bytes. U+1F600, for example, is the four bytes F0
// 9F 98 80 and the two units D83D DE00, and U+10FFFF is the highest code point there is.
INSTANTIATE_TEST_SUITE_P(
    Texts, BstrRoundTrip,
    ::testing::Values(RoundTrip{"empty", "", u""},
                      RoundTrip{"ascii", "+4917012345", u"+4917012345"},
                      RoundTrip{"umlaut_and_euro", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", u"Grüß €"},
                      RoundTrip{"emoji_is_a_surrogate_pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      RoundTrip{"last_plane", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoText {
    const char* name;
    std::u16string units;
};

class BstrWithoutText : public ::testing::TestWithParam<NoText> {};

TEST_P(BstrWithoutText, IsRefused) {
    const NoText& c = GetParam();
    Bstr given(AllocBstr(c.units.data(), static_cast<UINT>(c.units.size())));
    // The refusal is nullopt and not an empty string, which is the answer for a null BSTR.
    EXPECT_EQ(BstrToUtf8(given.text), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Units, BstrWithoutText,
    ::testing::Values(
        NoText{"lone_high_surrogate", std::u16string(1, char16_t(0xD83D)) + u"x"},
        NoText{"high_surrogate_at_the_end", u"x" + std::u16string(1, char16_t(0xD83D))},
        NoText{"lone_low_surrogate", std::u16string(1, char16_t(0xDE00))},
        NoText{"two_high_surrogates", std::u16string{char16_t(0xD83D), char16_t(0xD83D)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BstrText, NullIsEmptyAndAnOddLengthIsNoText) {
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    Bstr odd(AllocBstrBytes("abc", 3));
    EXPECT_EQ(BstrToUtf8(odd.text), std::nullopt);
}

TEST(BstrText, MalformedUtf8BecomesTheReplacementCharacter) {
    // C3 announces a two-byte character, but "(" is no continuation byte. Only the C3 is replaced,
    // and the "(" is read again as a character of its own.
    Bstr made(Utf8ToBstr("a\xC3(b"));
    EXPECT_EQ(std::u16string(made.text, BstrLength(made.text)), u"a\uFFFD(b");
}

}  // namespace
}  // namespace revovu::com
