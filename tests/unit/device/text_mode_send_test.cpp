// Sending in text mode through the device's character set: a text the set carries goes as the
// set writes it; one it cannot carry, or one that needs UCS2 on the air, goes in UCS2 digits
// for that message (with the UCS2 data coding of AT+CSMP where it needs it), the device's own
// settings put back afterwards; a device that refuses the switch fails the part.
#include "scripted_device.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kPrompt = "\r\n> ";
const std::string kCtrlZ = "\x1a";
const std::string kSent = "\r\n+CMGS: 7\r\n" + kOk;
const std::string kRefused = "\r\n+CME ERROR: 4\r\n";
const std::string kSend = "AT+CMGS=\"+123\"\r";
const std::string kPrivet = "\u041F\u0440\u0438\u0432\u0435\u0442";
const std::string kPrivetDigits = "041F04400438043204350442";

constexpr auto k7Bit = pdu::TextCoding::kExtended7Bit;
constexpr auto kUcs2 = pdu::TextCoding::kUcs2;

struct SendCase {
    const char* name;
    std::string set;  // given with AT+CSCS first; empty: the device's set is not known
    std::string text;
    pdu::TextCoding coding;
    std::vector<Step> steps;  // after the set
    int result;
    int32_t errorCode;
};

void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

const SendCase kSendCases[] = {
    {"gsm_codes_of_umlauts",
     "GSM",
     "\u00E4\u00F6\u00FC",
     k7Bit,
     {{kSend, kPrompt}, {"{|~" + kCtrlZ, kSent}},
     1,
     -1},
    // A service of the fixed table: the device codes the text, in 7-bit.
    {"default_alphabet_goes_as_the_set_writes_it",
     "GSM",
     "\u00E4\u00F6\u00FC",
     pdu::TextCoding::kDefault7Bit,
     {{kSend, kPrompt}, {"{|~" + kCtrlZ, kSent}},
     1,
     -1},
    // A part of a message in UCS2 goes in UCS2 although its own letters would not need it.
    {"ucs2_part_of_latin_letters",
     "GSM",
     "Hi",
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {"AT+CSMP?\r", "\r\n+CSMP: 17,167,0,0\r\n" + kOk},
      {"AT+CSMP=17,167,0,8\r", kOk},
      {kSend, kPrompt},
      {"00480069" + kCtrlZ, kSent},
      {"AT+CSMP=17,167,0,0\r", kOk},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    // An escape would cancel the message: the text goes as UTF-16, the air coding still 7-bit.
    {"gsm_extension_characters_in_ucs2",
     "GSM",
     "[x] \u20AC",
     k7Bit,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {kSend, kPrompt},
      {"005B0078005D002020AC" + kCtrlZ, kSent},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    // Xi is the code 1A, the Ctrl-Z that would end the message there.
    {"gsm_code_that_ends_the_message_in_ucs2",
     "GSM",
     "\u039E",
     k7Bit,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {kSend, kPrompt},
      {"039E" + kCtrlZ, kSent},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    {"cyrillic_in_ucs2_with_its_data_coding",
     "GSM",
     kPrivet,
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {"AT+CSMP?\r", "\r\n+CSMP: 17,167,0,0\r\n" + kOk},
      {"AT+CSMP=17,167,0,8\r", kOk},
      {kSend, kPrompt},
      {kPrivetDigits + kCtrlZ, kSent},
      {"AT+CSMP=17,167,0,0\r", kOk},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    {"device_parameters_kept",
     "GSM",
     kPrivet,
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {"AT+CSMP?\r", "\r\n+CSMP: 49,170,64,0\r\n" + kOk},
      {"AT+CSMP=49,170,64,8\r", kOk},
      {kSend, kPrompt},
      {kPrivetDigits + kCtrlZ, kSent},
      {"AT+CSMP=49,170,64,0\r", kOk},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    {"unreadable_parameters_are_the_defaults",
     "GSM",
     kPrivet,
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {"AT+CSMP?\r", "\r\nERROR\r\n"},
      {"AT+CSMP=17,167,0,8\r", kOk},
      {kSend, kPrompt},
      {kPrivetDigits + kCtrlZ, kSent},
      {"AT+CSMP=17,167,0,0\r", kOk},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    {"refused_set_fails_the_part",
     "GSM",
     kPrivet,
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kRefused}},
     0,
     303},
    {"refused_data_coding_fails_the_part",
     "GSM",
     kPrivet,
     kUcs2,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {"AT+CSMP?\r", "\r\n+CSMP: 17,167,0,0\r\n" + kOk},
      {"AT+CSMP=17,167,0,8\r", "\r\n+CMS ERROR: 305\r\n"},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     0,
     303},
    {"ira_cannot_carry_an_accent",
     "IRA",
     "caf\u00E9",
     k7Bit,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {kSend, kPrompt},
      {"00630061006600E9" + kCtrlZ, kSent},
      {"AT+CSCS=\"IRA\"\r", kOk}},
     1,
     -1},
    {"latin1_byte_of_an_accent",
     "8859-1",
     "caf\u00E9",
     k7Bit,
     {{kSend, kPrompt}, {"caf\xE9" + kCtrlZ, kSent}},
     1,
     -1},
    {"pc437_byte_of_an_umlaut",
     "PCCP437",
     "Gr\u00FC\u00DF",
     k7Bit,
     {{kSend, kPrompt}, {"Gr\x81\xE1" + kCtrlZ, kSent}},
     1,
     -1},
    {"ucs2_set_carries_7bit_text",
     "UCS2",
     "Hi",
     k7Bit,
     {{kSend, kPrompt}, {"00480069" + kCtrlZ, kSent}},
     1,
     -1},
    {"ucs2_set_gets_the_data_coding",
     "UCS2",
     kPrivet,
     kUcs2,
     {{"AT+CSMP?\r", "\r\n+CSMP: 17,167,0,0\r\n" + kOk},
      {"AT+CSMP=17,167,0,8\r", kOk},
      {kSend, kPrompt},
      {kPrivetDigits + kCtrlZ, kSent},
      {"AT+CSMP=17,167,0,0\r", kOk}},
     1,
     -1},
    {"set_not_known_here_is_put_back",
     "PCDN",
     "Hi",
     k7Bit,
     {{"AT+CSCS=\"UCS2\"\r", kOk},
      {kSend, kPrompt},
      {"00480069" + kCtrlZ, kSent},
      {"AT+CSCS=\"PCDN\"\r", kOk}},
     1,
     -1},
    // In GSM the at sign is the code 00: the device is asked for its set, which comes back.
    {"set_not_known_yet_is_asked",
     "",
     "x@y",
     k7Bit,
     {{"AT+CSCS?\r", "\r\n+CSCS: \"GSM\"\r\n" + kOk},
      {"AT+CSCS=\"UCS2\"\r", kOk},
      {kSend, kPrompt},
      {"007800400079" + kCtrlZ, kSent},
      {"AT+CSCS=\"GSM\"\r", kOk}},
     1,
     -1},
    {"device_without_a_set_fails_the_part",
     "",
     "x@y",
     k7Bit,
     {{"AT+CSCS?\r", "\r\nERROR\r\n"}},
     0,
     303},
};

class TextModeSend : public ScriptedDeviceTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(TextModeSend, GoesInTheSetThatCarriesIt) {
    const SendCase& c = GetParam();
    std::vector<Step> steps = {{"AT+CMGF=1\r", kOk}};
    if (!c.set.empty()) {
        steps.push_back({"AT+CSCS=\"" + c.set + "\"\r", kOk});
    }
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    int32_t reference = -9;
    int32_t errorCode = -9;
    int result = -1;
    Dialogue(steps, Pace::Whole, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
        if (!c.set.empty()) {
            ASSERT_EQ(device_.SetCharacterSet(c.set), 1);
        }
        result = device_.SendMessage("+123", c.text, &reference, &errorCode,
                                     SubmitForm{.coding = c.coding});
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(reference, c.result == 1 ? 7 : -1);
    EXPECT_EQ(errorCode, c.errorCode);
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "") << "nothing after the script";
    if (!c.set.empty()) {
        EXPECT_EQ(device_.DeviceCharacterSet(), c.set) << "the device's own set again";
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, TextModeSend, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu::test
