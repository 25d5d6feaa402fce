// Status questions against answers shaped as real devices send them: identification, PIN
// state, signal, operator, service centre, message format and store size.
#include <functional>

#include "scripted_device.h"

namespace revovu::test {
namespace {

// Must stay above kCases, whose answers are built from it while the file's objects are initialised
// in order.
const std::string kOk = "\r\nOK\r\n";

// Results of different types are compared as text, so that one test body serves every question:
// ask turns what the device object returns into a string, and expected is written in the same
// form.
struct AnswerCase {
    const char* name;
    std::function<std::string(CGsmDevice&)> ask;
    std::string command;
    std::string answer;
    std::string expected;
};

// Failures name the case, not its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Manufacturer(CGsmDevice& d) {
    return d.GetManufacturer();
}
// A prefix such as "+CGMM: " is cut off, but quotes around the name are kept as part of it.
std::string Model(CGsmDevice& d) {
    return d.GetModel();
}
std::string Revision(CGsmDevice& d) {
    return d.GetRevision();
}
// An error answer gives an empty string, not the error's text; the same holds for the other
// identification questions that have an error case.
std::string Imei(CGsmDevice& d) {
    return d.GetSerialNumber();
}
std::string Imsi(CGsmDevice& d) {
    return d.GetSubscriberId();
}
// READY and the four PIN and PUK requests map to 1 to 5, with or without quotes. The whole word
// has to match: "SIM PIN2" begins like "SIM PIN" but gives -1, as an error does.
std::string PinState(CGsmDevice& d) {
    return std::to_string(d.GetPinState());
}
// C++ does not fix which operand of + is evaluated first. That does no harm here, as both calls
// send the same command and get the same answer. HasSignal is 1 for any value that could be read,
// even 0 or 99, and 0 only where the quality is -1.
std::string Signal(CGsmDevice& d) {
    return std::to_string(d.GetSignalQuality()) + " " + std::to_string(d.HasSignal());
}
// The name is the third field, read with regard to quotes: in 0,0,"Net, Inc",2 the comma inside
// the name does not end it, and the field after it is ignored. An unquoted 23001 is taken as it
// stands, and an answer with only the mode gives an empty name.
std::string Operator(CGsmDevice& d) {
    return d.GetOperator();
}
std::string Smsc(CGsmDevice& d) {
    // The query gets a statement of its own because GetDeviceSMSC sends nothing and returns what
    // the query stored. In a single expression it might be evaluated first and show the old value.
    std::string number = d.GetSMSC();
    return number + "|" + d.GetDeviceSMSC();
}
std::string Format(CGsmDevice& d) {
    // Asked first for the same reason: CurrentMessageFormat gives the stored format, which a good
    // answer replaces. An answer without a number returns -1 and leaves the stored 1, hence "-1
    // 1".
    int32_t format = d.GetMessageFormat();
    return std::to_string(format) + " " + std::to_string(d.CurrentMessageFormat());
}
// The total is wanted, not the number of messages held: "SM",3,30 gives 30 and "SM",0,20 gives 20.
std::string StoreSize(CGsmDevice& d) {
    return std::to_string(d.GetStoreSize());
}

// Signal is asked twice (HasSignal makes its own transaction).
std::vector<Step> StepsFor(const AnswerCase& c) {
    std::vector<Step> steps = {{c.command, c.answer}};
    // Goes by the command alone, so a new AT+CSQ case has to ask through Signal; a function that
    // asks once would leave the second step unused.
    if (c.command == "AT+CSQ\r") {
        steps.push_back(steps.front());
    }
    return steps;
}

// The values -1 and "" stand for no usable answer, and an incomplete answer counts as none: +CSQ:
// 21 without its second field gives -1, and a centre without its number type gives an empty
// number, although the digits are there.
const AnswerCase kCases[] = {
    {"manufacturer_with_echo", Manufacturer, "AT+CGMI\r", "AT+CGMI\r\r\nRevovu\r\n" + kOk,
     "Revovu"},
    {"manufacturer_without_echo", Manufacturer, "AT+CGMI\r", "\r\nRevovu Mobile \r\n" + kOk,
     "Revovu Mobile"},
    {"manufacturer_with_prefix", Manufacturer, "AT+CGMI\r", "AT+CGMI\r\r\n+CGMI: Revovu\r\n" + kOk,
     "Revovu"},
    {"manufacturer_error", Manufacturer, "AT+CGMI\r", "\r\nERROR\r\n", ""},
    {"model_with_prefix", Model, "AT+CGMM\r", "\r\n+CGMM: RS-100\r\n" + kOk, "RS-100"},
    {"model_with_quoted_name", Model, "AT+CGMM\r", "\r\n\"RS-100\"\r\n" + kOk, "\"RS-100\""},
    {"revision", Revision, "AT+CGMR\r", "AT+CGMR\r\r\n1.0.0 build 7\r\n" + kOk, "1.0.0 build 7"},
    {"revision_with_prefix", Revision, "AT+CGMR\r", "\r\n+CGMR: 1.0.0\r\n" + kOk, "1.0.0"},
    {"imei", Imei, "AT+CGSN\r", "AT+CGSN\r\r\n490154203237518\r\n" + kOk, "490154203237518"},
    {"imei_with_prefix", Imei, "AT+CGSN\r", "\r\n+CGSN: 490154203237518\r\n" + kOk,
     "490154203237518"},
    {"imei_error", Imei, "AT+CGSN\r", "\r\n+CME ERROR: 4\r\n", ""},
    {"imsi", Imsi, "AT+CIMI\r", "\r\n001010123456789\r\n" + kOk, "001010123456789"},
    {"imsi_of_a_locked_sim", Imsi, "AT+CIMI\r", "\r\n+CME ERROR: 11\r\n", ""},

    {"pin_ready", PinState, "AT+CPIN?\r", "\r\n+CPIN: READY\r\n" + kOk, "1"},
    {"pin_sim_pin", PinState, "AT+CPIN?\r", "\r\n+CPIN: SIM PIN\r\n" + kOk, "2"},
    {"pin_sim_puk", PinState, "AT+CPIN?\r", "\r\n+CPIN: SIM PUK\r\n" + kOk, "3"},
    {"pin_phone_pin", PinState, "AT+CPIN?\r", "\r\n+CPIN: PH-SIM PIN\r\n" + kOk, "4"},
    {"pin_phone_puk", PinState, "AT+CPIN?\r", "\r\n+CPIN: PH-SIM PUK\r\n" + kOk, "5"},
    {"pin_quoted_ready", PinState, "AT+CPIN?\r", "\r\n+CPIN: \"READY\"\r\n" + kOk, "1"},
    {"pin_quoted_sim_pin", PinState, "AT+CPIN?\r", "\r\n+CPIN: \"SIM PIN\"\r\n" + kOk, "2"},
    {"pin_quoted_phone_puk", PinState, "AT+CPIN?\r", "\r\n+CPIN: \"PH-SIM PUK\"\r\n" + kOk, "5"},
    {"pin_sim_pin2_is_no_state", PinState, "AT+CPIN?\r", "\r\n+CPIN: SIM PIN2\r\n" + kOk, "-1"},
    {"pin_cme_error", PinState, "AT+CPIN?\r", "\r\n+CME ERROR: 10\r\n", "-1"},

    {"signal", Signal, "AT+CSQ\r", "\r\n+CSQ: 21,99\r\n" + kOk, "21 1"},
    {"signal_without_blank", Signal, "AT+CSQ\r", "\r\n+CSQ:21,99\r\n" + kOk, "21 1"},
    {"signal_not_detectable", Signal, "AT+CSQ\r", "\r\n+CSQ: 99,99\r\n" + kOk, "99 1"},
    {"signal_zero", Signal, "AT+CSQ\r", "\r\n+CSQ: 0,0\r\n" + kOk, "0 1"},
    {"signal_missing", Signal, "AT+CSQ\r", "\r\nERROR\r\n", "-1 0"},
    {"signal_without_comma", Signal, "AT+CSQ\r", "\r\n+CSQ: 21\r\n" + kOk, "-1 0"},
    {"signal_empty_value", Signal, "AT+CSQ\r", "\r\n+CSQ: ,99\r\n" + kOk, "-1 0"},

    {"operator_three_fields", Operator, "AT+COPS?\r", "\r\n+COPS: 0,0,\"T-Mobile CZ\"\r\n" + kOk,
     "T-Mobile CZ"},
    {"operator_with_access_technology", Operator, "AT+COPS?\r",
     "\r\n+COPS: 0,0,\"T-Mobile CZ\",0\r\n" + kOk, "T-Mobile CZ"},
    {"operator_with_comma_in_name", Operator, "AT+COPS?\r",
     "\r\n+COPS: 0,0,\"Net, Inc\",2\r\n" + kOk, "Net, Inc"},
    {"operator_numeric_unquoted", Operator, "AT+COPS?\r", "\r\n+COPS: 0,2,23001\r\n" + kOk,
     "23001"},
    {"operator_mode_only", Operator, "AT+COPS?\r", "\r\n+COPS: 0\r\n" + kOk, ""},
    {"operator_error", Operator, "AT+COPS?\r", "\r\n+CME ERROR: 30\r\n", ""},

    {"smsc_international_without_plus", Smsc, "AT+CSCA?\r",
     "\r\n+CSCA: \"491710760000\",145\r\n" + kOk, "+491710760000|+491710760000"},
    {"smsc_international_with_plus", Smsc, "AT+CSCA?\r",
     "\r\n+CSCA: \"+491710760000\",145\r\n" + kOk, "+491710760000|+491710760000"},
    {"smsc_national", Smsc, "AT+CSCA?\r", "\r\n+CSCA: \"01710760000\",129\r\n" + kOk,
     "01710760000|01710760000"},
    {"smsc_without_type", Smsc, "AT+CSCA?\r", "\r\n+CSCA: \"+491710760000\"\r\n" + kOk, "|"},
    {"smsc_error", Smsc, "AT+CSCA?\r", "\r\nERROR\r\n", "|"},

    {"format_text", Format, "AT+CMGF?\r", "\r\n+CMGF: 1\r\n" + kOk, "1 1"},
    {"format_pdu", Format, "AT+CMGF?\r", "\r\n+CMGF: 0\r\n" + kOk, "0 0"},
    {"format_no_number_keeps_format", Format, "AT+CMGF?\r", "\r\n+CMGF: \r\n" + kOk, "-1 1"},
    {"format_error", Format, "AT+CMGF?\r", "\r\nERROR\r\n", "-1 1"},

    {"store_size", StoreSize, "AT+CPMS?\r",
     "\r\n+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\n" + kOk, "30"},
    {"store_size_one_store", StoreSize, "AT+CPMS?\r", "\r\n+CPMS: \"SM\",0,20\r\n" + kOk, "20"},
    {"store_size_missing", StoreSize, "AT+CPMS?\r", "\r\n+CMS ERROR: 302\r\n", "-1"},
};

// The parameter pairs a case with the pace at which its answer arrives, and the expected value is
// the same whatever the pace.
class StatusAnswer : public ScriptedDeviceTest,
                     public ::testing::WithParamInterface<std::tuple<AnswerCase, Pace>> {};

TEST_P(StatusAnswer, GivesTheDocumentedValue) {
    // These are references into the parameter, which outlives the test body. Capturing the
    // structured binding c in the lambda below needs C++20.
    const auto& [c, pace] = GetParam();
    std::string got;
    Dialogue(StepsFor(c), pace, [&] { got = c.ask(device_); });
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, StatusAnswer, InBothPaces(kCases), PacedCaseName());

}  // namespace
}  // namespace revovu::test
