// General behaviour of the command interpreter: echo, result formats, identification, line
// noise, chained commands, and the answer shapes of real devices.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace revovu::test {
namespace {

// The exchanges of a row run in order against one sim, so settings carry over: "+CMEE: 1" in the
// chained row is the value its first exchange set. Rows do not affect each other, as each replay
// starts a sim of its own. A row's name becomes part of a test name, where gtest takes only
// letters, digits and underscores and refuses duplicates.
const std::vector<Dialogue>& GeneralDialogues() {
    // A setting counts from the point where the device handles it. In the reset row "ATE0V0\r" is
    // still echoed, since echo was on while it arrived, but its result is already the numeric
    // "0\r". ATZ then comes back without echo, yet with "OK" in words, as the reset precedes its
    // result; "AT&F\r" is echoed again. Likewise ATQ1 silences its own result and ATQ0 brings its
    // own back. In numeric form an information line also loses its leading CR LF but keeps the one
    // at its end. The static is built once, so the returned reference stays valid.
    static const std::vector<Dialogue> dialogues = {
        {"echo_then_echo_off",
         {},
         {{"AT\r", "AT\r\r\nOK\r\n"},
          {"ATE0\r", "ATE0\r\r\nOK\r\n"},
          {"AT\r", "\r\nOK\r\n"},
          {"ATE1\r", "\r\nOK\r\n"},
          {"AT\r", "AT\r\r\nOK\r\n"}}},
        {"echo_off_from_start", {"--echo", "0"}, {{"AT\r", "\r\nOK\r\n"}}},
        {"reset_restores_echo_and_formats",
         {},
         {{"ATE0V0\r", "ATE0V0\r0\r"}, {"ATZ\r", "\r\nOK\r\n"}, {"AT&F\r", "AT&F\r\r\nOK\r\n"}}},
        {"identification",
         {"--echo", "0", "--manufacturer", "Acme", "--model", "X1", "--revision", "7.1"},
         {{"ATI\r", "\r\nAcme\r\nX1\r\nRevision: 7.1\r\n\r\nOK\r\n"},
          {"AT+CGMI\r", "\r\nAcme\r\n\r\nOK\r\n"},
          {"AT+CGMM\r", "\r\nX1\r\n\r\nOK\r\n"},
          {"AT+CGMR\r", "\r\n7.1\r\n\r\nOK\r\n"},
          {"AT+CGSN\r", "\r\n490154203237518\r\n\r\nOK\r\n"},
          {"AT+CIMI\r", "\r\n001010123456789\r\n\r\nOK\r\n"},
          {"AT+CGMI=?\r", "\r\nOK\r\n"}}},
        {"identification_with_prefix",
         {"--echo", "0", "--id-prefix", "--manufacturer", "Acme", "--model", "X1"},
         {{"AT+CGMI\r", "\r\n+CGMI: Acme\r\n\r\nOK\r\n"},
          {"AT+CGMM\r", "\r\n+CGMM: X1\r\n\r\nOK\r\n"}}},
        {"unknown_commands_and_probes",
         {"--echo", "0"},
         {{"AT+CPROT=?\r", "\r\nERROR\r\n"},
          {"AT+SYNCML=?\r", "\r\nERROR\r\n"},
          {"ATFOO\r", "\r\nERROR\r\n"},
          {"AT+CMGF=\"1\r", "\r\nERROR\r\n"}}},
        {"line_noise_gets_no_answer",
         {"--echo", "0"},
         {{"\x1b\r", ""}, {"\r\n", ""}, {"hello\r", ""}, {"xyAT\r", "\r\nOK\r\n"}}},
        {"backspace_edits_the_line",
         {"--echo", "0"},
         {{"AT+CSQX\b\r", "\r\n+CSQ: 21,99\r\n\r\nOK\r\n"}}},
        {"lower_case_and_crlf_line_end",
         {"--echo", "0"},
         {{"at+csq\r\n", "\r\n+CSQ: 21,99\r\n\r\nOK\r\n"}, {"at\r\n", "\r\nOK\r\n"}}},
        {"chained_commands_stop_at_first_error",
         {"--echo", "0"},
         {{"ATE0V1&D2+CMEE=1\r", "\r\nOK\r\n"},
          {"AT+CMEE?;+CBOGUS;+CSQ\r", "\r\n+CMEE: 1\r\n\r\nERROR\r\n"},
          {"AT+CMGF=1;+CMGF?\r", "\r\n+CMGF: 1\r\n\r\nOK\r\n"}}},
        {"numeric_results",
         {"--echo", "0"},
         {{"ATV0\r", "0\r"},
          {"AT+CSQ\r", "+CSQ: 21,99\r\n0\r"},
          {"AT+FOO\r", "4\r"},
          {"ATV1\r", "\r\nOK\r\n"}}},
        {"quiet_mode_drops_result_codes",
         {"--echo", "0"},
         {{"ATQ1\r", ""}, {"AT+CSQ\r", "\r\n+CSQ: 21,99\r\n"}, {"ATQ0\r", "\r\nOK\r\n"}}},
        {"error_modes",
         {"--echo", "0"},
         {{"AT+CPBR=999\r", "\r\nERROR\r\n"},
          {"AT+CMEE=1\r", "\r\nOK\r\n"},
          {"AT+CPBR=999\r", "\r\n+CME ERROR: 21\r\n"},
          {"AT+CMEE=2\r", "\r\nOK\r\n"},
          {"AT+CPBR=999\r", "\r\n+CME ERROR: invalid index\r\n"},
          {"AT+CMEE=3\r", "\r\nERROR\r\n"}}},
        {"s_registers",
         {"--echo", "0"},
         {{"ATS3?\r", "\r\n013\r\n\r\nOK\r\n"},
          {"ATS0=2\r", "\r\nOK\r\n"},
          {"ATS0?\r", "\r\n002\r\n\r\nOK\r\n"},
          {"ATS3=10\r", "\r\nERROR\r\n"}}},
        {"network_answers",
         {"--echo", "0", "--operator", "Test Net", "--signal", "99", "--own-number", "+4912345"},
         {{"AT+CSQ\r", "\r\n+CSQ: 99,99\r\n\r\nOK\r\n"},
          {"AT+COPS?\r", "\r\n+COPS: 0,0,\"Test Net\"\r\n\r\nOK\r\n"},
          {"AT+COPS=3,2\r", "\r\nOK\r\n"},
          {"AT+COPS?\r", "\r\n+COPS: 0,2,\"00101\"\r\n\r\nOK\r\n"},
          {"AT+CREG?\r", "\r\n+CREG: 0,1\r\n\r\nOK\r\n"},
          {"AT+CNUM\r", "\r\n+CNUM: ,\"+4912345\",145\r\n\r\nOK\r\n"}}},
        {"not_registered",
         {"--echo", "0", "--operator", ""},
         {{"AT+COPS?\r", "\r\n+COPS: 0\r\n\r\nOK\r\n"},
          {"AT+CREG?\r", "\r\n+CREG: 0,0\r\n\r\nOK\r\n"}}},
        {"shape_operator_with_access_technology",
         {"--echo", "0", "--cops-act", "--operator", "T-Mobile CZ"},
         {{"AT+COPS?\r", "\r\n+COPS: 0,0,\"T-Mobile CZ\",0\r\n\r\nOK\r\n"}}},
        {"shape_no_blank_after_colon",
         {"--echo", "0", "--no-colon-blank"},
         {{"AT+CSQ\r", "\r\n+CSQ:21,99\r\n\r\nOK\r\n"},
          {"AT+CMGF?\r", "\r\n+CMGF:0\r\n\r\nOK\r\n"}}},
        {"character_sets",
         {"--echo", "0"},
         {{"AT+CSCS=?\r", "\r\n+CSCS: (\"GSM\",\"IRA\",\"8859-1\",\"UCS2\",\"HEX\")\r\n\r\nOK\r\n"},
          {"AT+CSCS?\r", "\r\n+CSCS: \"GSM\"\r\n\r\nOK\r\n"},
          {"AT+CSCS=\"HEX\"\r", "\r\nOK\r\n"},
          {"AT+CSCS?\r", "\r\n+CSCS: \"HEX\"\r\n\r\nOK\r\n"},
          {"AT+CSCS=\"KOI8\"\r", "\r\nERROR\r\n"}}},
    };
    return dialogues;
}

// Has no state of its own: the sim lives inside Replay, so a failing case leaves nothing behind
// for the next one.
class SimGeneral : public ::testing::TestWithParam<Dialogue> {};

TEST_P(SimGeneral, AnswersWhole) {
    Replay(GetParam(), Pace::Whole);
}
// The same rows must give the same bytes however the input is split. This catches a device that
// acts on what one read delivers instead of collecting the line up to its end, for instance when
// "AT+CSQX", the backspace and the CR arrive apart.
TEST_P(SimGeneral, AnswersByteByByte) {
    Replay(GetParam(), Pace::ByteByByte);
}

// Runs both tests for each row under names such as Sim/SimGeneral.AnswersWhole/echo_then_echo_off.
// A new row in the table needs no further registration.
INSTANTIATE_TEST_SUITE_P(Sim, SimGeneral, ::testing::ValuesIn(GeneralDialogues()), DialogueName());

}  // namespace
}  // namespace revovu::test
