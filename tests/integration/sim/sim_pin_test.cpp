// The SIM card: PIN and PUK entry in the forms hosts use, the try counters, the PIN change,
// and commands that need an unlocked SIM.
#include <gtest/gtest.h>

#include "dialogue.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";
// This numeric form appears only after AT+CMEE=1, so a dialogue that expects it has to send that
// command first. Without it a refused PIN gives plain ERROR, as in the dialogue with the
// unquoted-PIN device.
const std::string kWrong = "\r\n+CME ERROR: 16\r\n";

// Each dialogue names its own starting state through the options: no PIN, a PIN to enter, or a
// card that already asks for the PUK. The exchanges depend on their order, since each entry
// attempt can change the state that the next query reports.
const std::vector<Dialogue>& PinDialogues() {
    // With two tries, 1111 leaves the state at SIM PIN and 2222 moves it to SIM PUK, after which
    // even the right PIN gives 12. Message commands report a locked card as CMS errors without
    // AT+CMEE: 311 while the PIN is due, 316 while the PUK is. After a PUK entry the AT+CPWD from
    // 4321 succeeds only if the new PIN was really stored. A right PUK with the two-digit PIN "12"
    // is refused and leaves the card asking for the PUK.
    static const std::vector<Dialogue> dialogues = {
        {"no_pin_needed", {"--echo", "0"}, {{"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk}}},
        {"pin_quoted",
         {"--echo", "0", "--pin", "1234"},
         {{"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + kOk},
          {"AT+CPIN=\"1234\"\r", kOk},
          {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk}}},
        {"pin_unquoted_also_taken",
         {"--echo", "0", "--pin", "1234"},
         {{"AT+CPIN=1234\r", kOk}, {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk}}},
        {"locked_sim_refuses_sim_commands",
         {"--echo", "0", "--pin", "1234"},
         {{"AT+CMGL=4\r", "\r\n+CMS ERROR: 311\r\n"},
          {"AT+CMEE=1;+CIMI\r", "\r\n+CME ERROR: 11\r\n"},
          {"AT+CPBR=1\r", "\r\n+CME ERROR: 11\r\n"},
          {"AT+CGMI\r", "\r\nRevovu\r\n" + kOk},
          {"AT+CPIN=1234\r", kOk},
          {"AT+CMGL=4\r", kOk}}},
        {"wrong_pins_lead_to_puk",
         {"--echo", "0", "--pin", "1234", "--pin-tries", "2"},
         {{"AT+CMEE=1\r", kOk},
          {"AT+CPIN=\"1111\"\r", kWrong},
          {"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + kOk},
          {"AT+CPIN=\"2222\"\r", kWrong},
          {"AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + kOk},
          {"AT+CPIN=\"1234\"\r", "\r\n+CME ERROR: 12\r\n"},
          {"AT+CMGL=4\r", "\r\n+CMS ERROR: 316\r\n"}}},
        {"puk_with_new_pin_in_the_hosts_form",
         {"--echo", "0", "--need-puk", "--puk", "87654321"},
         {{"AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + kOk},
          {"AT+CPIN=\"87654321\", \"4321\"\r", kOk},
          {"AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk},
          {"AT+CPWD=\"SC\", 4321, 5555\r", kOk}}},
        {"puk_unquoted",
         {"--echo", "0", "--need-puk", "--puk", "87654321"},
         {{"AT+CPIN=87654321,4321\r", kOk}}},
        {"wrong_puk_and_bad_new_pin",
         {"--echo", "0", "--need-puk", "--puk", "87654321"},
         {{"AT+CMEE=1\r", kOk},
          {"AT+CPIN=\"11111111\",\"4321\"\r", kWrong},
          {"AT+CPIN=\"87654321\",\"12\"\r", kWrong},
          {"AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + kOk}}},
        {"pin_entered_when_ready_is_not_allowed",
         {"--echo", "0"},
         {{"AT+CMEE=1\r", kOk}, {"AT+CPIN=\"0000\"\r", "\r\n+CME ERROR: 3\r\n"}}},
        {"change_pin",
         {"--echo", "0", "--pin", "1234"},
         {{"AT+CPIN=1234\r", kOk},
          {"AT+CMEE=1\r", kOk},
          {"AT+CPWD=\"SC\",9999,4321\r", kWrong},
          {"AT+CPWD=\"SC\",1234,4321\r", kOk},
          {"AT+CPWD=\"P2\",1234,4321\r", "\r\n+CME ERROR: 4\r\n"}}},
        {"device_that_needs_the_pin_unquoted",
         {"--echo", "0", "--pin", "1234", "--pin-unquoted"},
         {{"AT+CPIN=\"1234\"\r", "\r\nERROR\r\n"},
          {"AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + kOk},
          {"AT+CPIN=1234\r", kOk}}},
        {"shape_quoted_pin_state",
         {"--echo", "0", "--pin", "1234", "--quoted-cpin"},
         {{"AT+CPIN?\r", "\r\n+CPIN: \"SIM PIN\"\r\n" + kOk},
          {"AT+CPIN=1234\r", kOk},
          {"AT+CPIN?\r", "\r\n+CPIN: \"READY\"\r\n" + kOk}}},
    };
    return dialogues;
}

class SimPin : public ::testing::TestWithParam<Dialogue> {};

TEST_P(SimPin, AnswersWhole) {
    Replay(GetParam(), Pace::Whole);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimPin, ::testing::ValuesIn(PinDialogues()), DialogueName());

// Ten wrong PUKs block the card for good; nothing unlocks it any more.
TEST(SimPinBlocking, TenWrongPuksBlockTheCard) {
    // AT+CMEE=1 has to come first, because every later expectation in this list is a numeric
    // error.
    std::vector<Exchange> exchanges = {{"AT+CMEE=1\r", kOk}};
    // The tenth wrong PUK still gets the ordinary answer 16; the block shows only from the next
    // command on.
    for (int i = 0; i < 10; ++i) {
        exchanges.push_back({"AT+CPIN=\"00000000\",\"1234\"\r", kWrong});
    }
    // The eleventh entry uses a different PUK and gets 13 instead of 16. The state query fails
    // with 13 as well, where a card that merely waits for its PUK would name that state.
    exchanges.push_back({"AT+CPIN=\"12345678\",\"1234\"\r", "\r\n+CME ERROR: 13\r\n"});
    exchanges.push_back({"AT+CPIN?\r", "\r\n+CME ERROR: 13\r\n"});
    Replay({"blocked", {"--echo", "0", "--need-puk"}, exchanges}, Pace::Whole);
}

}  // namespace
}  // namespace revovu::test
