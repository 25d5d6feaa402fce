// Sending against the answers devices give to AT+CMGS: the reference, a "+CMS ERROR:" line
// (also one that arrives in pieces), OK alone, no prompt at all; and what goes in front of the
// PDU and into the text.
#include "scripted_device.h"

namespace revovu::test {
namespace {

// Scripts the phone's side of a send and checks the bytes SendMessage writes and the result,
// reference and error code it gives back. The host writes AT+CMGS, waits for the prompt, then
// sends the message closed by Ctrl-Z; without a prompt it cancels with Escape. SetMessageFormat
// comes before each send and decides its shape: PDU mode announces an octet count and sends hex,
// text mode quotes the number and sends the text. The service centre travels inside the PDU or
// separately with AT+CSCA.
const std::string kOk = "\r\nOK\r\n";
const std::string kPrompt = "\r\n> ";
const std::string kCtrlZ = "\x1a";
// "Hi" to +123: a 12-octet SMS-SUBMIT TPDU.
const std::string kTpdu = "1100039121F30000A702C834";

struct SendCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in its table.
    const char* name;
    std::string answer;  // to the message
    int result;
    int32_t reference;
    int32_t errorCode;
};

// Failures name the case, not its bytes.
void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

// Success needs the closing OK: a reference without it gives 0 yet keeps the 7. A reference counts
// only once its line has ended, so the cut-off one gives -1. Reference 0 marks an answer that
// brought neither a reference nor an error code, be it OK or ERROR.
const SendCase kSendCases[] = {
    {"reference_then_ok", "\r\n+CMGS: 12\r\n" + kOk, 1, 12, -1},
    {"reference_without_blank", "\r\n+CMGS:12\r\n" + kOk, 1, 12, -1},
    {"cms_error_500", "\r\n+CMS ERROR: 500\r\n", 0, -1, 500},
    {"cms_error_after_echo_of_text", "Hi\r\n+CMS ERROR: 38\r\n", 0, -1, 38},
    {"ok_without_reference", kOk, 1, 0, -1},
    {"reference_without_ok", "\r\n+CMGS: 7\r\n", 0, 7, -1},
    {"reference_line_never_ends", "\r\n+CMGS: 7", 0, -1, -1},
    {"plain_error", "\r\nERROR\r\n", 0, 0, -1},
};

class SendAnswer : public ScriptedDeviceTest,
                   public ::testing::WithParamInterface<std::tuple<SendCase, Pace>> {};

TEST_P(SendAnswer, GivesResultAndOutValues) {
    const auto& [c, pace] = GetParam();
    int32_t reference = -99;
    int32_t errorCode = -99;
    // Neither 0 nor 1, so a failed ASSERT in the lambda, which leaves only the lambda, cannot pass
    // for a result. The -99 above likewise shows an out-value that was never written.
    int result = -1;
    // The 12 counts the octets of kTpdu, 24 hex digits, without the 00 in front, which stands for
    // an empty service centre.
    Dialogue({{"AT+CMGF=0\r", kOk}, {"AT+CMGS=12\r", kPrompt}, {"00" + kTpdu + kCtrlZ, c.answer}},
             pace, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 result = device_.SendMessage("+123", "Hi", &reference, &errorCode);
             });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(reference, c.reference);
    EXPECT_EQ(errorCode, c.errorCode);
}

INSTANTIATE_TEST_SUITE_P(Answers, SendAnswer, InBothPaces(kSendCases), PacedCaseName());

using Send = ScriptedDeviceTest;

// A device with its echo on repeats the command and then the message, showing a prompt after
// every line of a text; what it answers comes after that, and nothing in the message counts.
struct EchoedCase {
    const char* name;
    std::string text;  // sent in text mode
    // Each carriage return of the text comes back as a line end plus prompt, and the text's own
    // line feed follows: the CR LF after "Fine" turns into CR LF, "> ", LF.
    std::string echo;  // of the text, as the device repeats it
    std::string answer;
    int result;
    int32_t reference;
    int32_t errorCode;
};

void PrintTo(const EchoedCase& c, std::ostream* os) {
    *os << c.name;
}

// The texts contain lines that look like answers. The 99 in the second must not become the
// reference, nor the 1 in the third the error code. In the last, an OK inside the text does not
// count as success when nothing follows the echo.
const EchoedCase kEchoedCases[] = {
    {"ok_line_in_a_refused_text", "Fine\r\nOK\r\nthanks", "Fine\r\n> \nOK\r\n> \nthanks",
     "\r\n+CMS ERROR: 500\r\n", 0, -1, 500},
    {"reference_and_ok_in_a_refused_text", "x\r\n+CMGS: 99\r\n\r\nOK",
     "x\r\n> \n+CMGS: 99\r\n> \n\r\n> \nOK", "\r\n+CMS ERROR: 38\r\n", 0, -1, 38},
    {"error_line_in_a_sent_text", "x\r\n+CMS ERROR: 1", "x\r\n> \n+CMS ERROR: 1",
     "\r\n+CMGS: 4\r\n" + kOk, 1, 4, -1},
    {"plain_text", "Hi", "Hi", "\r\n+CMGS: 5\r\n" + kOk, 1, 5, -1},
    {"no_answer_after_an_ok_line", "Fine\r\nOK\r\n", "Fine\r\n> \nOK\r\n> \n", "", 0, 0, -1},
};

class EchoedSend : public ScriptedDeviceTest,
                   public ::testing::WithParamInterface<std::tuple<EchoedCase, Pace>> {};

TEST_P(EchoedSend, AnswerComesAfterTheEchoOfTheText) {
    const auto& [c, pace] = GetParam();
    int32_t reference = -99;
    int32_t errorCode = -99;
    int result = -1;
    const std::string command = "AT+CMGS=\"+123\"\r";
    Dialogue(
        {{"AT+CMGF=1\r", kOk}, {command, command + kPrompt}, {c.text + kCtrlZ, c.echo + c.answer}},
        pace, [&] {
            ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
            result = device_.SendMessage("+123", c.text, &reference, &errorCode);
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(reference, c.reference);
    EXPECT_EQ(errorCode, c.errorCode);
}

INSTANTIATE_TEST_SUITE_P(Answers, EchoedSend, InBothPaces(kEchoedCases), PacedCaseName());

// The echoed command carries a 12 too; the reference has to come from the +CMGS: line after the
// echo, which gives 9.
TEST_F(Send, EchoedPduIsPassedOver) {
    int32_t reference = -99;
    Dialogue({{"AT+CMGF=0\r", kOk},
              {"AT+CMGS=12\r", "AT+CMGS=12\r" + kPrompt},
              {"00" + kTpdu + kCtrlZ, "00" + kTpdu + "\r\n+CMGS: 9\r\n" + kOk}},
             Pace::ByteByByte, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "Hi", &reference), 1);
             });
    EXPECT_EQ(reference, 9);
}

// An error answer to the command ends the wait for the prompt at once, and is the send's
// error.
TEST_F(Send, RefusedCommandIsCancelledAtOnce) {
    // With the timeout raised this far, a return inside the ten seconds checked below can only
    // come from the error answer ending the wait.
    registry_.SetTiming("Prompt Timeout", 20000);
    int32_t errorCode = -99;
    // The last step has no answer but still checks the Escape: Dialogue fails if it does not come.
    Dialogue({{"AT+CMGF=0\r", kOk}, {"AT+CMGS=12\r", "\r\n+CMS ERROR: 304\r\n"}, {"\x1b", ""}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 auto start = std::chrono::steady_clock::now();
                 EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, &errorCode), 0);
                 EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
             });
    EXPECT_EQ(errorCode, 304);
}

TEST_F(Send, WithoutPromptCancelsWithEscapeAndSendsNoMessage) {
    int32_t reference = -99;
    int32_t errorCode = -99;
    // The empty answer to AT+CMGS means silence, so here the wait runs into its timeout, and with
    // no error code from the device both out-values are -1.
    Dialogue({{"AT+CMGF=0\r", kOk}, {"AT+CMGS=12\r", ""}, {"\x1b", ""}}, Pace::Whole, [&] {
        ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
        EXPECT_EQ(device_.SendMessage("+123", "Hi", &reference, &errorCode), 0);
    });
    EXPECT_EQ(reference, -1);
    EXPECT_EQ(errorCode, -1);
    EXPECT_EQ(script_.Drain().find(kTpdu), std::string::npos);
}

TEST_F(Send, ServiceCentreOfTheMessageGoesInFrontOfThePdu) {
    // For +49123 the centre is 04, the octets that follow, 91 for an international number, then
    // the digits swapped in pairs with F filling the odd one: 49, 12, 3 become 94, 21, F3. The
    // announced length stays 12, as these octets are not counted.
    Dialogue({{"AT+CMGF=0\r", kOk},
              {"AT+CMGS=12\r", kPrompt},
              {"04919421F3" + kTpdu + kCtrlZ, "\r\n+CMGS: 1\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = "+49123"}),
                           1);
             });
    EXPECT_EQ(device_.GetDeviceSMSC(), "+49123");
}

TEST_F(Send, DefaultServiceCentreWhenTheMessageNamesNone) {
    device_.StoreDefaultSMSC("+491");
    Dialogue({{"AT+CMGF=0\r", kOk},
              {"AT+CMGS=12\r", kPrompt},
              {"039194F1" + kTpdu + kCtrlZ, "\r\n+CMGS: 1\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "Hi"), 1);
             });
}

TEST_F(Send, WithoutSmscInPduTheCentreIsSetWithCsca) {
    // The model answer RS-100 matches the RS- listed here, which turns SmscInPdu() to 0. The PDU
    // then goes out without even the 00 for an empty centre, and AT+CSCA has to come before
    // AT+CMGS so that the centre is in force for this message.
    device_.pduNoSmscList = "RS-|";
    Dialogue({{"AT\r", kOk},
              {"AT+CGMM\r", "\r\nRS-100\r\n" + kOk},
              {"AT+CMGF=0\r", kOk},
              {"AT+CSCA=\"+49123\"\r", kOk},
              {"AT+CMGS=12\r", kPrompt},
              {kTpdu + kCtrlZ, "\r\n+CMGS: 1\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.ApplyModelQuirks(), 1);
                 EXPECT_EQ(device_.SmscInPdu(), 0);
                 ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = "+49123"}),
                           1);
             });
    EXPECT_EQ(device_.GetDeviceSMSC(), "+49123");
}

// Text mode has no PDU to carry a centre: whatever the flag for PDUs says, the message's or the
// port's default centre goes to the device with AT+CSCA, and only a centre the device took is
// recorded as the one it holds.
struct CentreCase {
    const char* name;
    std::string defaultCentre;
    std::string messageCentre;
    std::string cscaAnswer;
    std::string deviceCentre;  // afterwards
};

void PrintTo(const CentreCase& c, std::ostream* os) {
    *os << c.name;
}

// A refused centre does not stop the message: the send still returns 1, and the recorded centre
// stays empty.
const CentreCase kTextModeCentres[] = {
    {"message_centre", "", "+49123", kOk, "+49123"},
    {"default_centre", "+491", "", kOk, "+491"},
    {"refused_centre", "", "+49123", "\r\nERROR\r\n", ""},
};

class TextModeCentre : public ScriptedDeviceTest,
                       public ::testing::WithParamInterface<CentreCase> {};

TEST_P(TextModeCentre, GoesThroughCsca) {
    const CentreCase& c = GetParam();
    device_.StoreDefaultSMSC(c.defaultCentre);
    const std::string centre = c.messageCentre.empty() ? c.defaultCentre : c.messageCentre;
    Dialogue({{"AT+CMGF=1\r", kOk},
              {"AT+CSCA=\"" + centre + "\"\r", c.cscaAnswer},
              {"AT+CMGS=\"+123\"\r", kPrompt},
              {"Hi" + kCtrlZ, "\r\n+CMGS: 5\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 ASSERT_EQ(device_.SmscInPdu(), 1);
                 EXPECT_EQ(
                     device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = c.messageCentre}),
                     1);
             });
    EXPECT_EQ(device_.GetDeviceSMSC(), c.deviceCentre);
}

INSTANTIATE_TEST_SUITE_P(Centres, TextModeCentre, ::testing::ValuesIn(kTextModeCentres),
                         [](const auto& info) { return std::string(info.param.name); });

// A centre that PDUs only named is not one the device holds: text mode sets it all the same.
TEST_F(Send, CentreNamedInPdusIsSetWithCscaInTextMode) {
    // Both sends name +49123. If its use in the first PDU counted as setting it, the AT+CSCA step
    // would be skipped and Dialogue would report it missing.
    Dialogue(
        {{"AT+CMGF=0\r", kOk},
         {"AT+CMGS=12\r", kPrompt},
         {"04919421F3" + kTpdu + kCtrlZ, "\r\n+CMGS: 1\r\n" + kOk},
         {"AT+CMGF=1\r", kOk},
         {"AT+CSCA=\"+49123\"\r", kOk},
         {"AT+CMGS=\"+123\"\r", kPrompt},
         {"Hi" + kCtrlZ, "\r\n+CMGS: 2\r\n" + kOk}},
        Pace::Whole, [&] {
            ASSERT_EQ(device_.SetMessageFormat(kFormatPdu), 1);
            EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = "+49123"}), 1);
            ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
            EXPECT_EQ(device_.SendMessage("+123", "Hi", nullptr, nullptr, {.smsc = "+49123"}), 1);
        });
}

TEST_F(Send, TextModeQuotesTheNumberAndSendsTheText) {
    int32_t reference = -99;
    Dialogue({{"AT+CMGF=1\r", kOk},
              {"AT+CMGS=\"+123\"\r", kPrompt},
              {"Hello\r\nthere" + kCtrlZ, "\r\n+CMGS: 44\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "Hello\r\nthere", &reference), 1);
             });
    EXPECT_EQ(reference, 44);
}

TEST_F(Send, TextModeWithHexCharacterSetSendsGsmCodes) {
    // Each character goes out as the two hex digits of its GSM code: A is 41 and @ is 00, where
    // ASCII would give 40.
    Dialogue({{"AT+CMGF=1\r", kOk},
              {"AT+CSCS=\"HEX\"\r", kOk},
              {"AT+CMGS=\"+123\"\r", kPrompt},
              {"4100" + kCtrlZ, "\r\n+CMGS: 2\r\n" + kOk}},
             Pace::Whole, [&] {
                 ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
                 ASSERT_EQ(device_.SetCharacterSet("HEX"), 1);
                 EXPECT_EQ(device_.SendMessage("+123", "A@"), 1);
             });
}

// Nothing of a refused message reaches the device: the script expects no command at all.
TEST_F(Send, RefusedInputSendsNothing) {
    struct Case {
        const char* name;
        int32_t format;
        std::string number;
        std::string text;
        std::string smsc;
    };
    // A quote would close the quoted number early, a carriage return would end the command, and
    // Ctrl-Z would end the message and leave the rest to be read as a command. The 161 characters
    // are one more than a single message of 7-bit text holds. The literal is split after \x1a
    // because the A of AT would otherwise be read as a further hex digit.
    const Case cases[] = {
        {"pdu_number_with_quote", kFormatPdu, "+123\"", "Hi", ""},
        {"pdu_number_with_command", kFormatPdu, "+123\r\nAT+CMGD=1", "Hi", ""},
        {"text_number_with_quote", kFormatText, "+123\",\"x", "Hi", ""},
        {"text_number_semi_octet_letters", kFormatText, "12ab", "Hi", ""},
        {"text_number_with_ctrl_z", kFormatText, "+123\x1a", "Hi", ""},
        {"text_with_ctrl_z", kFormatText, "+123",
         "Hi\x1a"
         "AT+CMGD=1\r",
         ""},
        {"text_with_escape", kFormatText, "+123", "Hi\x1b", ""},
        {"smsc_with_quote", kFormatText, "+123", "Hi", "+49\"\r\nAT+CMGD=1\r"},
        {"pdu_smsc_with_cr", kFormatPdu, "+123", "Hi", "+49\r"},
        {"pdu_empty_number", kFormatPdu, "", "Hi", ""},
        {"pdu_text_too_long", kFormatPdu, "+123", std::string(161, 'x'), ""},
    };
    for (const Case& c : cases) {
        std::string command = c.format == kFormatPdu ? "AT+CMGF=0\r" : "AT+CMGF=1\r";
        Dialogue({{command, kOk}}, Pace::Whole, [&] {
            ASSERT_EQ(device_.SetMessageFormat(c.format), 1);
            int32_t reference = -99;
            EXPECT_EQ(device_.SendMessage(c.number, c.text, &reference, nullptr, {.smsc = c.smsc}),
                      0)
                << c.name;
            EXPECT_EQ(reference, -1) << c.name;
        });
        // Dialogue only checks that the format command came; bytes beyond it show up in this
        // drain, which reads until 100 ms pass in silence.
        EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "") << c.name;
    }
}

TEST_F(Send, FormatOtherThanPduOrTextSendsNothing) {
    Dialogue({{"AT+CMGF=2\r", kOk}}, Pace::Whole, [&] {
        // The device accepts format 2, so setting it succeeds; it is SendMessage that turns it
        // down before writing a command.
        ASSERT_EQ(device_.SetMessageFormat(2), 1);
        EXPECT_EQ(device_.SendMessage("+123", "Hi"), 0);
    });
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");
}

}  // namespace
}  // namespace revovu::test
