// Our codec against python-gammu, an independent implementation of GSM 03.40: gammu reads the
// PDUs we make, and we read the PDUs gammu makes, and the fields agree.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "oracle.h"
#include "pdu/pdu_codec.h"
#include "platform/utf8.h"
#include "test_texts.h"

namespace revovu {
namespace {

using test::Repeated;

using nlohmann::json;
using test::AskGammu;

// At one septet per character, 160 characters make 160 * 7 / 8 = 140 octets, exactly the user data
// of one message. Both directions use it as the longest seven-bit text without a header.
const std::string kPangram160 =
    "The quick brown fox jumps over the lazy dog, then naps in the sun; five boxing wizards "
    "jump quickly while the dog keeps on sleeping and dreams of a brown fox!!!";

// One message for our encoder and what gammu must make of it. Sent and expected texts are kept
// apart because the fixed table can change characters on the way: "x€[y" has to arrive as "x  y".
struct OurSubmit {
    const char* name;
    std::string number;
    // An eight-bit body begins with its user data header, which gammu reports separately:
    // "050003CC0201AABB" must come back as udh "050003CC0201" and text "AABB". The first octet,
    // 05, counts the header octets behind it.
    std::string body;  // UTF-8, or hexadecimal for eight-bit
    bool eightBit;
    bool flash;
    // When empty, no service centre field is put in front of the PDU, and gammu must report an
    // empty one.
    std::string smsc;
    // What gammu must read.
    std::string text;  // UTF-8, or hexadecimal for eight-bit
    // The "+" travels in the address type, not among the digits, so getting it back checks the
    // type as well as the number.
    std::string number_read;
    // -1 where gammu reports no class. Flash gives 0, and the eight-bit cases give 1 even with
    // flash set.
    int messageClass;
    std::string udh;
    // The seven-bit cases that need the escape or the standard's places must ask for
    // kExtended7Bit. Under this default "€" and "[" turn into blanks.
    pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit;
    // gammu 1.42 gives as many characters as TP-UDL counts septets, so for every escape it
    // reads one character from beyond the message: only the characters we sent are compared.
    bool gammuReadsPastEscapes = false;
};

// The first count code points of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
    // Advances by whole decoded characters, so the cut never falls inside a UTF-8 sequence. For
    // "x€{" and a count of 2 it takes 1 + 3 = 4 bytes. A text with fewer characters than count
    // comes back whole.
    size_t bytes = 0;
    while (bytes < text.size() && count-- > 0) {
        bytes += DecodeUtf8(std::string_view(text).substr(bytes)).length;
    }
    return text.substr(0, bytes);
}

// Eight-bit is tested first because it overrides coding, which those cases leave at its default.
// kExtended7Bit has no name of its own here: the escape is part of the default alphabet, so gammu
// reports the same coding for both.
const char* GammuCoding(const OurSubmit& c) {
    if (c.eightBit) {
        return "8bit";
    }
    return c.coding == pdu::TextCoding::kUcs2 ? "Unicode_No_Compression" : "Default_No_Compression";
}

// 70 UTF-16 units: 35 Cyrillic letters and 35 CJK characters, or 35 emoji as surrogate pairs.
const std::string kUcs2Bmp70 = Repeated("\u0416\u4E2D", 35);
// 35 code points, but 70 units of two octets, which again fill 140 octets. A codec that counted
// code points would take this for half a message.
const std::string kUcs2Emoji70 = Repeated("\U0001F600", 35);

// Encodes all cases first and has gammu decode them in one request. Answers are matched to cases
// by position alone, so requests, tpdus and cases must keep the same order and length.
TEST(GammuConformance, GammuReadsOurSubmitPdus) {
    // The text is a literal in two pieces, where a lost blank is easily overlooked. With 159
    // characters the full-message cases would still pass but no longer test the limit.
    ASSERT_EQ(kPangram160.size(), 160u);
    const OurSubmit cases[] = {
        {"seven_bit_international", "+4917123", "Hello world", false, false, "", "Hello world",
         "+4917123", -1, ""},
        {"odd_smsc_in_front", "+123", "Hi", false, false, "+491", "Hi", "+123", -1, ""},
        {"even_smsc_in_front", "+4917", "Hi", false, false, "+49171", "Hi", "+4917", -1, ""},
        {"national_number", "0123456789", "national", false, false, "", "national", "0123456789",
         -1, ""},
        {"twenty_digits", "+12345678901234567890", "long", false, false, "", "long",
         "+12345678901234567890", -1, ""},
        {"flash_is_class_0", "+123", "flash", false, true, "", "flash", "+123", 0, ""},
        {"full_160_characters", "+123", kPangram160, false, false, "", kPangram160, "+123", -1, ""},
        {"moved_characters", "+123",
         "@$\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00A1\u00BF\u00C5\u00E5", false, false, "",
         "@$ÄÖÜäöüß¡¿Åå", "+123", -1, ""},
        // The fixed table sends the underscore and the grave accent under the standard's section
        // sign and inverted question mark, as the component always did; gammu reads the standard.
        {"underscore_and_grave_travel_as_0x5F_0x60", "+123", "_`", false, false, "", "§¿", "+123",
         -1, ""},
        {"no_place_becomes_space", "+123", "x\u20AC[y", false, false, "", "x  y", "+123", -1, ""},
        {"eight_bit_with_its_header", "123", "050003CC0201AABB", true, false, "+491", "AABB", "123",
         1, "050003CC0201"},
        {"eight_bit_wins_over_flash", "123", "0401020304FF", true, true, "", "FF", "123", 1,
         "0401020304"},
        // The whole alphabet: extension characters through the escape, two septets each.
        {"extension_table", "+123", "x\u20AC[y]{}|~^\\\f", false, false, "", "x€[y]{}|~^\\\f",
         "+123", -1, "", pdu::TextCoding::kExtended7Bit, true},
        {"standard_places_of_underscore_section_and_currency", "+123", "_\u00A7\u00A4$@", false,
         false, "", "_§¤$@", "+123", -1, "", pdu::TextCoding::kExtended7Bit},
        {"greek_capitals", "+123", "\u0394\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E",
         false, false, "", "ΔΦΓΛΩΠΨΣΘΞ", "+123", -1, "", pdu::TextCoding::kExtended7Bit},
        {"extension_characters_fill_160_septets", "+123", Repeated("{}", 40), false, false, "",
         Repeated("{}", 40), "+123", -1, "", pdu::TextCoding::kExtended7Bit, true},
        {"ucs2_cyrillic_and_cjk", "+4917", "\u041F\u0440\u0438\u0432\u0435\u0442 \u4E16\u754C",
         false, false, "+491", "Привет 世界", "+4917", -1, "", pdu::TextCoding::kUcs2},
        {"ucs2_emoji_as_surrogate_pairs", "+123", "ok \U0001F600\U0001F44D", false, false, "",
         "ok 😀👍", "+123", -1, "", pdu::TextCoding::kUcs2},
        {"ucs2_70_bmp_units", "+123", kUcs2Bmp70, false, false, "", kUcs2Bmp70, "+123", -1, "",
         pdu::TextCoding::kUcs2},
        {"ucs2_35_emoji", "+123", kUcs2Emoji70, false, false, "", kUcs2Emoji70, "+123", -1, "",
         pdu::TextCoding::kUcs2},
        {"ucs2_flash_is_class_0", "+123", "\u00C4\u20AC", false, true, "", "Ä€", "+123", 0, "",
         pdu::TextCoding::kUcs2},
    };
    json requests = json::array();
    // Kept only for the trace, so that a failed comparison shows the PDU it came from.
    std::vector<std::string> tpdus;
    for (const OurSubmit& c : cases) {
        // A new codec for each case, so that no flag or coding carries over from the one before.
        CPduCodec codec;
        codec.eightBit = c.eightBit;
        codec.flash = c.flash;
        codec.coding = c.coding;
        const std::string tpdu = codec.EncodeSubmit(c.number, c.body);
        // Fatal, because an empty PDU would otherwise go to gammu and fail there with a less
        // direct message.
        ASSERT_FALSE(tpdu.empty()) << c.name;
        tpdus.push_back(tpdu);
        // "+491" gives 039194F1: three octets follow the first, namely the type 91 and the digits
        // swapped in pairs, with F filling up the odd one.
        const std::string smscField = c.smsc.empty() ? "" : CPduCodec::EncodeServiceCentre(c.smsc);
        // The flag has to match what was put in front. Nothing in the PDU says whether it starts
        // with a service centre field, and gammu would otherwise take the first octet of the
        // message for that field's length.
        requests.push_back({{"pdu", smscField + tpdu}, {"smsc", !c.smsc.empty()}});
    }
    const json answers = AskGammu({{"decode", requests}});
    ASSERT_TRUE(answers.is_array()) << "python-gammu did not answer";
    // Checked before the loop, which indexes the answers by the case's position.
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const OurSubmit& c = cases[i];
        const json& read = answers[i];
        SCOPED_TRACE(std::string(c.name) + " " + tpdus[i]);
        // Fatal, so that the fields below are read only from a decoded message. The reference is
        // const, and a const json object must not be indexed with a key it lacks.
        ASSERT_FALSE(read.contains("error")) << read.dump();
        EXPECT_EQ(read["type"], "Submit");
        EXPECT_EQ(read["number"], c.number_read);
        EXPECT_EQ(read["smsc"], c.smsc);
        const std::string text = read["text"];
        // In "extension_table" 10 of the 12 characters need an escape, so TP-UDL is 2 + 10 * 2 =
        // 22 and gammu returns 22 characters, of which the first 12 are compared. Other cases
        // compare the whole text, so surplus characters fail there.
        EXPECT_EQ(c.gammuReadsPastEscapes ? FirstCharacters(text, CountCharacters(c.text)) : text,
                  c.text);
        EXPECT_EQ(read["coding"], GammuCoding(c));
        EXPECT_EQ(read["class"], c.messageClass);
        EXPECT_EQ(read["udh"], c.udh);
        // In this range the value means 12 hours plus (value - 143) half hours. A7 is 167, so 12
        // hours and 24 half hours make 1440 minutes.
        EXPECT_EQ(read["validity"], "1440M");  // A7: 24 hours
    }
}

// One message for gammu to encode and what our decoder must read from it. The expected text is
// written out separately because it can differ from the one given: "¤§_$" has to be read as
// "$__$".
struct GammuMessage {
    const char* name;
    // Passed on unchanged. What a case leaves out is filled in on gammu's side: a Deliver without
    // "datetime" is expected to carry 2021-06-30 12:34:56. An originator is given either as
    // "number" or as "sender".
    json message;  // the case for gammu_oracle.py's encoder
    // What our decoder must read.
    std::string address;
    // Expected only when the PDU is decoded with its service centre field. The pass over the bare
    // TPDU expects an empty one.
    std::string smsc;
    std::string text;  // UTF-8, or hexadecimal for eight-bit
    // Also decides how text is written: with 1 it is hexadecimal and still has the user data
    // header in front, if there is one.
    int eightBit;
    std::string timeStamp;  // empty: none (SMS-SUBMIT)
};

// The opposite direction: gammu encodes all cases in one request, and our codec decodes each
// result twice, with the service centre field and without it.
TEST(GammuConformance, WeReadGammusPdus) {
    // Six octets, the first counting the other five. In front of seven-bit text they take 48 bits,
    // so one fill bit follows and the text starts at the eighth septet. Our decoder must leave
    // header and fill bit out of such a text, while the eight-bit case keeps the header in front
    // of the data.
    const json udh = "050003CC0201";
    const GammuMessage cases[] = {
        {"deliver_international_with_smsc",
         {{"layout", "Deliver"}, {"number", "+4917123"}, {"smsc", "+491"}, {"text", "Hello"}},
         "+4917123",
         "+491",
         "Hello",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_national_without_smsc_number",
         {{"layout", "Deliver"}, {"number", "0123456789"}, {"text", "national"}},
         "0123456789",
         "",
         "national",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_year_1999",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"text", "party"},
          {"datetime", "1999-12-31T23:59:59"}},
         "+1",
         "",
         "party",
         0,
         "1999-12-31 23:59:59"},
        {"deliver_eight_bit",
         {{"layout", "Deliver"}, {"number", "+1"}, {"coding", "8bit"}, {"hex", "0102FF"}},
         "+1",
         "",
         "0102FF",
         1,
         "2021-06-30 12:34:56"},
        {"deliver_flash",
         {{"layout", "Deliver"}, {"number", "+4930"}, {"text", "flash"}, {"class", 0}},
         "+4930",
         "",
         "flash",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_moved_characters",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "@$ÄÖÜäöüß¡¿Åå"}},
         "+1",
         "",
         "@$\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF\u00A1\u00BF\u00C5\u00E5",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_160_characters",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", kPangram160}},
         "+1",
         "",
         kPangram160,
         0,
         "2021-06-30 12:34:56"},
        {"deliver_ucs2",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"coding", "Unicode_No_Compression"},
          {"text", "Hä€中"}},
         "+1",
         "",
         "H\u00E4\u20AC\u4E2D",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_concatenated_seven_bit",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "Hi there"}, {"udh", udh}},
         "+1",
         "",
         "Hi there",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_concatenated_ucs2",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"coding", "Unicode_No_Compression"},
          {"text", "Grüße"},
          {"udh", udh}},
         "+1",
         "",
         "Gr\u00FC\u00DF"
         "e",
         0,
         "2021-06-30 12:34:56"},
        // Alphanumeric originators. gammu writes a name given as the number in ASCII septets,
        // which for letters, digits and the blank are the GSM codes as well.
        {"deliver_alphanumeric_sender",
         {{"layout", "Deliver"}, {"number", "diafaan"}, {"text", "Hi"}},
         "diafaan",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_alphanumeric_eleven_characters",
         {{"layout", "Deliver"}, {"number", "Mobile Bank"}, {"text", "Hi"}},
         "Mobile Bank",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_alphanumeric_whole_octets",
         {{"layout", "Deliver"}, {"number", "Bank"}, {"text", "Hi"}},
         "Bank",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        // Names packed by gammu's GSM 7-bit encoder, extension characters through the escape.
        {"deliver_sender_with_brackets",
         {{"layout", "Deliver"}, {"sender", "[x]"}, {"smsc", "+491"}, {"text", "Hi"}},
         "[x]",
         "+491",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_sender_with_euro",
         {{"layout", "Deliver"}, {"sender", "€uro"}, {"text", "Hi"}},
         "\u20ACuro",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_sender_with_braces_and_bar",
         {{"layout", "Deliver"}, {"sender", "{a|b}"}, {"text", "Hi"}},
         "{a|b}",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_sender_with_tilde_backslash_caret",
         {{"layout", "Deliver"}, {"sender", "~\\^"}, {"text", "Hi"}},
         "~\\^",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_sender_with_moved_characters",
         {{"layout", "Deliver"}, {"sender", "Ä@$"}, {"text", "Hi"}},
         "\u00C4@$",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        // gammu's 7-bit encoder writes the extension table through the escape.
        {"deliver_extension_characters",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "x€[y]{}|~^\\\f"}},
         "+1",
         "",
         "x\u20AC[y]{}|~^\\\f",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_greek_capitals",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "ΔΦΓΛΩΠΨΣΘΞ"}},
         "+1",
         "",
         "\u0394\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E",
         0,
         "2021-06-30 12:34:56"},
        // Differs on purpose: gammu writes the standard's currency sign (0x24) and section sign
        // (0x5F), which we read as the dollar sign and the underscore that the component always
        // sent under those codes.
        {"deliver_currency_and_section_signs_read_as_dollar_and_underscore",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "¤§_$"}},
         "+1",
         "",
         "$__$",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_ucs2_cyrillic",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"coding", "Unicode_No_Compression"},
          {"text", "Привет, мир"}},
         "+1",
         "",
         "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_ucs2_emoji",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"coding", "Unicode_No_Compression"},
          {"text", "a😀👍"}},
         "+1",
         "",
         "a\U0001F600\U0001F44D",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_ucs2_70_units",
         {{"layout", "Deliver"},
          {"number", "+1"},
          {"coding", "Unicode_No_Compression"},
          {"text", kUcs2Emoji70}},
         "+1",
         "",
         kUcs2Emoji70,
         0,
         "2021-06-30 12:34:56"},
        {"deliver_ucs2_from_alphanumeric_sender",
         {{"layout", "Deliver"},
          {"sender", "Bank"},
          {"coding", "Unicode_No_Compression"},
          {"text", "€ 5"}},
         "Bank",
         "",
         "\u20AC 5",
         0,
         "2021-06-30 12:34:56"},
        // gammu knows no national language tables: it packs the codes behind the header with
        // its fill bits, and the text we expect is what the Turkish locking shift table gives
        // them (gammu reads 0x04 as è, the table as the euro sign).
        {"deliver_turkish_locking_shift_header",
         {{"layout", "Deliver"}, {"number", "+1"}, {"text", "Iè"}, {"udh", "03250101"}},
         "+1",
         "",
         "I\u20AC",
         0,
         "2021-06-30 12:34:56"},
        {"deliver_sender_with_greek_capitals",
         {{"layout", "Deliver"}, {"sender", "ΔΣ Info"}, {"text", "Hi"}},
         "\u0394\u03A3 Info",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        // Differs on purpose, as the currency sign in the text above.
        {"deliver_sender_with_currency_sign_reads_dollar",
         {{"layout", "Deliver"}, {"sender", "¤1"}, {"text", "Hi"}},
         "$1",
         "",
         "Hi",
         0,
         "2021-06-30 12:34:56"},
        {"submit_seven_bit",
         {{"layout", "Submit"}, {"number", "+123"}, {"smsc", "+491"}, {"text", "Hi"}},
         "+123",
         "+491",
         "Hi",
         0,
         ""},
        {"submit_eight_bit_keeps_its_header",
         {{"layout", "Submit"},
          {"number", "123"},
          {"coding", "8bit"},
          {"hex", "AABB"},
          {"udh", udh}},
         "123",
         "",
         "050003CC0201AABB",
         1,
         ""},
    };
    json requests = json::array();
    for (const GammuMessage& c : cases) {
        // Added in the order of the cases, since the answers carry no name and are matched by
        // index.
        requests.push_back(c.message);
    }
    const json answers = AskGammu({{"encode", requests}});
    ASSERT_TRUE(answers.is_array()) << "python-gammu did not answer";
    // Must hold before the loop, which takes one answer for each case.
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const GammuMessage& c = cases[i];
        // The same message in two forms: pdu begins with the service centre field, tpdu does not.
        const std::string pdu = answers[i]["pdu"];
        const std::string tpdu = answers[i]["tpdu"];
        SCOPED_TRACE(std::string(c.name) + " " + pdu);
        // A case that names no service centre still has the field in pdu, with no number in it.
        // Decode must step over it there and must not look for it in the bare TPDU.
        for (const bool hasSmsc : {true, false}) {
            // Made anew for each pass, so the second cannot succeed on fields the first has left
            // behind.
            CPduCodec codec;
            // 1 means decoded. The check is fatal because the fields say nothing about the message
            // after a failure; the codec's own reason is printed instead.
            ASSERT_EQ(codec.Decode(hasSmsc ? pdu : tpdu, hasSmsc), 1)
                << DescribeDecodeFailure(codec.failure);
            EXPECT_EQ(codec.address, c.address);
            EXPECT_EQ(codec.serviceCentre, hasSmsc ? c.smsc : "");
            EXPECT_EQ(codec.text, c.text);
            EXPECT_EQ(codec.eightBit, c.eightBit);
            // For a Submit the expected string is empty, so a time stamp that was never set has to
            // format as nothing, not as some zero date.
            EXPECT_EQ(codec.timeStamp.Format("%Y-%m-%d %H:%M:%S"), c.timeStamp);
            EXPECT_EQ(codec.timeZone, 0);  // gammu writes every time zone as 0
            // The same value is expected in both passes, so with the field present the codec has
            // to cut it off. The comparison is of strings, so the case of the hexadecimal digits
            // must agree with gammu's too.
            EXPECT_EQ(codec.rawTpdu, tpdu);
        }
    }
}

// The revovu command between a person's UTF-8 and the PDUs gammu reads and writes.
class PduCommand : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from this function, so without the command no directory is made and the
    // test body does not run. TearDown still runs.
    void SetUp() override {
#ifndef REVOVU_CLI
        GTEST_SKIP() << "the revovu command is not part of this build";
#else
        cli_ = REVOVU_CLI;
#endif
        // mkdtemp replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/revovu-pdu-cli-XXXXXX";
        dir_ = mkdtemp(pattern);
        // Points the registry into this test's own directory, so nothing is shared with another
        // test or the user's settings. The variable outlives the test, and the final 1 lets the
        // next SetUp overwrite it.
        setenv("REVOVU_REGISTRY", (dir_ + "/registry.db").c_str(), 1);
    }
    void TearDown() override {
        // Still empty when SetUp skipped, and then there is nothing to remove.
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Only the program's path is quoted here. The arguments reach the shell as written, so a
    // caller must quote blanks and special characters itself. Output that is not JSON gives a
    // discarded value instead of an exception, which lets callers that expect a failure look at
    // the status alone.
    json Run(const std::string& arguments, int& status) {
        const std::string output =
            test::RunCommand(test::ShellQuote(cli_) + " " + arguments, status);
        return json::parse(output, nullptr, false);
    }

    std::string cli_;
    std::string dir_;
};

TEST_F(PduCommand, EncodedUtf8TextReadsBackInGammu) {
    int status = -1;
    const json encoded =
        Run("pdu encode --to +4917 --text 'Grüße aus Köln' --smsc +491 --json", status);
    // Must come before the fields are read: after a failed run encoded may be no object, and
    // indexing it would throw.
    ASSERT_EQ(status, 0);
    const std::string pdu = encoded["pdu"];
    // The inner braces make an object and the pair around them a list of one, which is why the
    // answer is read at index 0.
    const json read = AskGammu({{"decode", {{{"pdu", pdu}, {"smsc", true}}}}});
    ASSERT_TRUE(read.is_array()) << "python-gammu did not answer";
    EXPECT_EQ(read[0]["text"], "Grüße aus Köln");
    EXPECT_EQ(read[0]["number"], "+4917");
    EXPECT_EQ(read[0]["smsc"], "+491");
    // Two digits make an octet, so the 8 digits of the field are four octets that the reported
    // length must not include.
    EXPECT_EQ(encoded["length"], (pdu.size() - 8) / 2);  // without the SMSC field 039194F1
}

// Covers the way from a PDU made by gammu to the command's JSON, then the exit statuses for bad
// input. The umlaut and the euro sign check that UCS2 comes out as UTF-8.
TEST_F(PduCommand, DecodesGammusUcs2PduIntoUtf8) {
    const json made = AskGammu({{"encode",
                                 {{{"layout", "Deliver"},
                                   {"number", "+4917"},
                                   {"smsc", "+491"},
                                   {"coding", "Unicode_No_Compression"},
                                   {"text", "Hä€"}}}}});
    ASSERT_TRUE(made.is_array()) << "python-gammu did not answer";
    int status = -1;
    // The PDU is plain hexadecimal, so it needs no quoting for the shell.
    const json decoded = Run("pdu decode --json " + std::string(made[0]["pdu"]), status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(decoded["valid"], true);
    EXPECT_EQ(decoded["type"], "deliver");
    EXPECT_EQ(decoded["address"], "+4917");
    EXPECT_EQ(decoded["smsc"], "+491");
    EXPECT_EQ(decoded["text"], "Hä€");
    // No "datetime" was given, so this is the same default time as in the codec test. The zone of
    // 0 quarter hours appears as +00:00.
    EXPECT_EQ(decoded["timestamp"], "2021-06-30T12:34:56+00:00");
    EXPECT_EQ(decoded["timezone_quarters"], 0);
    EXPECT_EQ(decoded["eight_bit"], false);

    // One octet is too short for a message, so decoding fails with status 1. The unknown option
    // below gives 2, which lets a script tell a bad PDU from a wrong call. The returned JSON is
    // ignored in both runs.
    Run("pdu decode --no-smsc 0C", status);
    EXPECT_EQ(status, 1);
    Run("pdu decode --bogus", status);
    EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace revovu
