// The commands of start-up, PIN entry and service-centre setting, exactly as a device receives
// them, and what their answers do to the device's state.
#include "scripted_device.h"

namespace revovu::test {
namespace {

// Objects at namespace scope are initialised in the order they are defined, so kOk has to stay
// above kQueries, which builds its answers from it.
const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

using StartUp = ScriptedDeviceTest;

// Initialize sends AT twice before it asks for the model. The second AT and the AT+CGMM are the
// same pair that ApplyModelQuirks sends when called alone, as ModelQuirksFollowTheLists scripts
// it.
std::vector<Step> StartOfInitialize(const std::string& model = "RS-100") {
    return {{"AT\r", kOk}, {"AT\r", kOk}, {"AT+CGMM\r", "\r\n" + model + "\r\n" + kOk}};
}

// The first list is taken by value, so the shared kQueries is copied and not changed when it
// stands first and is extended. Order matters: the steps of b are expected after all those of a.
std::vector<Step> Joined(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Closes the start-up sequence, after the init text. The centre comes back without a plus but with
// type 145, the international number type, so the device object is expected to keep it as
// "+491710760000".
const std::vector<Step> kQueries = {
    {"AT+CSCS?\r", "\r\n+CSCS: \"GSM\"\r\n" + kOk},
    {"AT+CMGF?\r", "\r\n+CMGF: 1\r\n" + kOk},
    {"AT+CSCA?\r", "\r\n+CSCA: \"491710760000\",145\r\n" + kOk},
};

TEST_F(StartUp, InitializeRunsTheStartUpSequence) {
    // The empty line ends the init text: the line after it is never sent.
    device_.initText = "ATE0\r\n AT+CNMI=2,2 \r\n\r\nAT+NEVER\r\n";
    int result = -1;
    // The message format is set before the init text, and the queries come last, so they see
    // whatever the init lines changed. Blanks around an init line are cut and a single CR is
    // added: " AT+CNMI=2,2 " goes out as "AT+CNMI=2,2\r".
    Dialogue(Joined(Joined(StartOfInitialize(),
                           {{"AT+CMGF=1\r", kOk}, {"ATE0\r", kOk}, {"AT+CNMI=2,2\r", kOk}}),
                    kQueries),
             Pace::Whole, [&] { result = device_.Initialize(); });
    EXPECT_EQ(result, 1);
    // One entry for the whole run: the outcome is reported once, not step by step.
    EXPECT_EQ(device_.states, std::vector<bool>{true});
    // No default was stored beforehand, so the device's own centre becomes the default and no
    // AT+CSCA= command is scripted.
    EXPECT_EQ(device_.GetDefaultSMSC(), "+491710760000");
    EXPECT_EQ(device_.GetDeviceSMSC(), "+491710760000");
    EXPECT_EQ(device_.DeviceCharacterSet(), "GSM");
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatText);
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)).find("AT+NEVER"), std::string::npos);
}

// A refused step does not stop the sequence but makes the result 0. Both message formats are
// refused here, then one init line, and still AT+GOOD, the queries and the centre are sent.
// AT+GOOD has no line end after it, so the last init line needs none.
TEST_F(StartUp, InitializeGoesOnAfterAFailedStepAndReportsFailure) {
    device_.initText = "AT+BAD\r\nAT+GOOD";
    // A stored default that differs from the centre the device reports adds a last step: the
    // queries answer +491710760000, so AT+CSCA="+49111" follows them.
    device_.StoreDefaultSMSC("+49111");
    int result = -1;
    Dialogue(Joined(Joined(StartOfInitialize(), {{"AT+CMGF=1\r", kError},
                                                 {"AT+CMGF=0\r", kError},
                                                 {"AT+BAD\r", kError},
                                                 {"AT+GOOD\r", kOk}}),
                    Joined(kQueries, {{"AT+CSCA=\"+49111\"\r", kOk}})),
             Pace::Whole, [&] { result = device_.Initialize(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(device_.states, std::vector<bool>{false});
    EXPECT_EQ(device_.GetDeviceSMSC(), "+49111");
    EXPECT_EQ(device_.GetDefaultSMSC(), "+49111");
}

// Every step but the last is answered with OK, so the refused centre alone accounts for the result
// 0 and the false state.
TEST_F(StartUp, InitializeFailsWhenTheDefaultCentreIsRefused) {
    device_.StoreDefaultSMSC("+49111");
    int result = -1;
    Dialogue(Joined(Joined(StartOfInitialize(), {{"AT+CMGF=1\r", kOk}}),
                    Joined(kQueries, {{"AT+CSCA=\"+49111\"\r", kError}})),
             Pace::Whole, [&] { result = device_.Initialize(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(device_.states, std::vector<bool>{false});
}

TEST_F(StartUp, SilentDeviceFailsProbeAndInitialize) {
    EXPECT_EQ(device_.Probe(), 0);
    EXPECT_EQ(device_.Initialize(), 0);
    EXPECT_EQ(device_.ApplyModelQuirks(), 0);
    EXPECT_EQ(device_.states, (std::vector<bool>{false, false}));
    // One AT for each of the three calls: without an answer to it, neither Initialize nor
    // ApplyModelQuirks goes on to AT+CGMM or any later step.
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "AT\rAT\rAT\r");
}

// List entries end in "|" and need not give the full model name: "RS-1" covers RS-100 but not
// RS-200, and "RS-2" the reverse. The second run shows that both flags are worked out anew each
// time, since SmscInPdu goes back to 1 when the model is no longer listed.
TEST_F(StartUp, ModelQuirksFollowTheLists) {
    device_.pduNoSmscList = "XY|RS-1|";
    device_.cpinNoQuoteList = "RS-2|";
    Dialogue({{"AT\r", kOk}, {"AT+CGMM\r", "\r\nRS-100\r\n" + kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.ApplyModelQuirks(), 1); });
    EXPECT_EQ(device_.SmscInPdu(), 0);
    EXPECT_EQ(device_.QuotePin(), 1);
    Dialogue({{"AT\r", kOk}, {"AT+CGMM\r", "\r\nRS-200\r\n" + kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.ApplyModelQuirks(), 1); });
    EXPECT_EQ(device_.SmscInPdu(), 1);
    EXPECT_EQ(device_.QuotePin(), 0);
}

TEST_F(StartUp, AutomaticFormatFallsBackToPdu) {
    Dialogue({{"AT+CMGF=1\r", kError}, {"AT+CMGF=0\r", kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetMessageFormat(kFormatAutomatic), 1); });
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatPdu);
    // With both formats refused the call fails, and the format kept is the last one the device
    // accepted, PDU from the step above.
    Dialogue({{"AT+CMGF=1\r", kError}, {"AT+CMGF=0\r", kError}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetMessageFormat(kFormatAutomatic), 0); });
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatPdu);
    // Only the automatic choice falls back: an explicit request for text sends no AT+CMGF=0 after
    // the refusal.
    Dialogue({{"AT+CMGF=1\r", kError}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetMessageFormat(kFormatText), 0); });
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatPdu);
}

struct PinCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    // The quoting in force before the command is sent, not whether the command has quotes.
    bool quotePin;
    std::function<int(CGsmDevice&)> enter;
    std::string command;
};

// Failures name the case, not its bytes.
void PrintTo(const PinCase& c, std::ostream* os) {
    *os << c.name;
}

// The last two cases set quotePin against the form they expect, which shows that only EnterPin
// follows it: the PUK command keeps its quotes with the flag off, and the codes of AT+CPWD have
// none with it on.
const PinCase kPinCases[] = {
    {"pin_quoted", true, [](CGsmDevice& d) { return d.EnterPin("1234"); }, "AT+CPIN=\"1234\"\r"},
    {"pin_unquoted", false, [](CGsmDevice& d) { return d.EnterPin("1234"); }, "AT+CPIN=1234\r"},
    {"puk_always_quoted", false, [](CGsmDevice& d) { return d.EnterPuk("12345678", "4321"); },
     "AT+CPIN=\"12345678\", \"4321\"\r"},
    {"change_pin_unquoted", true, [](CGsmDevice& d) { return d.ChangePin("1234", "4321"); },
     "AT+CPWD=\"SC\", 1234, 4321\r"},
};

class PinCommand : public ScriptedDeviceTest, public ::testing::WithParamInterface<PinCase> {
  protected:
    // Quoting is the state a new device object starts in, so only the unquoted case needs an
    // exchange: the entry "RS" matches the model RS-100 and turns it off. The function returns
    // void because the ASSERT macros leave it with a plain return.
    void UseQuotes(bool quote) {
        if (!quote) {
            device_.cpinNoQuoteList = "RS|";
            Dialogue({{"AT\r", kOk}, {"AT+CGMM\r", "\r\nRS-100\r\n" + kOk}}, Pace::Whole,
                     [&] { ASSERT_EQ(device_.ApplyModelQuirks(), 1); });
        }
        ASSERT_EQ(device_.QuotePin(), quote ? 1 : 0);
    }
};

TEST_P(PinCommand, SentAsTheDeviceExpectsIt) {
    const PinCase& c = GetParam();
    UseQuotes(c.quotePin);
    Dialogue({{c.command, kOk}}, Pace::Whole, [&] { EXPECT_EQ(c.enter(device_), 1); });
    // The same command again, now refused: the error must turn the result into 0 without changing
    // what is sent.
    Dialogue({{c.command, "\r\n+CME ERROR: 16\r\n"}}, Pace::Whole,
             [&] { EXPECT_EQ(c.enter(device_), 0); });
}

INSTANTIATE_TEST_SUITE_P(Commands, PinCommand, ::testing::ValuesIn(kPinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each code is checked before anything is written, and in the two-code commands both are: a bad
// first code and a bad second code each have a case. A quote or comma would shift the fields of
// the command, and a CR would end it and let the rest run as another.
TEST_F(StartUp, CodesThatAreNotDigitsAreNotSent) {
    EXPECT_EQ(device_.EnterPin("12\"34"), 0);
    EXPECT_EQ(device_.EnterPin("1234\r\nAT+CMGD=1"), 0);
    EXPECT_EQ(device_.EnterPuk("1234567\x1a", "1234"), 0);
    EXPECT_EQ(device_.EnterPuk("12345678", "12,34"), 0);
    EXPECT_EQ(device_.ChangePin("1234", "4321\r"), 0);
    EXPECT_EQ(device_.ChangePin("12 34", "4321"), 0);
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");
}

TEST_F(StartUp, DefaultCentreSendsACommandOnlyWhenItChanges) {
    Dialogue({{"AT+CSCA?\r", "\r\n+CSCA: \"+491710760000\",145\r\n" + kOk}}, Pace::Whole,
             [&] { ASSERT_EQ(device_.GetSMSC(), "+491710760000"); });
    // The device's own centre, then the default again: no command either time.
    EXPECT_EQ(device_.SetDefaultSMSC("+491710760000"), 1);
    EXPECT_EQ(device_.GetDefaultSMSC(), "+491710760000");
    EXPECT_EQ(device_.SetDefaultSMSC("+491710760000"), 1);
    // An empty default is refused, again without a command.
    EXPECT_EQ(device_.SetDefaultSMSC(""), 0);
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");

    Dialogue({{"AT+CSCA=\"+49222\"\r", kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetDefaultSMSC("+49222"), 1); });
    EXPECT_EQ(device_.GetDefaultSMSC(), "+49222");
    EXPECT_EQ(device_.GetDeviceSMSC(), "+49222");
    // The new default is kept only once the device has accepted it: after the refusal both numbers
    // are still +49222.
    Dialogue({{"AT+CSCA=\"+49333\"\r", kError}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetDefaultSMSC("+49333"), 0); });
    EXPECT_EQ(device_.GetDefaultSMSC(), "+49222");
    EXPECT_EQ(device_.GetDeviceSMSC(), "+49222");
}

// A centre as a person types it goes out, and is kept, without its separators.
TEST_F(StartUp, TypedCentreLosesItsSeparators) {
    Dialogue({{"AT+CSCA=\"+491710760000\"\r", kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetSMSC("+49 (171) 076-0000"), 1); });
    EXPECT_EQ(device_.GetDeviceSMSC(), "+491710760000");
    // Separators go before the comparison, so this spelling equals the centre that SetSMSC has
    // just set and nothing is sent.
    EXPECT_EQ(device_.SetDefaultSMSC("+49 171 0760000"), 1) << "the device holds it already";
    EXPECT_EQ(device_.GetDefaultSMSC(), "+491710760000");
    Dialogue({{"AT+CSCA=\"+49222\"\r", kOk}}, Pace::Whole,
             [&] { EXPECT_EQ(device_.SetDefaultSMSC("+49 222"), 1); });
    EXPECT_EQ(device_.GetDefaultSMSC(), "+49222");
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");
}

// Blanks, brackets and hyphens are dropped from a centre, but other characters that are not part
// of a number refuse it as a whole: a tab or a slash is not taken for a separator. Both setters
// apply the rule, and the default stays empty.
TEST_F(StartUp, CentreThatCouldChangeTheCommandIsNotSent) {
    for (const char* bad : {"+49\"", "+49\r\nAT+CMGD=1", "+49\x1a", "12ab", "+4\t9", "+49/1"}) {
        EXPECT_EQ(device_.SetSMSC(bad), 0) << bad;
        EXPECT_EQ(device_.SetDefaultSMSC(bad), 0) << bad;
    }
    EXPECT_EQ(script_.Drain(std::chrono::milliseconds(100)), "");
    EXPECT_EQ(device_.GetDefaultSMSC(), "");
}

TEST_F(StartUp, DeleteMessage) {
    Dialogue({{"AT+CMGD=3\r", kOk}, {"AT+CMGD=4\r", "\r\n+CMS ERROR: 321\r\n"}}, Pace::Whole, [&] {
        EXPECT_EQ(device_.DeleteMessage(3), 1);
        EXPECT_EQ(device_.DeleteMessage(4), 0);
    });
}

}  // namespace
}  // namespace revovu::test
