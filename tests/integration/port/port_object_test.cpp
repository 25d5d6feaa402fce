// The port object on revovu-sim: loading and connecting, the start-up sequence with the model
// lists and init lines from the registry, the state word, the stored PIN entered without
// showing up in the COM log or the registry, and closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/pin_scramble.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "port_fixture.h"

namespace revovu::test {
namespace {

using Commands = std::vector<std::string>;

std::optional<reg::Key> PortKey(const std::string& name) {
    return reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + name);
}

// Every value of every key, as stored: what a look into the database would show.
std::string EveryValue(const reg::Key& key) {
    std::string all;
    for (const char* name : {"Port", "Default SMSC", "Own Number", "Init", "Modem", "PIN"}) {
        if (auto value = key.ReadValue(name)) {
            all += value->data;
        }
    }
    return all;
}

class PortObject : public PortOnSim {
  protected:
    PortObject() : PortOnSim({"--pin", "4711", "--model", "RS-100 Mk2"}) {}
};

TEST_F(PortObject, LoadsConnectsAndInitialisesWithTheRegistrysLinesAndLists) {
    ASSERT_EQ(port_.Disconnect(), 1);
    auto key = PortKey(sim_.port());
    key->WriteString("Init", "AT+CNMI=2,2,0,0,0|AT+CMEE=1");
    key->WriteString("Own Number", "+4917099999");
    auto configs =
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\Modem Configs");
    configs->WriteString("Models PDU No SMSC", "Other|RS-100|");
    configs->WriteString("Models CPIN No Quote", "Nothing like it|");

    ASSERT_EQ(port_.LoadSettings(true), 1);
    EXPECT_EQ(port_.IsConnected(), 1);
    ASSERT_EQ(port_.EnterPin("4711"), 1);
    size_t mark = Mark();
    port_.SetState(kPortFailed | kPortMarked);
    EXPECT_EQ(port_.Initialize(), 1);
    EXPECT_EQ(port_.GetState(), kPortReady | kPortMarked) << "failed cleared, mark kept";
    EXPECT_EQ(port_.SmscInPdu(), 0) << "RS-100 Mk2 matches RS-100";
    EXPECT_EQ(port_.QuotePin(), 1);
    Commands sent = CommandsSince(mark);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "AT+CNMI=2,2,0,0,0"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "AT+CMEE=1"), sent.end());
    EXPECT_EQ(port_.GetOwnNumber(), "+4917099999");
}

TEST_F(PortObject, AConnectThatFailsIsReported) {
    ASSERT_EQ(port_.Disconnect(), 1);
    sim_.Unplug();
    EXPECT_EQ(port_.LoadSettings(true), 0);
    EXPECT_EQ(port_.IsConnected(), 0);
    EXPECT_EQ(port_.LoadSettings(false), 1);
}

TEST_F(PortObject, ADeviceThatDoesNotAnswerMarksThePortFailed) {
    registry_.SetTiming("Command Timeout", 50);
    sim_.Unplug();
    EXPECT_EQ(port_.Initialize(), 0);
    EXPECT_EQ(port_.GetState(), kPortReady | kPortFailed);
}

TEST_F(PortObject, TheStoredPinIsEnteredAndShownNowhere) {
    ASSERT_EQ(port_.SetPin(true, "4711"), 1);
    ASSERT_EQ(port_.GetPinState(), kPinSimPin);
    PortKey(sim_.port())->WriteString("COM Log-File", logPath_);

    CPort loaded(sim_.port());
    ASSERT_EQ(port_.Disconnect(), 1);
    ASSERT_EQ(loaded.LoadSettings(true), 1);
    EXPECT_EQ(loaded.GetPin(), "4711");
    size_t mark = Mark();
    EXPECT_EQ(loaded.EnterStoredPin(), 1);
    EXPECT_EQ(loaded.GetPinState(), kPinReady);
    ASSERT_GE(sim_.Commands().size(), mark + 1);
    EXPECT_EQ(sim_.Commands()[mark], "AT+CPIN=\"4711\"");

    EXPECT_NE(ComLog().find("Write(" + sim_.port() + "): AT+CPIN="), std::string::npos);
    EXPECT_EQ(ComLog().find("4711"), std::string::npos) << ComLog();
    std::string stored = EveryValue(*PortKey(sim_.port()));
    EXPECT_EQ(stored.find("4711"), std::string::npos);
    EXPECT_EQ(stored.find(ScramblePin("4711")), std::string::npos);
    EXPECT_EQ(loaded.ClosePort(), 1);
    EXPECT_EQ(loaded.IsConnected(), 0);
}

TEST_F(PortObject, NoStoredPinMeansNothingIsSent) {
    struct Case {
        bool save;
        const char* pin;
    };
    for (Case c : {Case{false, "4711"}, Case{true, ""}}) {
        ASSERT_EQ(port_.SetPin(c.save, c.pin), 1);
        size_t mark = Mark();
        EXPECT_EQ(port_.EnterStoredPin(), kNoStoredPin) << c.save << " " << c.pin;
        EXPECT_EQ(CommandsSince(mark), Commands{"AT"}) << c.save << " " << c.pin;
    }
    EXPECT_EQ(port_.GetPinState(), kPinSimPin) << "no try was spent";
}

std::optional<uint32_t> PinRefusedValue(const std::string& port) {
    uint32_t value = 0;
    if (!PortKey(port)->ReadNumber("PIN Refused", value)) {
        return std::nullopt;
    }
    return value;
}

// The refusal outlives the port object: a port loaded at the next start sends nothing, and
// only a PIN a person gave lifts the mark.
TEST_F(PortObject, AStoredPinTheSimRefusedIsMarkedAndNeverSentAgain) {
    ASSERT_EQ(port_.SetPin(true, "9999"), 1);
    EXPECT_EQ(PinRefusedValue(sim_.port()), 0u);
    EXPECT_EQ(port_.EnterStoredPin(), kStoredPinRefused);
    EXPECT_TRUE(port_.GetPinRefused());
    EXPECT_EQ(PinRefusedValue(sim_.port()), 1u);
    EXPECT_NE(ComLog().find("EnterStoredPin(" + sim_.port() + "): the SIM refused the stored PIN"),
              std::string::npos)
        << ComLog();

    ASSERT_EQ(port_.Disconnect(), 1);
    CPort next(sim_.port());
    ASSERT_EQ(next.LoadSettings(true), 1);
    EXPECT_TRUE(next.GetPinRefused());
    const size_t mark = Mark();
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(next.EnterStoredPin(), kStoredPinRefused);
    }
    EXPECT_EQ(sim_.Commands().size(), mark) << "nothing sent";
    ASSERT_EQ(next.SaveSettings(), 1);
    EXPECT_EQ(PinRefusedValue(sim_.port()), 1u) << "saving keeps the mark";

    ASSERT_EQ(next.SetPin(true, "4711"), 1);
    EXPECT_EQ(PinRefusedValue(sim_.port()), 0u);
    EXPECT_EQ(next.EnterStoredPin(), kStoredPinAccepted);
    EXPECT_EQ(ComLog().find("9999"), std::string::npos) << ComLog();
    EXPECT_EQ(ComLog().find("4711"), std::string::npos) << ComLog();
}

TEST_F(PortObject, ForgettingTheRefusalWritesOnlyTheMark) {
    ASSERT_EQ(port_.SetPin(true, "9999"), 1);
    ASSERT_EQ(port_.EnterStoredPin(), kStoredPinRefused);
    port_.SetModem("changed, not saved");
    EXPECT_TRUE(port_.ForgetPinRefusal());
    EXPECT_EQ(PinRefusedValue(sim_.port()), 0u);
    CPort loaded(sim_.port());
    ASSERT_EQ(loaded.LoadSettings(false), 1);
    EXPECT_FALSE(loaded.GetPinRefused());
    EXPECT_EQ(loaded.GetPin(), "9999");
    EXPECT_EQ(loaded.GetModem(), "");

    CPort unconfigured("/dev/revovu-no-such-port");
    EXPECT_FALSE(unconfigured.ForgetPinRefusal()) << "no key is made for it";
    EXPECT_FALSE(reg::Key::Open(reg::Root::LocalMachine,
                                std::string(kComponentKey) + "\\/dev/revovu-no-such-port"));
}

TEST_F(PortObject, ClosingDisconnectsAndSaves) {
    port_.SetModem("Generic GSM");
    EXPECT_EQ(port_.ClosePort(), 1);
    EXPECT_EQ(port_.IsConnected(), 0);
    std::string modem;
    EXPECT_TRUE(PortKey(sim_.port())->ReadString("Modem", modem));
    EXPECT_EQ(modem, "Generic GSM");
    std::string ports;
    reg::Key::Open(reg::Root::LocalMachine, kComponentKey)->ReadString("Ports", ports);
    EXPECT_EQ(ports, sim_.port() + "|");
}

// Numbers as a person types them into the registry, with blanks, brackets, dashes and dots:
// the start-up sets the centre without them, in text mode and in PDU mode, and a message goes
// out through it.
struct ModeCase {
    const char* name;
    std::vector<std::string> simArgs;
    int32_t format;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedNumbers : public PortOnSim, public ::testing::WithParamInterface<ModeCase> {
  protected:
    TypedNumbers() : PortOnSim(GetParam().simArgs) {}
};

TEST_P(TypedNumbers, StartUpAndSendTakeThemWithoutSeparators) {
    ASSERT_EQ(port_.Disconnect(), 1);
    auto key = PortKey(sim_.port());
    key->WriteString("Default SMSC", "+49 172 2270333");
    key->WriteString("Own Number", "+49 (171) 555-12.34");
    ASSERT_EQ(port_.LoadSettings(true), 1);
    size_t mark = Mark();
    ASSERT_EQ(port_.Initialize(), 1);
    EXPECT_EQ(port_.CurrentMessageFormat(), GetParam().format);
    EXPECT_EQ(port_.GetState(), kPortReady);
    Commands sent = CommandsSince(mark);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "AT+CSCA=\"+491722270333\""), sent.end());
    EXPECT_EQ(port_.GetDefaultSMSC(), "+491722270333");
    EXPECT_EQ(port_.GetDeviceSMSC(), "+491722270333");
    EXPECT_EQ(port_.GetOwnNumber(), "+491715551234");

    ASSERT_EQ(port_.SendMessage("+4917012345", "Hi"), 1);
    auto submits = sim_.Submits();
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_TRUE(submits[0]["accepted"].get<bool>());
    if (GetParam().format == kFormatPdu) {
        EXPECT_TRUE(submits[0]["pdu"].get<std::string>().starts_with("0791947122723033"))
            << submits[0].dump();
    } else {
        EXPECT_EQ(submits[0]["da"], "+4917012345");
    }
}

const ModeCase kModes[] = {
    {"text", {}, kFormatText},
    {"pdu", {"--no-text-mode"}, kFormatPdu},
};

INSTANTIATE_TEST_SUITE_P(Modes, TypedNumbers, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace revovu::test
