#include "device/at_response.h"

#include <gtest/gtest.h>

namespace revovu {
namespace {

struct ScanCase {
    const char* name;
    std::string text;
    std::string expected;
    bool complete;
};

const ScanCase kScanCases[] = {
    {"ok_with_line_ends", "\r\nOK\r\n", "", true},
    {"error_with_line_ends", "\r\nERROR\r\n", "", true},
    {"ok_after_echo", "AT\rOK\r", "", true},
    {"error_after_echo", "AT+CMGD=3\rERROR\r", "", true},
    {"ok_after_information", "AT+CSQ\r\r\n+CSQ: 21,99\r\n\r\nOK\r\n", "", true},
    {"ok_without_leading_line_end", "OK\r\n", "", false},
    {"ok_without_trailing_cr", "\r\nOK\n", "", false},
    {"lower_case_ok", "\r\nok\r\n", "", false},
    {"cms_error_is_not_final", "\r\n+CMS ERROR: 500\r\n", "", false},
    {"cme_error_is_not_final", "\r\n+CME ERROR: 16\r\n", "", false},
    {"prompt_without_expected_text", "\r\n> ", "", false},
    {"prompt_expected", "\r\n> ", ">", true},
    {"expected_send_result", "\r\n+CMGS: 17\r\n", "+CMGS:", true},
    {"expected_text_absent", "\r\n+CMGS", "+CMGS:", false},
    {"nothing", "", "", false},
    {"bytes_of_any_value", std::string("\xff\x01\x80\r\x7f\nOK", 8), "", false},
};

class ResponseScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ResponseScannerTest, WholeResponse) {
    ResponseScanner scanner(GetParam().expected);
    EXPECT_EQ(scanner.IsComplete(GetParam().text), GetParam().complete);
}

// A device cuts its answer anywhere: every pattern must still be found when it is split
// between two pieces, and never before its last byte has come.
TEST_P(ResponseScannerTest, GrowingOneByteAtATime) {
    const std::string& text = GetParam().text;
    ResponseScanner scanner(GetParam().expected);
    size_t completeAt = std::string::npos;
    for (size_t length = 0; length <= text.size() && completeAt == std::string::npos; ++length) {
        if (scanner.IsComplete(std::string_view(text).substr(0, length))) {
            completeAt = length;
        }
    }
    EXPECT_EQ(completeAt != std::string::npos, GetParam().complete);
    if (GetParam().complete) {
        ResponseScanner fresh(GetParam().expected);
        EXPECT_FALSE(fresh.IsComplete(std::string_view(text).substr(0, completeAt - 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseScannerTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResponseScanner, StartsOverWhenTheBufferWasEmptied) {
    ResponseScanner scanner("");
    EXPECT_FALSE(scanner.IsComplete("\r\n+CMGL: 1,0,,23\r\n0791...\r\n"));
    EXPECT_TRUE(scanner.IsComplete("\r\nOK\r\n"));
}

struct MaskCase {
    const char* name;
    std::string text;
    std::string command;   // CommandForLog
    std::string response;  // MaskSecrets
};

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

TEST_P(SecretMaskTest, CommandAndResponse) {
    EXPECT_EQ(CommandForLog(GetParam().text), GetParam().command);
    EXPECT_EQ(MaskSecrets(GetParam().text), GetParam().response);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretMaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu
