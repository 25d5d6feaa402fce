// What start-up asks a device for, from the "AT+CNMI=?" answers real devices give; and that
// it is asked before the init strings, so that a line of the user's has the last word.
#include "device/indication_choice.h"

#include <gtest/gtest.h>

#include "scripted_device.h"

namespace revovu::test {
namespace {

// Must stand above kChoiceCases, whose answers are built from it during start-up: objects in one
// source file are initialised in the order they are defined.
const std::string kOk = "\r\nOK\r\n";

// A command of nullopt means that the answer gives nothing to ask for, which is not the same as an
// empty command.
struct ChoiceCase {
    const char* name;
    std::string answer;
    std::optional<std::string> command;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

// Mode 2 is taken where offered, even beside 3, otherwise 1. The fourth value prefers 1, then 2,
// then 0: (0,2) gives 2. An answer with four groups gets a command with four values. The huge
// range is refused although 2 lies within it.
const ChoiceCase kChoiceCases[] = {
    {"ranges", "\r\n+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)\r\n" + kOk, "AT+CNMI=2,1,0,1,0\r"},
    {"lists", "AT+CNMI=?\r\r\n+CNMI: (0,1,2),(0,1,2,3),(0,2),(0,1,2),(0,1)\r\n" + kOk,
     "AT+CNMI=2,1,0,1,0\r"},
    {"reports_only_stored", "\r\n+CNMI: (0-2),(0-3),(0),(0,2),(0)\r\n" + kOk,
     "AT+CNMI=2,1,0,2,0\r"},
    {"no_report_routing", "\r\n+CNMI: (0-2),(0-3),(0,2),(0),(0,1)\r\n" + kOk,
     "AT+CNMI=2,1,0,0,0\r"},
    {"mode_one_only", "\r\n+CNMI: (0,1),(0,1),(0),(0,1),(0)\r\n" + kOk, "AT+CNMI=1,1,0,1,0\r"},
    {"no_bfr_offered", "\r\n+CNMI: (1,2),(0-3),(0),(0-2)\r\n" + kOk, "AT+CNMI=2,1,0,1\r"},
    {"blanks_after_the_colon_and_commas", "\r\n+CNMI:  (0-3), (0-3), (0-3), (0-2), (0,1)\r\n" + kOk,
     "AT+CNMI=2,1,0,1,0\r"},
    // Reports alone are worth asking for; a device that offers neither is left alone.
    {"reports_without_store_notices", "\r\n+CNMI: (0-2),(0,2),(0),(0,1),(0)\r\n" + kOk,
     "AT+CNMI=2,0,0,1,0\r"},
    {"nothing_of_use", "\r\n+CNMI: (0-2),(0,2,3),(0),(0),(0)\r\n" + kOk, std::nullopt},
    {"error", "\r\nERROR\r\n", std::nullopt},
    {"no_ok", "\r\n+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)\r\n", std::nullopt},
    {"too_few_parameters", "\r\n+CNMI: (0-3),(0-3)\r\n" + kOk, std::nullopt},
    {"reversed_range", "\r\n+CNMI: (3-0),(0-3),(0),(0-2),(0)\r\n" + kOk, std::nullopt},
    {"not_numbers", "\r\n+CNMI: (a-b),(0-3),(0),(0-2),(0)\r\n" + kOk, std::nullopt},
    {"huge_range", "\r\n+CNMI: (0-2000000000),(0-3),(0),(0-2),(0)\r\n" + kOk, std::nullopt},
};

class IndicationChoice : public ::testing::TestWithParam<ChoiceCase> {};

// IndicationCommand works on the answer's text alone, so these cases need no scripted device.
TEST_P(IndicationChoice, AsksForWhatIsOffered) {
    EXPECT_EQ(IndicationCommand(GetParam().answer), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Answers, IndicationChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

using StartUpIndications = ScriptedDeviceTest;

// Both the chosen AT+CNMI=2,1,0,1,0 and the init text's AT+CNMI=2,2 are sent. The later one
// replaces the earlier in the device, so their order in the dialogue is the point of the test.
TEST_F(StartUpIndications, AskedBeforeTheInitStringsOnlyWhenWanted) {
    // The text's line ends in CR LF, but the command expected below ends in CR alone.
    device_.initText = "AT+CNMI=2,2\r\n";
    // The dialogue pushes no notice, so the callback has nothing to do.
    device_.SetStoreNoticeCallback([] {});
    // Starts at a value other than the expected 1, so a call that was not made cannot pass.
    int result = -1;
    Dialogue({{"AT\r", kOk},
              {"AT\r", kOk},
              {"AT+CGMM\r", "\r\nRS-100\r\n" + kOk},
              {"AT+CMGF=1\r", kOk},
              {"AT+CNMI=?\r", "\r\n+CNMI: (0-3),(0-3),(0-3),(0-2),(0,1)\r\n" + kOk},
              {"AT+CNMI=2,1,0,1,0\r", kOk},
              {"AT+CNMI=2,2\r", kOk},
              {"AT+CSCS?\r", "\r\n+CSCS: \"GSM\"\r\n" + kOk},
              {"AT+CMGF?\r", "\r\n+CMGF: 1\r\n" + kOk},
              {"AT+CSCA?\r", "\r\n+CSCA: \"+491710760000\",145\r\n" + kOk}},
             Pace::Whole, [&] { result = device_.Initialize(); });
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace revovu::test
