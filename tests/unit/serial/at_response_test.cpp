/*
 * Runs the scanner that decides whether a device's answer is finished, the search for the end of
 * an echoed message, and the two functions that strip PINs before logging, against tables of
 * literal responses. Each scan row pairs the whole text received so far with a rule and a verdict,
 * and is run twice, once in one piece and once as a buffer growing byte by byte, so that the state
 * a scanner keeps between calls is tested too. The echo and mask rows call plain functions without
 * such state. A new device quirk usually needs just a new row.
 */
#include "device/at_response.h"

#include <gtest/gtest.h>

namespace revovu {
namespace {

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores, as GoogleTest requires.
struct ScanCase {
    const char* name;
    std::string text;
    ResponseRule rule;
    ScanResult result;
};

constexpr ResponseRule kPlain{.expected = {}, .echo = {}, .textListing = false};
constexpr ResponseRule Expecting(std::string_view text) {
    return {.expected = text, .echo = {}, .textListing = false};
}
constexpr ResponseRule Echoing(std::string_view echo, std::string_view expected = {}) {
    return {.expected = expected, .echo = echo, .textListing = false};
}
constexpr ResponseRule kTextListing{.expected = {}, .echo = {}, .textListing = true};

constexpr ScanResult kComplete = ScanResult::Complete;
constexpr ScanResult kIncomplete = ScanResult::Incomplete;
constexpr ScanResult kIfQuiet = ScanResult::CompleteIfQuiet;

// The header brings its own line end, so whatever a case appends starts as the record's text line:
// kHeader + "OK\r\n" is a message reading OK, not a final result.
const std::string kHeader = "\r\n+CMGL: 1,\"REC READ\",\"+4930\",,\"24/05/01,12:30:00+08\"\r\n";

const std::string kReportHeader =
    "\r\n+CMGL: 2,\"REC UNREAD\",6,17,\"+4917012345\",145,\"24/05/01,12:30:00+08\","
    "\"24/05/01,12:30:05+08\",0\r\n";

// The plain rows fix what frames a final result: a line end before it and a CR after it.
// "AT\rOK\r" passes because the echo's own CR serves as the line end in front, while "OK\r\n" at
// the very start and "\r\nOK\n" do not. The rows are built from kHeader and kReportHeader during
// static initialisation, so those strings must stay defined above the table. Where a report is
// followed by a text record, substr(2) drops the second header's leading CR LF, which would
// otherwise add a blank line between the records.
const ScanCase kScanCases[] = {
    {"ok_with_line_ends", "\r\nOK\r\n", kPlain, kComplete},
    {"error_with_line_ends", "\r\nERROR\r\n", kPlain, kComplete},
    {"ok_after_echo", "AT\rOK\r", kPlain, kComplete},
    {"error_after_echo", "AT+CMGD=3\rERROR\r", kPlain, kComplete},
    {"ok_after_information", "AT+CSQ\r\r\n+CSQ: 21,99\r\n\r\nOK\r\n", kPlain, kComplete},
    {"ok_without_leading_line_end", "OK\r\n", kPlain, kIncomplete},
    {"ok_without_trailing_cr", "\r\nOK\n", kPlain, kIncomplete},
    {"ok_inside_a_line", "\r\nSTOCK\r\n\r\nOK then\r\n", kPlain, kIncomplete},
    {"lower_case_ok", "\r\nok\r\n", kPlain, kIncomplete},
    {"cms_error", "\r\n+CMS ERROR: 500\r\n", kPlain, kComplete},
    {"cme_error", "\r\n+CME ERROR: 16\r\n", kPlain, kComplete},
    {"cme_error_in_words", "AT+CPBS?\r\r\n+CME ERROR: SIM PIN required\r\n", kPlain, kComplete},
    {"cms_error_without_its_cr", "\r\n+CMS ERROR: 500", kPlain, kIncomplete},
    {"cms_error_inside_a_line", "\r\nsee +CMS ERROR: 500\r\n", kPlain, kIncomplete},
    {"prompt_without_expected_text", "\r\n> ", kPlain, kIncomplete},
    {"prompt_expected", "\r\n> ", Expecting(">"), kComplete},
    {"expected_send_result", "\r\n+CMGS: 17\r\n", Expecting("+CMGS:"), kComplete},
    {"expected_text_absent", "\r\n+CMGS", Expecting("+CMGS:"), kIncomplete},
    {"nothing", "", kPlain, kIncomplete},
    {"bytes_of_any_value", std::string("\xff\x01\x80\r\x7f\nOK", 8), kPlain, kIncomplete},

    // The text of a message, as the device repeats it after the prompt.
    {"ok_line_in_the_echo", "Fine\r\n> \nOK\r\n> \nthanks", Echoing("Fine\r\nOK\r\nthanks"),
     kIncomplete},
    {"answer_after_the_echo", "Fine\r\n> \nOK\r\n> \nthanks\r\n+CMS ERROR: 500\r\n",
     Echoing("Fine\r\nOK\r\nthanks"), kComplete},
    {"expected_text_in_the_echo", "a\r\n> \r\n> \n+CMS ERROR: 1",
     Echoing("a\r\r\n+CMS ERROR: 1", "\r\n+CMS ERROR:"), kIncomplete},
    {"expected_text_after_the_echo", "a\r\n> \r\n> \n+CMS ERROR: 1\r\n+CMS ERROR: 38",
     Echoing("a\r\r\n+CMS ERROR: 1", "\r\n+CMS ERROR:"), kComplete},
    {"echo_not_all_there_yet", "\r\nOK\r", Echoing("\r\nOK\r\nmore"), kIncomplete},
    {"echo_left_early", "Fi\r\nERROR\r\n", Echoing("Fine"), kComplete},
    {"no_echo_at_all", "\r\n+CMGS: 4\r\n\r\nOK\r\n", Echoing("Hi"), kComplete},

    // A text-mode listing: the line after a header is text; a final result after a record
    // could be text as well until the line stays quiet.
    {"listing_empty", "\r\nOK\r\n", kTextListing, kComplete},
    {"listing_refused", "\r\n+CMS ERROR: 321\r\n", kTextListing, kComplete},
    {"listing_text_is_ok", kHeader + "OK\r\n", kTextListing, kIncomplete},
    {"listing_text_is_error", kHeader + "+CME ERROR: 3\r\n", kTextListing, kIncomplete},
    {"listing_empty_text_then_ok", kHeader + "\r\n\r\nOK\r\n", kTextListing, kIfQuiet},
    {"listing_ok_after_the_text", kHeader + "Hi\r\n\r\nOK\r\n", kTextListing, kIfQuiet},
    {"listing_ok_then_more_text", kHeader + "Hi\r\nOK\r\nthere\r\n", kTextListing, kIncomplete},
    {"listing_ok_then_a_line_arriving", kHeader + "Hi\r\nOK\r\nth", kTextListing, kIncomplete},
    {"listing_text_ok_then_final", kHeader + "OK\r\n\r\nOK\r\n", kTextListing, kIfQuiet},
    {"listing_header_arriving", "\r\n+CMGL: 1,\"REC", kTextListing, kIncomplete},
    // A status report's record has no text line: the final result after it is no text.
    {"listing_status_report_then_ok", kReportHeader + "OK\r\n", kTextListing, kIfQuiet},
    {"listing_status_report_then_text_record", kReportHeader + kHeader.substr(2) + "OK\r\n",
     kTextListing, kIncomplete},
};

// Failures name the case, not its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

class ResponseScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ResponseScannerTest, WholeResponse) {
    ResponseScanner scanner(GetParam().rule);
    EXPECT_EQ(scanner.Scan(GetParam().text), GetParam().result);
}

// A device cuts its answer anywhere: every pattern must still be found when it is split
// between two pieces, and never before its last byte has come.
TEST_P(ResponseScannerTest, GrowingOneByteAtATime) {
    // Scan gets the whole buffer so far, not just the new byte. Only Complete ends the loop;
    // CompleteIfQuiet may be withdrawn when more arrives, as in listing_ok_then_more_text, so
    // those rows must reach the full length without a Complete.
    const std::string& text = GetParam().text;
    ResponseScanner scanner(GetParam().rule);
    size_t completeAt = std::string::npos;
    for (size_t length = 0; length <= text.size() && completeAt == std::string::npos; ++length) {
        if (scanner.Scan(std::string_view(text).substr(0, length)) == kComplete) {
            completeAt = length;
        }
    }
    EXPECT_EQ(completeAt != std::string::npos, GetParam().result == kComplete);
    EXPECT_EQ(scanner.Scan(text), GetParam().result);
    if (GetParam().result == kComplete) {
        // A scanner without history gets one byte less than the growing one needed. If it already
        // said Complete, the growing one had passed over the pattern and found it late. For
        // "AT\rOK\r" completing at 6 bytes, the fresh scanner sees "AT\rOK".
        ResponseScanner fresh(GetParam().rule);
        EXPECT_NE(fresh.Scan(std::string_view(text).substr(0, completeAt - 1)), kComplete);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseScannerTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The second buffer has 6 bytes after one of 27, so a search position remembered from the first
// lies beyond its end. The scanner has to notice the shrinking and search from the start, or the
// OK would be missed.
TEST(ResponseScanner, StartsOverWhenTheBufferWasEmptied) {
    ResponseScanner scanner(kPlain);
    EXPECT_EQ(scanner.Scan("\r\n+CMGL: 1,0,,23\r\n0791...\r\n"), kIncomplete);
    EXPECT_EQ(scanner.Scan("\r\nOK\r\n"), kComplete);
}

// The end is an offset into the response, just past the part that repeats the echo. It is npos
// while all that has come could still be the start of the echo, and 0 when the response doesn't
// begin with it.
struct EchoCase {
    const char* name;
    std::string response;
    std::string echo;
    size_t end;
};

// Each CR of the text comes back as "\r\n> ". In prompts_between_lines the text "a\r\nb" is 4
// characters, but the device sends "a", "\r\n> ", "\n" and "b", which makes 1 + 4 + 1 + 1 = 7. In
// the next row the blank after the LF belongs to the text, not to the prompt, hence 8.
const EchoCase kEchoCases[] = {
    {"plain_text", "Hi\r\n+CMGS: 1", "Hi", 2},
    {"prompts_between_lines", "a\r\n> \nb\r\n+CMGS: 1", "a\r\nb", 7},
    {"blank_before_the_text_line", "a\r\n> \n b", "a\r\n b", 8},
    {"still_coming", "a\r\n> ", "a\r\nb", std::string::npos},
    {"nothing_yet", "", "Hi", std::string::npos},
    {"no_echo", "\r\n+CMGS: 1\r\n", "Hi", 0},
    {"stops_repeating", "Hel\r\n+CMS ERROR: 500\r\n", "Hello", 3},
    {"nothing_to_repeat", "\r\nOK\r\n", "", 0},
};

TEST(EchoEnd, PassesTheRepeatedTextAndItsPrompts) {
    for (const EchoCase& c : kEchoCases) {
        EXPECT_EQ(EchoEnd(c.response, c.echo), c.end) << c.name;
    }
}

struct MaskCase {
    const char* name;
    std::string text;
    std::string command;   // CommandForLog
    std::string response;  // MaskSecrets
};

// Both results must lose everything after the "=", quoted or not and in either case of letters.
// MaskSecrets goes on after each line end, so it handles two echoes in one buffer and keeps the
// answer behind them; CommandForLog stops at the "=" when the command starts with AT+CPIN= or
// AT+CPWD=. The query and its answer contain no "=" and so pass unchanged.
const MaskCase kMaskCases[] = {
    {"quoted_pin", "AT+CPIN=\"1234\"\r", "AT+CPIN=", "AT+CPIN=\r"},
    {"unquoted_pin", "AT+CPIN=1234\r", "AT+CPIN=", "AT+CPIN=\r"},
    {"puk_and_new_pin", "AT+CPIN=\"12345678\", \"4321\"\r", "AT+CPIN=", "AT+CPIN=\r"},
    {"change_pin", "AT+CPWD=\"SC\", 1234, 4321\r", "AT+CPWD=", "AT+CPWD=\r"},
    {"lower_case", "at+cpin=1234\r", "at+cpin=", "at+cpin=\r"},
    {"pin_query_untouched", "AT+CPIN?\r", "AT+CPIN?\r", "AT+CPIN?\r"},
    {"ordinary_command", "AT+CMGS=23\r", "AT+CMGS=23\r", "AT+CMGS=23\r"},
    {"echo_and_answer", "AT+CPIN=\"1234\"\r\r\nOK\r\n", "AT+CPIN=", "AT+CPIN=\r\r\nOK\r\n"},
    {"pin_inside_a_command_line", "ATE0+CPIN=1234\r", "ATE0+CPIN=\r", "ATE0+CPIN=\r"},
    {"two_echoes", "AT+CPIN=1\rAT+CPWD=\"SC\",1,2\n", "AT+CPIN=", "AT+CPIN=\rAT+CPWD=\n"},
    {"no_line_end", "AT+CPIN=\"98", "AT+CPIN=", "AT+CPIN="},
    {"answer_of_the_query", "\r\n+CPIN: SIM PIN\r\n", "\r\n+CPIN: SIM PIN\r\n",
     "\r\n+CPIN: SIM PIN\r\n"},
    {"empty", "", "", ""},
};

class SecretMaskTest : public ::testing::TestWithParam<MaskCase> {};

// The same text goes through both functions, so a row shows where they differ, such as the CR that
// only MaskSecrets keeps for "AT+CPIN=1234\r".
TEST_P(SecretMaskTest, CommandAndResponse) {
    EXPECT_EQ(CommandForLog(GetParam().text), GetParam().command);
    EXPECT_EQ(MaskSecrets(GetParam().text), GetParam().response);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretMaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu
