// Identification, PIN, signal, operator, service centre and start-up against revovu-sim,
// including the answer shapes of real devices it can take on.
#include "sim_device.h"

namespace revovu::test {
namespace {

using StatusOnSim = SimDeviceTest;

TEST_F(StatusOnSim, IdentifiesTheDevice) {
    // The four runs switch both options on and off independently and expect the same values, so
    // neither a prefix nor the echo setting may show in what the getters return.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--id-prefix"}, {"--echo", "0"}, {"--id-prefix", "--echo", "0"}}) {
        Start(args);
        EXPECT_EQ(device_.Probe(), 1);
        EXPECT_EQ(device_.GetManufacturer(), "Revovu");
        EXPECT_EQ(device_.GetModel(), "RS-100");
        EXPECT_EQ(device_.GetRevision(), "1.0.0");
        EXPECT_EQ(device_.GetSerialNumber(), "490154203237518");
        EXPECT_EQ(device_.GetSubscriberId(), "001010123456789");
    }
}

TEST_F(StatusOnSim, SignalAndOperatorInEveryShape) {
    struct Case {
        std::vector<std::string> args;
        int32_t signal;
        std::string operatorName;
    };
    const Case cases[] = {
        {{}, 21, "Revovu Net"},
        {{"--no-colon-blank"}, 21, "Revovu Net"},
        {{"--signal", "99", "--cops-act"}, 99, "Revovu Net"},
        {{"--signal", "7", "--no-colon-blank", "--cops-act"}, 7, "Revovu Net"},
        {{"--operator", ""}, 21, ""},
    };
    for (const Case& c : cases) {
        Start(c.args);
        EXPECT_EQ(device_.GetSignalQuality(), c.signal);
        // HasSignal is 1 in every row, the one with 99 included, so it does not depend on the
        // strength read.
        EXPECT_EQ(device_.HasSignal(), 1);
        EXPECT_EQ(device_.GetOperator(), c.operatorName);
    }
}

TEST_F(StatusOnSim, PinAndPukQuotedAndUnquoted) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--pin", "1234"}, {"--pin", "1234", "--quoted-cpin"}}) {
        Start(args);
        EXPECT_EQ(device_.GetPinState(), kPinSimPin);
        // A refused PIN gives 0 and must leave the SIM asking for its PIN, so the right one still
        // works afterwards.
        EXPECT_EQ(device_.EnterPin("0000"), 0);
        EXPECT_EQ(device_.GetPinState(), kPinSimPin);
        EXPECT_EQ(device_.EnterPin("1234"), 1);
        EXPECT_EQ(device_.GetPinState(), kPinReady);
        // The PIN is changed only once the SIM is unlocked; a wrong old PIN is refused and does
        // not spoil the next try.
        EXPECT_EQ(device_.ChangePin("0000", "4321"), 0);
        EXPECT_EQ(device_.ChangePin("1234", "4321"), 1);
    }
    // The PUK sets the new PIN and unlocks in one step: the state is ready with no EnterPin in
    // between.
    Start({"--need-puk", "--quoted-cpin"});
    EXPECT_EQ(device_.GetPinState(), kPinSimPuk);
    EXPECT_EQ(device_.EnterPuk("87654321", "4321"), 0);
    EXPECT_EQ(device_.EnterPuk("12345678", "4321"), 1);
    EXPECT_EQ(device_.GetPinState(), kPinReady);
}

// A locked SIM refuses what needs it with "+CME ERROR:" or "+CMS ERROR:": each such command
// ends at that line with its failure value, instead of waiting out its time-out.
TEST_F(StatusOnSim, LockedSimRefusesAtOnce) {
    // One wait of 20 s is enough to break the 10 s bound below, so a single call among the four
    // that waits out its time-out fails the test.
    registry_.SetTiming("Command Timeout", 20000);
    registry_.SetTiming("List Timeout", 20000);
    Start({"--pin", "1234"});
    // AT+CMEE=1 asks for "+CME ERROR:" with a number in place of a bare ERROR.
    ASSERT_EQ(device_.SendInitString("AT+CMEE=1"), 1);
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device_.GetStoreSize(), -1);
    EXPECT_EQ(device_.ListMessages(), 0);
    EXPECT_EQ(device_.GetPhonebookStorage(), "");
    EXPECT_EQ(device_.GetSMSC(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(device_.GetPinState(), kPinSimPin);
}

// A model in "Models CPIN No Quote" gets its PIN without quotes, which such a device needs.
TEST_F(StatusOnSim, UnquotedPinForListedModels) {
    Start({"--pin", "1234", "--pin-unquoted"});
    // Until the list names the model, the PIN goes out in a form this sim refuses; that proves the
    // later success comes from the quirk.
    EXPECT_EQ(device_.EnterPin("1234"), 0);
    // Entries are separated by "|". The sim's model is RS-100, so the entry RS-1 has to match as a
    // part of the name, not as the whole.
    device_.cpinNoQuoteList = "XY|RS-1|";
    ASSERT_EQ(device_.ApplyModelQuirks(), 1);
    EXPECT_EQ(device_.EnterPin("1234"), 1);
    EXPECT_EQ(device_.GetPinState(), kPinReady);
    auto commands = sim_->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT+CPIN=1234"), commands.end());
}

TEST_F(StatusOnSim, ServiceCentre) {
    Start();
    EXPECT_EQ(device_.GetSMSC(), "+491710760000");
    // Setting the centre the device already has must succeed without sending a single command; the
    // count taken here marks where to look.
    size_t before = sim_->Commands().size();
    EXPECT_EQ(device_.SetDefaultSMSC("+491710760000"), 1);
    EXPECT_TRUE(CommandsAfter(before).empty());
    EXPECT_EQ(device_.SetDefaultSMSC("+4917212345"), 1);
    EXPECT_EQ(device_.GetSMSC(), "+4917212345");
    EXPECT_EQ(device_.GetDefaultSMSC(), "+4917212345");
    // The quote and the line break would close the AT+CSCA command and start a second one. The
    // number must be refused as a whole: nothing of it is sent and the centre set before stays.
    EXPECT_EQ(device_.SetSMSC("+49\"\r\nAT+CSCA=\"+1"), 0);
    EXPECT_FALSE(AnyCommandStartsWith("AT+CSCA=\"+49\""));
    EXPECT_EQ(device_.GetSMSC(), "+4917212345");
}

TEST_F(StatusOnSim, TextModeRejectedFallsBackToPdu) {
    Start({"--no-text-mode"});
    // Automatic may settle for PDU and still succeeds, while an explicit request for text fails
    // with 0 and leaves PDU in force.
    EXPECT_EQ(device_.SetMessageFormat(kFormatAutomatic), 1);
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatPdu);
    EXPECT_EQ(device_.GetMessageFormat(), kFormatPdu);
    EXPECT_EQ(device_.SetMessageFormat(kFormatText), 0);
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatPdu);
}

TEST_F(StatusOnSim, InitializeBringsTheDeviceUp) {
    Start();
    // Lines end in CR LF and the empty one is skipped. AT+CMGD=1,4 would delete every stored
    // message; the expected commands do not hold it, so start-up has to leave it out.
    device_.initText = "ATE0\r\nAT+CNMI=2,2,0,0,0\r\n\r\nAT+CMGD=1,4";
    device_.StoreDefaultSMSC("+4917212345");
    EXPECT_EQ(device_.Initialize(), 1);
    EXPECT_EQ(device_.states, std::vector<bool>{true});
    EXPECT_EQ(device_.CurrentMessageFormat(), kFormatText);
    EXPECT_EQ(device_.DeviceCharacterSet(), "GSM");
    EXPECT_EQ(device_.GetDeviceSMSC(), "+4917212345");
    EXPECT_EQ(device_.GetSMSC(), "+4917212345");
    // The whole list is compared in order, so an extra or moved command fails too. Text mode is
    // set before the init lines run. The list is read after the getters above, so whatever they
    // send counts as well.
    std::vector<std::string> expected = {"AT",       "AT",
                                         "AT+CGMM",  "AT+CMGF=1",
                                         "ATE0",     "AT+CNMI=2,2,0,0,0",
                                         "AT+CSCS?", "AT+CMGF?",
                                         "AT+CSCA?", "AT+CSCA=\"+4917212345\"",
                                         "AT+CSCA?"};
    EXPECT_EQ(sim_->Commands(), expected);
}

// Each init line is one command: one that holds a control byte is not sent, so it can neither
// become two commands nor be edited into another inside the device; the lines around it are.
TEST_F(StatusOnSim, InitLinesWithControlBytesAreNotSent) {
    // The stored message is the bait: if a delete command got through, the listing at the end
    // would not find it.
    Start({}, {{{"from", "+4930123"}, {"text", "keep me"}}});
    // Four 08 or 7F bytes would rub out "ATE0" in a device that edits its input, leaving
    // AT+CMGD=1,4 to run. The line with the zero byte needs its length of 15, or the string would
    // end at "ATE0" and be harmless.
    const std::string hostile[] = {"ATE0" + std::string(4, '\b') + "AT+CMGD=1,4",
                                   "ATE0\nAT+CMGD=1,4",
                                   "ATE0" + std::string(4, '\x7f') + "AT+CMGD=1,4",
                                   std::string("ATE0\0;+CMGD=1,4", 15),
                                   "ATE0\t+CMGD=1,4",
                                   "ATE0\x1b",
                                   "ATE0\x1a"};
    for (const std::string& line : hostile) {
        SCOPED_TRACE(::testing::PrintToString(line));
        const size_t before = sim_->Commands().size();
        device_.initText = "AT+CMEE=1\r\n" + line + "\r\nAT+CNMI=2,2,0,0,0";
        // One refused line makes the whole result 0, though its neighbours are sent. A bare LF
        // does not split a line: otherwise ATE0 would turn up among the commands.
        EXPECT_EQ(device_.SendInitStrings(), 0);
        EXPECT_EQ(device_.SendInitString(line), 0);
        // Covers both calls above: the second, which passes the line directly, must add nothing.
        EXPECT_EQ(CommandsAfter(before),
                  (std::vector<std::string>{"AT+CMEE=1", "AT+CNMI=2,2,0,0,0"}));
    }
    EXPECT_FALSE(AnyCommandStartsWith("AT+CMGD"));
    ASSERT_EQ(device_.SetMessageFormat(kFormatText), 1);
    EXPECT_EQ(device_.ListMessages(), 1);
}

TEST_F(StatusOnSim, DeviceThatStopsAnsweringFailsItsProbe) {
    Start();
    // A first answer shows that the later 0 comes from the unplugging.
    ASSERT_EQ(device_.Probe(), 1);
    sim_->Unplug();
    EXPECT_EQ(device_.Probe(), 0);
    EXPECT_EQ(device_.Initialize(), 0);
    // Both probes and the failed Initialize together leave exactly one state, false.
    EXPECT_EQ(device_.states, std::vector<bool>{false});
}

}  // namespace
}  // namespace revovu::test
