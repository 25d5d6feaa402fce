// Phonebook stores: the forms the library writes (a blank after each comma, an empty type for
// an empty number), reading ranges, limits, and texts in the HEX character set.
#include <gtest/gtest.h>

#include <fstream>

#include "dialogue.h"

namespace revovu::test {
namespace {

const std::string kOk = "\r\nOK\r\n";

// The table is a function-local static, built on the first call and alive until the program ends,
// so the returned reference stays valid. Each entry gives a name, the simulator's options and the
// exchanges in order, and a later exchange relies on the state left by earlier ones.
const std::vector<Dialogue>& PhonebookDialogues() {
    // The limits show in the first dialogue as 40 digits and 18 characters, so a 41-digit number
    // gives 26 and the 19-character text gives 24. A range read skips empty places: 1,4 returns
    // three entries, the third with type 129 although it was written with none. Deleting place 2
    // between two taken ones makes the write without an index land there again. The HEX text
    // "4142" reads back as "AB" under GSM, and three digits cannot form whole octets, hence 25.
    static const std::vector<Dialogue> dialogues = {
        {"storages_and_limits",
         {"--echo", "0"},
         {{"AT+CPBS=?\r", "\r\n+CPBS: (\"FD\",\"ON\",\"SM\")\r\n" + kOk},
          {"AT+CPBS?\r", "\r\n+CPBS: \"SM\",0,250\r\n" + kOk},
          {"AT+CPBR=?\r", "\r\n+CPBR: (1-250),40,18\r\n" + kOk},
          {"AT+CPBS=\"FD\"\r", kOk},
          {"AT+CPBS?\r", "\r\n+CPBS: \"FD\",0,250\r\n" + kOk},
          {"AT+CMEE=1;+CPBS=\"XX\"\r", "\r\n+CME ERROR: 4\r\n"}}},
        {"write_read_delete",
         {"--echo", "0"},
         {{"AT+CPBW=1, \"+4912345\", 145, \"Anna\"\r", kOk},
          {"AT+CPBW=2, \"0301234\", 129, \"Bob\"\r", kOk},
          {"AT+CPBW=3, \"\", , \"Nobody\"\r", kOk},
          {"AT+CPBR=1\r", "\r\n+CPBR: 1,\"+4912345\",145,\"Anna\"\r\n" + kOk},
          {"AT+CPBR=1,4\r",
           "\r\n+CPBR: 1,\"+4912345\",145,\"Anna\"\r\n+CPBR: 2,\"0301234\",129,\"Bob\"\r\n"
           "+CPBR: 3,\"\",129,\"Nobody\"\r\n" +
               kOk},
          {"AT+CPBS?\r", "\r\n+CPBS: \"SM\",3,250\r\n" + kOk},
          {"AT+CPBW=2\r", kOk},
          {"AT+CPBR=2\r", kOk},
          {"AT+CPBW=,\"777\",129,\"First free\"\r", kOk},
          {"AT+CPBR=2\r", "\r\n+CPBR: 2,\"777\",129,\"First free\"\r\n" + kOk}}},
        {"limits_and_bad_fields",
         {"--echo", "0", "--phonebook-size", "2"},
         {{"AT+CMEE=1\r", kOk},
          {"AT+CPBR=3\r", "\r\n+CME ERROR: 21\r\n"},
          {"AT+CPBR=0\r", "\r\n+CME ERROR: 21\r\n"},
          {"AT+CPBW=3,\"1\",129,\"x\"\r", "\r\n+CME ERROR: 21\r\n"},
          {"AT+CPBW=1,\"1\",129,\"nineteen characters\"\r", "\r\n+CME ERROR: 24\r\n"},
          {"AT+CPBW=1,\"" + std::string(41, '1') + "\",129,\"x\"\r", "\r\n+CME ERROR: 26\r\n"},
          {"AT+CPBW=1,\"12x\",129,\"x\"\r", "\r\n+CME ERROR: 27\r\n"},
          {"AT+CPBW=1,\"1\",129,\"a\"\r", kOk},
          {"AT+CPBW=2,\"2\",129,\"b\"\r", kOk},
          {"AT+CPBW=,\"3\",129,\"c\"\r", "\r\n+CME ERROR: 20\r\n"}}},
        {"hex_texts",
         {"--echo", "0"},
         {{"AT+CSCS=\"HEX\"\r", kOk},
          {"AT+CPBW=1, \"123\", 129, \"4142\"\r", kOk},
          {"AT+CPBR=1\r", "\r\n+CPBR: 1,\"123\",129,\"4142\"\r\n" + kOk},
          {"AT+CSCS=\"GSM\"\r", kOk},
          {"AT+CPBR=1\r", "\r\n+CPBR: 1,\"123\",129,\"AB\"\r\n" + kOk},
          {"AT+CMEE=1;+CSCS=\"HEX\"\r", kOk},
          {"AT+CPBW=1,\"1\",129,\"414\"\r", "\r\n+CME ERROR: 25\r\n"}}},
    };
    return dialogues;
}

class SimPhonebook : public ::testing::TestWithParam<Dialogue> {};

TEST_P(SimPhonebook, AnswersWhole) {
    Replay(GetParam(), Pace::Whole);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimPhonebook, ::testing::ValuesIn(PhonebookDialogues()),
                         DialogueName());

TEST(SimPhonebookFile, PreloadsTheSimPhonebook) {
    char pattern[] = "/tmp/revovu-phonebook-XXXXXX";
    // mkstemp replaces the X characters in place, so the pattern has to be a writable array and
    // holds the real path afterwards.
    ASSERT_NE(mkstemp(pattern), -1);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the simulator is started on it. The entry without an index lands in place 1, not in 6
    // after the explicit 5.
    std::ofstream(pattern) << R"({"index": 5, "number": "+4930123", "text": "Office"})"
                           << "\n"
                           << R"({"number": "110", "text": "Police"})"
                           << "\n";
    SimProcess sim({"--echo", "0", "--phonebook", pattern});
    // The read lists by place, not by file order. The type follows from the number: 145 with a
    // leading plus, 129 without.
    Replay(
        sim,
        {{"AT+CPBR=1,5\r",
          "\r\n+CPBR: 1,\"110\",129,\"Police\"\r\n+CPBR: 5,\"+4930123\",145,\"Office\"\r\n" + kOk}},
        Pace::Whole);
    std::remove(pattern);
}

}  // namespace
}  // namespace revovu::test
