// The shared searches of every AT response parser, and the checks that keep outside input out
// of a command.
#include "device/at_parse.h"

#include <gtest/gtest.h>

#include "device/gsm_device.h"

namespace revovu::at {
namespace {

// Blanks and line ends in front are skipped, one sign is taken, and reading stops at the first
// character that is no digit, so "  21,99" gives 21. Without a digit, or with a value outside 32
// bits, there is no result rather than 0 or a clipped number.
TEST(AtParse, ReadNumberAsPercentD) {
    struct Case {
        std::string_view text;
        std::optional<int32_t> expected;
    };
    // The smallest value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case cases[] = {
        {"21", 21},
        {"  21,99", 21},
        {"\r\n7", 7},
        {"-4", -4},
        {"+8", 8},
        {"0012", 12},
        {"12abc", 12},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"a1", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadNumber(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(AtParse, TrimAndPrefix) {
    // Only the ends are trimmed; the blank between x and y stays.
    EXPECT_EQ(Trim(" \t\r\n x y \r\n"), "x y");
    EXPECT_EQ(Trim("\r\n"), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \r"), "  a");
    // Six characters on: the blank after a five-letter prefix, the prefix alone for six.
    EXPECT_EQ(AfterPrefix("AT+CSQ\r\r\n+CSQ: 21,99\r\n", "+CSQ:"), "21,99\r\n");
    EXPECT_EQ(AfterPrefix("+CGMI:Revovu", "+CGMI:"), "Revovu");
    // The text ends before a sixth character, which gives an empty rest; no result at all means
    // that the prefix was not found.
    EXPECT_EQ(AfterPrefix("+CSQ:", "+CSQ:"), "");
    EXPECT_EQ(AfterPrefix("no prefix", "+CSQ:"), std::nullopt);
}

// UpTo returns the text before the delimiter and moves past it. When the delimiter is not found
// the position stays, so after the failed search for a semicolon the next comma still ends the
// quoted status. A parser can therefore try one delimiter and fall back on another.
TEST(AtParse, FieldReaderFailsWithoutMoving) {
    FieldReader reader("1,\"REC READ\",x\r\nrest");
    EXPECT_EQ(reader.UpTo(','), "1");
    EXPECT_EQ(reader.UpTo(';'), std::nullopt);
    EXPECT_EQ(reader.UpTo(','), "\"REC READ\"");
    EXPECT_EQ(reader.UpTo("\r\n"), "x");
    EXPECT_EQ(reader.Peek(), 'r');
    // Only the four characters of "rest" remain, so a larger step stops at the end. There Peek
    // gives NUL and a search fails, without reading past the text.
    reader.Advance(100);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Peek(), '\0');
    EXPECT_FALSE(reader.SkipPast(','));
}

TEST(AtParse, QuotedTextAndCharacters) {
    EXPECT_EQ(QuotedText("+CPBS: \"SM\",3,250"), "SM");
    // An empty pair of quotes is a found, empty text, unlike a missing or unclosed pair, which
    // gives no result.
    EXPECT_EQ(QuotedText("\"\""), "");
    EXPECT_EQ(QuotedText("\"open"), std::nullopt);
    EXPECT_EQ(QuotedText("none"), std::nullopt);
    EXPECT_EQ(ReplaceChar("\"a\"", '"', ' '), " a ");
    EXPECT_EQ(RemoveChar("\"+49\"", '"'), "+49");
    EXPECT_EQ(LeadingDigits("30,\"SM\""), "30");
    // The digits on both sides of the dash run together, so this does not suit reading a range's
    // bounds; LeadingDigits stops at the first other character instead.
    EXPECT_EQ(DigitsOnly("(1-250)"), "1250");
}

// Type 145 puts a plus in front unless there is one already, so applying it twice changes nothing.
// An empty number stays empty instead of becoming a lone plus, and type 129 leaves the number as
// it came.
TEST(AtParse, InternationalPlusByTypeOfAddress) {
    EXPECT_EQ(WithInternationalPlus("491710760000", "145"), "+491710760000");
    EXPECT_EQ(WithInternationalPlus("+491710760000", "145"), "+491710760000");
    EXPECT_EQ(WithInternationalPlus("01710760000", "129"), "01710760000");
    EXPECT_EQ(WithInternationalPlus("", "145"), "");
}

TEST(AtParse, NumberTextHoldsNothingThatEndsACommand) {
    struct Case {
        std::string_view number;
        bool plain;
        bool semiOctets;
    };
    // A plus is allowed only as the first character, and the empty text passes, so a caller that
    // needs a number must check for that itself. 0x1a and 0x1b matter because they end or cancel
    // the entry of a message text in the AT command set.
    const Case cases[] = {
        {"+491701234567", true, true},
        {"*100#", true, true},
        {"", true, true},
        {"12ab", false, true},
        {"12d", false, false},
        {"49+1", false, false},
        {"++49", false, false},
        {"+49\"\r\nAT+CMGD=1", false, false},
        {"+49\r", false, false},
        {"+49\x1a", false, false},
        {"+49\x1b", false, false},
        {"+49 170", false, false},
        {"+49,1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumberText(c.number), c.plain) << c.number;
        // The second argument also admits letters that semi-octets can carry: "12ab" passes, "12d"
        // does not.
        EXPECT_EQ(IsNumberText(c.number, true), c.semiOctets) << c.number;
    }
}

// Every byte inside a name: the control bytes and DEL are refused (a backspace would edit the
// line inside the device), the characters from 0x80 on pass; a message body may hold CR and
// LF, a quoted field no quote.
TEST(AtParse, LineTextsRefuseEveryControlByte) {
    // An int counter, since an unsigned char would wrap to 0 before reaching 256 and the loop
    // would not end.
    for (int byte = 0; byte < 256; ++byte) {
        // Where char is signed, the bytes from 0x80 on become negative here, so a plain comparison
        // with 0x20 would wrongly take them for control bytes. The byte stands between two
        // letters, where a look at the ends alone would miss it.
        const std::string name = "S" + std::string(1, static_cast<char>(byte)) + "M";
        const bool control = byte < 0x20 || byte == 0x7F;
        const bool lineEnd = byte == '\r' || byte == '\n';
        EXPECT_EQ(IsLineText(name), !control) << byte;
        EXPECT_EQ(IsLineText(name, kMessageLineEnds), !control || lineEnd) << byte;
        EXPECT_EQ(IsSafeQuotedText(name), !control && byte != '"') << byte;
    }
    EXPECT_TRUE(IsSafeQuotedText(""));
    EXPECT_FALSE(IsSafeQuotedText("SM" + std::string(30, '\b') + "AT+CMGD=1,4;+CPBS="));
}

// A person types blanks, dashes, dots and brackets into a number; nothing else is taken away.
TEST(AtParse, TypedNumbersLoseOnlyTheirSeparators) {
    struct Case {
        std::string_view typed;
        std::optional<std::string> plain;
        std::optional<std::string> semiOctets;
    };
    // Separators go first and the rest is judged as a number: "49 + 171" becomes "49+171" and
    // fails for the plus inside. A tab is no separator although a blank is. Separators alone leave
    // an empty text, which counts as a number here as it does for IsNumberText.
    const Case cases[] = {
        {"+49 171 0760000", "+491710760000", "+491710760000"},
        {"+49 (171) 076-00.00", "+491710760000", "+491710760000"},
        {" 0171-12 34 ", "01711234", "01711234"},
        {"*100#", "*100#", "*100#"},
        {"12 ab", std::nullopt, "12ab"},
        {"- ()", "", ""},
        {"+49/171", std::nullopt, std::nullopt},
        {"49 + 171", std::nullopt, std::nullopt},
        {"+49\t171", std::nullopt, std::nullopt},
        {"+49\"\r\nAT+CMGD=1", std::nullopt, std::nullopt},
        {"+49,171", std::nullopt, std::nullopt},
        {"+49;171", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedNumber(c.typed), c.plain) << c.typed;
        EXPECT_EQ(TypedNumber(c.typed, true), c.semiOctets) << c.typed;
    }
    // What is kept for later is cleaned where it is a number and left for its use to refuse.
    EXPECT_EQ(CleanedNumber("+49 171 07-60"), "+491710760");
    // Letters allowed in semi-octets count as a number here without being asked for. Text that is
    // none comes back whole, with its blanks, as the next line shows.
    EXPECT_EQ(CleanedNumber("12 ab"), "12ab");
    EXPECT_EQ(CleanedNumber("+49 / 171"), "+49 / 171");
}

// The form is checked apart from the date: 30 February in the right form is read but gives an
// invalid date, while a missing zone or one digit too many is not read at all. Two-digit years
// mean 20xx except 99, which is 1999; 98 is 2098. The zone counts quarter hours, so +08 is two
// hours.
TEST(AtParse, TextTimeStamps) {
    struct Case {
        std::string_view text;
        bool read;
        DateTimeFields fields;
        bool validDate;
        int32_t zone;
    };
    const Case cases[] = {
        {"24/05/01,12:30:00+08", true, {2024, 5, 1, 12, 30, 0}, true, 8},
        {"99/12/31,23:59:59-04", true, {1999, 12, 31, 23, 59, 59}, true, -4},
        {"00/01/01,00:00:00+00", true, {2000, 1, 1, 0, 0, 0}, true, 0},
        {"98/06/15,08:00:00+00", true, {2098, 6, 15, 8, 0, 0}, true, 0},
        {"24/02/30,12:00:00+00", true, {}, false, 0},
        {"24/13/01,12:00:00+00", true, {}, false, 0},
        {"24/05/01,12:30:00", false, {}, false, 0},
        {"24/05/01,12:30:00+080", false, {}, false, 0},
        {"24/05/01 12:30:00+08", false, {}, false, 0},
        {"2x/05/01,12:30:00+08", false, {}, false, 0},
        {"", false, {}, false, 0},
    };
    for (const Case& c : cases) {
        OleDate date;
        // No case expects 99, so a zone that was never written shows up even where 0 is expected.
        int32_t zone = 99;
        ASSERT_EQ(ParseTextTimeStamp(c.text, date, zone), c.read) << c.text;
        // For text that was not read, date and zone are not looked at.
        if (!c.read) {
            continue;
        }
        EXPECT_EQ(date.valid(), c.validDate) << c.text;
        EXPECT_EQ(zone, c.zone) << c.text;
        DateTimeFields fields;
        if (c.validDate && date.ToFields(fields)) {
            EXPECT_EQ(fields.year, c.fields.year) << c.text;
            EXPECT_EQ(fields.month, c.fields.month) << c.text;
            EXPECT_EQ(fields.day, c.fields.day) << c.text;
            EXPECT_EQ(fields.hour, c.fields.hour) << c.text;
            EXPECT_EQ(fields.minute, c.fields.minute) << c.text;
            EXPECT_EQ(fields.second, c.fields.second) << c.text;
        }
    }
}

// The fields are originator, name, time stamp. One comma must follow the originator; a second one
// means that the time-stamp field exists, even if nothing stands in it. timeStampField thus tells
// a header without the field from one that left it empty.
TEST(AtParse, TextHeaderFieldsStayOnTheirLine) {
    auto full = ReadTextHeaderFields("\"+4930123\",,\"24/05/02,08:00:00-04\"");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->originator, "+4930123");
    EXPECT_TRUE(full->timeStampField);
    EXPECT_EQ(full->timeStamp, "24/05/02,08:00:00-04");

    // Blanks around a quoted field are tolerated, and the name and the fields after the time stamp
    // are passed over.
    auto named = ReadTextHeaderFields(" \"+4930123\" ,\"Anna\",\"24/05/02,08:00:00-04\",145,5");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->originator, "+4930123");
    EXPECT_EQ(named->timeStamp, "24/05/02,08:00:00-04");

    auto stored = ReadTextHeaderFields("\"+4930123\",");  // STO UNSENT: no time-stamp field
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->timeStampField);
    EXPECT_EQ(stored->timeStamp, std::nullopt);

    auto empty = ReadTextHeaderFields("\"+4930123\",,");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->timeStampField);
    EXPECT_EQ(empty->timeStamp, std::nullopt);

    EXPECT_EQ(ReadTextHeaderFields("\"+4930123\""), std::nullopt);
    // A quote that is not closed spoils the whole header, so the search cannot run on into later
    // text.
    EXPECT_EQ(ReadTextHeaderFields("\"+4930123\",,\"24/05/02"), std::nullopt);
}

// An item matches as a case-sensitive part of the model name. A bar ends an item, so "X|Y|" holds
// two and no empty third, while "X||" does hold an empty one, which matches every model. The last
// item may lack its bar, and an empty list matches nothing.
TEST(AtParse, ModelListItemsMatchAnywhereInTheModel) {
    struct Case {
        std::string_view model;
        std::string_view list;
        int expected;
    };
    const Case cases[] = {
        {"RS-100", "RS-|", 1},   {"RS-100", "X|100|", 1}, {"RS-100", "X|Y|", 0},
        {"RS-100", "", 0},       {"RS-100", "X||", 1},    {"", "X|", 0},
        {"RS-100", "RS-100", 1}, {"rs-100", "RS-|", 0},   {"", "|", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CGsmDevice::IsModelInList(c.model, c.list), c.expected)
            << c.model << " in " << c.list;
    }
}

}  // namespace
}  // namespace revovu::at
