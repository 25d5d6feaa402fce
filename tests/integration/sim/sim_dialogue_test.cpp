// revovu-sim over its pty, driven with plain termios: each row is one command line and the
// exact bytes a device answers, replayed whole and one byte at a time.
#include <gtest/gtest.h>

#include "raw_line.h"
#include "sim_process.h"

namespace revovu::test {
namespace {

struct Exchange {
    std::string command;
    std::string answer;
};

struct Dialogue {
    std::string name;
    std::vector<std::string> simArgs;
    std::vector<Exchange> exchanges;
};

void PrintTo(const Dialogue& d, std::ostream* os) {
    *os << d.name;
}

const std::vector<Dialogue>& Dialogues() {
    static const std::vector<Dialogue> dialogues = {
        {"echo_then_echo_off",
         {},
         {{"AT\r", "AT\r\r\nOK\r\n"},
          {"ATE0\r", "ATE0\r\r\nOK\r\n"},
          {"AT\r", "\r\nOK\r\n"},
          {"ATE1\r", "\r\nOK\r\n"},
          {"AT\r", "AT\r\r\nOK\r\n"}}},
        {"identification",
         {"--echo", "0", "--manufacturer", "Acme", "--model", "X1", "--revision", "7.1"},
         {{"ATI\r", "\r\nAcme\r\nX1\r\nRevision: 7.1\r\n\r\nOK\r\n"},
          {"AT+CGMI\r", "\r\nAcme\r\n\r\nOK\r\n"},
          {"AT+CGMM\r", "\r\nX1\r\n\r\nOK\r\n"},
          {"AT+CGMR\r", "\r\n7.1\r\n\r\nOK\r\n"},
          {"AT+CGSN\r", "\r\n490154203237518\r\n\r\nOK\r\n"},
          {"AT+CIMI\r", "\r\n001010123456789\r\n\r\nOK\r\n"}}},
        {"identification_with_prefix",
         {"--echo", "0", "--id-prefix", "--manufacturer", "Acme"},
         {{"AT+CGMI\r", "\r\n+CGMI: Acme\r\n\r\nOK\r\n"}}},
        {"unknown_and_noise",
         {"--echo", "0"},
         {{"AT+CPROT=?\r", "\r\nERROR\r\n"},
          {"ATFOO\r", "\r\nERROR\r\n"},
          {"\x1b\r", ""},
          {"\r\n", ""},
          {"xyAT\r", "\r\nOK\r\n"}}},
        {"chained_commands_stop_at_first_error",
         {"--echo", "0"},
         {{"ATE0V1&D2+CMEE=1\r", "\r\nOK\r\n"},
          {"AT+CMEE?;+CBOGUS;+CSQ\r", "\r\n+CMEE: 1\r\n\r\nERROR\r\n"}}},
        {"numeric_results",
         {"--echo", "0"},
         {{"ATV0\r", "0\r"},
          {"AT+CSQ\r", "+CSQ: 21,99\r\n0\r"},
          {"AT+FOO\r", "4\r"},
          {"ATV1\r", "\r\nOK\r\n"}}},
    };
    return dialogues;
}

class SimDialogue : public ::testing::TestWithParam<Dialogue> {};

void Replay(const Dialogue& dialogue, bool byteByByte) {
    SimProcess sim(dialogue.simArgs);
    RawLine line(sim.port());
    for (const auto& exchange : dialogue.exchanges) {
        if (byteByByte) {
            ASSERT_TRUE(line.WriteByteByByte(exchange.command));
        } else {
            ASSERT_TRUE(line.Write(exchange.command));
        }
        std::string answer = exchange.answer.empty()
                                 ? line.ReadFor(std::chrono::milliseconds(150))
                                 : line.ReadUntil(exchange.answer, std::chrono::seconds(3));
        EXPECT_EQ(answer, exchange.answer) << "after " << testing::PrintToString(exchange.command);
    }
}

TEST_P(SimDialogue, AnswersWhole) {
    Replay(GetParam(), false);
}
TEST_P(SimDialogue, AnswersByteByByte) {
    Replay(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimDialogue, ::testing::ValuesIn(Dialogues()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace revovu::test
