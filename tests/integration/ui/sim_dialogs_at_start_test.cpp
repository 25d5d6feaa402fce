// The SIM dialogs answering the start's bring-up: the PIN typed into the dialog unlocks the
// SIM and never reaches the COM log; the PUK dialog's confirmation loop runs before the PUK is
// sent.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ui_fixture.h"

namespace revovu::test {
namespace {

class SimDialogsAtStart : public DialogTest {
  protected:
    // A port that asks for the PIN at start, with no PIN stored, logging to the file.
    static void ConfigureAsking(const std::string& portName, const std::string& log) {
        Configure(portName);
        auto key =
            reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + portName);
        key->WriteNumber("Query PIN", 1);
        key->WriteString("COM Log-File", log);
    }
    static std::string Read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int32_t StateOf(const SimProcess& sim) {
        PortState state;
        return component_.ports().GetPortState(sim.port(), state) ? state.state : -1;
    }
};

TEST_F(SimDialogsAtStart, ThePinTypedIntoTheDialogUnlocksTheSimAndStaysOutOfTheLog) {
    SimProcess& sim = StartSim({"--pin", "97531"});
    const std::string log = registry_.dir() + "/com.log";
    ConfigureAsking(sim.port(), log);
    toolkit_->forms = {act::EnterPin("97531", false)};
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), kPortReady);
    EXPECT_EQ(toolkit_->asked, std::vector<std::string>{"form: PIN"});
    const std::string traffic = Read(log);
    EXPECT_NE(traffic.find("AT+CPIN"), std::string::npos);
    EXPECT_EQ(traffic.find("97531"), std::string::npos);
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_FALSE(stored.GetSavePin()) << "the dialog's save choice";
    EXPECT_EQ(stored.GetPin(), "") << "not saved";
}

TEST_F(SimDialogsAtStart, APukWithAMismatchedConfirmationIsNotSentUntilItMatches) {
    SimProcess& sim = StartSim({"--pin", "1234", "--need-puk", "--puk", "12345678"});
    ConfigureAsking(sim.port(), registry_.dir() + "/com.log");
    toolkit_->forms = {{act::Type("puk", "12345678"), act::Type("pin", "4321"),
                        act::Type("confirmation", "4312"), act::Ok(), act::Type("pin", "4321"),
                        act::Type("confirmation", "4321"), act::Ok()}};
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), kPortReady);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: PUK",
                  "message: The PIN and its confirmation are not identical. The confirmation must "
                  "be the same as the PIN.",
                  "refused: ok"}));
    EXPECT_EQ(CountCommands(sim, "AT+CPIN=\""), 1u) << "one PUK command, the matching one";
}

}  // namespace
}  // namespace revovu::test
