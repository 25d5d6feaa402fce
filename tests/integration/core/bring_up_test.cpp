// Bringing a port up at start when its SIM asks for a PIN or PUK: the stored PIN first, then
// the dialogs, with what the user answers; and the states no dialog can answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/component.h"
#include "device/port.h"
#include "platform/registry.h"
#include "platform/timing.h"
#include "platform/ui_toolkit.h"
#include "scripted_toolkit.h"
#include "sim_process.h"
#include "temp_registry.h"

namespace revovu {
namespace {

using test::ScriptedToolkit;
using test::SimProcess;

class BringUp : public testing::Test {
  protected:
    BringUp() {
        for (const char* delay : {"DTR Settle", "Disconnect Settle", "After PIN Entered"}) {
            registry_.SetTiming(delay, 0);
        }
        ui::SetToolkit(toolkit_);
    }
    ~BringUp() override { ui::SetToolkit(nullptr); }

    // A configured port that asks for the PIN at start, with a stored PIN (or none).
    void Configure(const SimProcess& sim, const std::string& storedPin) {
        CPort port(sim.port());
        port.LoadSettings(false);
        port.SetQueryPin(1);
        ASSERT_EQ(port.SetPin(!storedPin.empty(), storedPin), 1);
    }

    // The PIN dialog as the person sees it and fills it in.
    static test::Script PinScript(const std::string& prompt, const std::string& pin) {
        test::Script script = test::act::EnterPin(pin);
        script.insert(script.begin(), test::act::ExpectText("prompt", prompt));
        return script;
    }

    std::vector<std::string> PinCommands(const SimProcess& sim) {
        std::vector<std::string> commands;
        for (const std::string& command : sim.Commands()) {
            if (command.starts_with("AT+CPIN=")) {
                commands.push_back(command);
            }
        }
        return commands;
    }

    int32_t StateOf(const SimProcess& sim) {
        PortState state;
        return component_.ports().GetPortState(sim.port(), state) ? state.state : -1;
    }

    test::TempRegistry registry_;
    std::shared_ptr<ScriptedToolkit> toolkit_ = std::make_shared<ScriptedToolkit>();
    CComponent component_;
};

TEST_F(BringUp, ARightStoredPinNeedsNoDialog) {
    SimProcess sim({"--pin", "1234"});
    Configure(sim, "1234");
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), 1);
    component_.SyncExit();
    EXPECT_TRUE(toolkit_->asked.empty());
    EXPECT_EQ(PinCommands(sim), std::vector<std::string>{"AT+CPIN=\"1234\""});
}

TEST_F(BringUp, AWrongStoredPinIsTriedOnceThenTheUserIsAskedUntilRight) {
    SimProcess sim({"--pin", "1234", "--pin-tries", "3"});
    Configure(sim, "9999");
    const std::string prompt =
        "Enter the PIN of the SIM Card in the device on port \"" + sim.port() + "\".";
    toolkit_->forms = {PinScript(prompt, "1111"), PinScript(prompt, "1234")};
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), 1);
    component_.SyncExit();
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{
                                   "form: PIN", "message: The PIN is not correct.", "form: PIN"}));
    EXPECT_EQ(PinCommands(sim), (std::vector<std::string>{"AT+CPIN=\"9999\"", "AT+CPIN=\"1111\"",
                                                          "AT+CPIN=\"1234\""}));
    // The typed PIN is stored for the next start.
    CPort again(sim.port());
    again.LoadSettings(false);
    EXPECT_EQ(again.GetPin(), "1234");
}

// After the SIM refused the stored PIN, the next start asks at once; the typed PIN is stored,
// and a fresh SIM at the start after takes it without a dialog.
TEST_F(BringUp, ATypedPinLiftsTheRefusalOfTheStoredOne) {
    SimProcess sim({"--pin", "1234", "--pin-tries", "3"});
    Configure(sim, "9999");
    component_.SyncInit();  // refused, and the scripted user cancels
    component_.SyncExit();
    toolkit_->forms = {test::act::EnterPin("1234")};
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), 1);
    component_.SyncExit();
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: PIN", "form: PIN"}));
    EXPECT_EQ(PinCommands(sim), (std::vector<std::string>{"AT+CPIN=\"9999\"", "AT+CPIN=\"1234\""}));
    uint32_t mark = 99;
    ASSERT_TRUE(
        reg::Key::Open(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + sim.port())
            ->ReadNumber("PIN Refused", mark));
    EXPECT_EQ(mark, 0u);

    sim.Replug();  // locked again
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), 1);
    component_.SyncExit();
    EXPECT_EQ(toolkit_->asked.size(), 2u) << "no dialog";
    EXPECT_EQ(PinCommands(sim).back(), "AT+CPIN=\"1234\"");
}

TEST_F(BringUp, CancellingThePinDialogLeavesThePortNotBroughtUp) {
    SimProcess sim({"--pin", "1234"});
    Configure(sim, "");
    component_.SyncInit();  // the scripted user cancels
    EXPECT_EQ(toolkit_->asked.size(), 1u);
    EXPECT_TRUE(PinCommands(sim).empty());
    EXPECT_NE(StateOf(sim), -1);  // still in the list
    EXPECT_EQ(component_.BringUpPorts(sim.port(), false), 0);
    component_.SyncExit();
}

TEST_F(BringUp, ABlockedSimTakesThePukAndTheNewPin) {
    SimProcess sim({"--pin", "1234", "--need-puk", "--puk", "12345678"});
    Configure(sim, "");
    toolkit_->forms = {test::act::EnterPuk("00000000", "4321"),
                       test::act::EnterPuk("12345678", "4321")};
    component_.SyncInit();
    EXPECT_EQ(StateOf(sim), 1);
    component_.SyncExit();
    ASSERT_EQ(toolkit_->asked.size(), 3u);
    EXPECT_EQ(toolkit_->asked[1],
              "message: The PUK is not correct or you have entered an invalid PIN.");
    CPort again(sim.port());
    again.LoadSettings(false);
    EXPECT_EQ(again.GetPin(), "4321");
}

TEST_F(BringUp, APortThatDoesNotAskForThePinIsNotQueriedEvenIfItsSimWantsOne) {
    SimProcess sim({"--pin", "1234"});
    CPort port(sim.port());
    port.LoadSettings(false);
    ASSERT_EQ(port.SaveSettings(), 1);
    component_.SyncInit();
    component_.SyncExit();
    auto commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "AT+CPIN?"), 0);
    EXPECT_TRUE(PinCommands(sim).empty());
    EXPECT_TRUE(toolkit_->asked.empty());
}

}  // namespace
}  // namespace revovu
