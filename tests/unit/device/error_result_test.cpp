// "+CME ERROR:" and "+CMS ERROR:" are final results: every command answered by one ends its
// wait as soon as the line is complete and gives its own failure value, in words (AT+CMEE=2)
// as in numbers.
#include <functional>

#include "scripted_device.h"

namespace revovu::test {
namespace {

using namespace std::chrono_literals;

// One row of the table: ask makes the call under test and returns its result as text, command is
// what the device must be sent for it, and failure is the result expected after an error line.
struct ErrorCase {
    const char* name;
    // Integer, text and out-parameter calls all fit this one signature because each lambda turns
    // its result into a string.
    std::function<std::string(CGsmDevice&)> ask;
    std::string command;
    std::string failure;
};

// Failures name the case, not its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns a numeric result into text so that it compares with failure like the text results do, for
// example -1 as "-1".
std::string Number(int32_t value) {
    return std::to_string(value);
}

// The failure value belongs to the method, not to a general rule. Actions give 0 and text queries
// an empty string, but numeric queries differ: GetSignalQuality gives -1, while GetPhonebookInfo
// and ReadPhonebookEntry give 0. A new row has to take the value from its own method.
const ErrorCase kCases[] = {
    {"probe", [](CGsmDevice& d) { return Number(d.Probe()); }, "AT\r", "0"},
    {"manufacturer", [](CGsmDevice& d) { return d.GetManufacturer(); }, "AT+CGMI\r", ""},
    {"model", [](CGsmDevice& d) { return d.GetModel(); }, "AT+CGMM\r", ""},
    {"pin_state", [](CGsmDevice& d) { return Number(d.GetPinState()); }, "AT+CPIN?\r", "-1"},
    {"enter_pin", [](CGsmDevice& d) { return Number(d.EnterPin("1234")); }, "AT+CPIN=\"1234\"\r",
     "0"},
    {"enter_puk", [](CGsmDevice& d) { return Number(d.EnterPuk("12345678", "1234")); },
     "AT+CPIN=\"12345678\", \"1234\"\r", "0"},
    {"change_pin", [](CGsmDevice& d) { return Number(d.ChangePin("1234", "4321")); },
     "AT+CPWD=\"SC\", 1234, 4321\r", "0"},
    {"signal", [](CGsmDevice& d) { return Number(d.GetSignalQuality()); }, "AT+CSQ\r", "-1"},
    {"operator", [](CGsmDevice& d) { return d.GetOperator(); }, "AT+COPS?\r", ""},
    {"set_smsc", [](CGsmDevice& d) { return Number(d.SetSMSC("+49171")); }, "AT+CSCA=\"+49171\"\r",
     "0"},
    {"get_smsc", [](CGsmDevice& d) { return d.GetSMSC(); }, "AT+CSCA?\r", ""},
    {"set_format", [](CGsmDevice& d) { return Number(d.SetMessageFormat(kFormatPdu)); },
     "AT+CMGF=0\r", "0"},
    {"get_format", [](CGsmDevice& d) { return Number(d.GetMessageFormat()); }, "AT+CMGF?\r", "-1"},
    {"init_string", [](CGsmDevice& d) { return Number(d.SendInitString("AT+CNMI=2,2")); },
     "AT+CNMI=2,2\r", "0"},
    {"store_size", [](CGsmDevice& d) { return Number(d.GetStoreSize()); }, "AT+CPMS?\r", "-1"},
    {"delete_message", [](CGsmDevice& d) { return Number(d.DeleteMessage(3)); }, "AT+CMGD=3\r",
     "0"},
    {"phonebook_storages",
     [](CGsmDevice& d) {
         // The marker shows whether a failed call writes to its out-parameter. The outer + takes
         // list by reference and reads it after the call has returned, so "-1 untouched" proves
         // that the string was left alone.
         std::string list = "untouched";
         return Number(d.GetPhonebookStorages(list)) + " " + list;
     },
     "AT+CPBS=?\r", "-1 untouched"},
    {"set_phonebook_storage", [](CGsmDevice& d) { return Number(d.SetPhonebookStorage("SM")); },
     "AT+CPBS=\"SM\"\r", "0"},
    {"get_phonebook_storage", [](CGsmDevice& d) { return d.GetPhonebookStorage(); }, "AT+CPBS?\r",
     ""},
    {"phonebook_info", [](CGsmDevice& d) { return Number(d.GetPhonebookInfo()); }, "AT+CPBR=?\r",
     "0"},
    {"read_entry", [](CGsmDevice& d) { return Number(d.ReadPhonebookEntry(4)); }, "AT+CPBR=4\r",
     "0"},
    {"write_entry", [](CGsmDevice& d) { return Number(d.WritePhonebookEntry("+4930", "Anna", 4)); },
     "AT+CPBW=4, \"+4930\", 145, \"Anna\"\r", "0"},
    {"delete_entry", [](CGsmDevice& d) { return Number(d.DeletePhonebookEntry(4)); }, "AT+CPBW=4\r",
     "0"},
    {"character_sets",
     [](CGsmDevice& d) {
         std::string list = "untouched";
         return Number(d.GetCharacterSets(list)) + " " + list;
     },
     "AT+CSCS=?\r", "-1 untouched"},
    {"set_character_set", [](CGsmDevice& d) { return Number(d.SetCharacterSet("UCS2")); },
     "AT+CSCS=\"UCS2\"\r", "0"},
    {"get_character_set", [](CGsmDevice& d) { return d.GetCharacterSet(); }, "AT+CSCS?\r", ""},
};

// Each command is tried with all three lines, whichever of the two kinds it would normally meet.
const char* const kErrorLines[] = {"\r\n+CME ERROR: 10\r\n", "\r\n+CMS ERROR: 302\r\n",
                                   "\r\n+CME ERROR: SIM PIN required\r\n"};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ScriptedDeviceTest.
class ErrorResult : public ScriptedDeviceTest, public ::testing::WithParamInterface<ErrorCase> {
  protected:
    // A call that overlooked the error line would give the same failure value once its time ran
    // out. At 20 s, such a wait breaks the 10 s limit in the test, so the two can be told apart.
    ErrorResult() {
        for (const char* timeout :
             {"Command Timeout", "Model Timeout", "PIN Timeout", "PUK Timeout"}) {
            registry_.SetTiming(timeout, 20000);
        }
    }
};

TEST_P(ErrorResult, EndsTheWaitWithTheFailureValue) {
    const ErrorCase& c = GetParam();
    // The same device takes the three errors in turn, so one that leaves bytes or state behind
    // upsets the next round.
    for (const char* errorLine : kErrorLines) {
        std::string got;
        auto start = std::chrono::steady_clock::now();
        // The answer starts with the command itself, as a device with echo on sends it, and
        // arrives byte by byte, so the error line is seen in pieces before it is complete.
        Dialogue({{c.command, c.command + errorLine}}, Pace::ByteByByte,
                 [&] { got = c.ask(device_); });
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << errorLine;
        EXPECT_EQ(got, c.failure) << errorLine;
    }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, ErrorResult, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu::test
