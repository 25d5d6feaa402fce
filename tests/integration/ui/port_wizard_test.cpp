// The port wizard on a device of revovu-sim: connecting, probing and unlocking, the
// initialisation commands with "User defined", attaching services, and the Ports page that
// attaches the port after Finish.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "services/service_list.h"
#include "ui/port_wizard.h"
#include "ui_fixture.h"

namespace revovu::test {
namespace {

// Zero-based index of the Ports page in the settings sheet; act::ShowPage takes it.
constexpr size_t kPorts = 1;

// A test queues one script of steps for each form that will open, in the order of opening, and
// runs the wizard on port_. The toolkit notes forms, messages and refused actions in asked, so
// comparing that list whole also proves that nothing else came up. What the wizard stored is read
// back from the registry.
class PortWizard : public DialogTest {
  protected:
    // The wizard on a new port; the result, and the port in port_.
    ui::FormResult RunWizard(Script script) {
        // This replaces the whole queue with a single script. A test in which the wizard opens a
        // further dialog, such as the one for the PUK, has to fill forms itself and call RunModal
        // directly.
        toolkit_->forms = {std::move(script)};
        ui::PortWizard wizard(component_, port_);
        return ui::RunModal(wizard);
    }
    // Reads the commands kept for "User defined", which have a key of their own for each port: for
    // a port COM7 that is "Modem Configs\User COM7" below the component's key.
    static std::string UserInit(const std::string& portName) {
        return StoredString(std::string(kComponentKey) + "\\Modem Configs\\User " + portName,
                            "Init");
    }
    static std::string PortValue(const std::string& portName, const std::string& name) {
        return StoredString(std::string(kComponentKey) + "\\" + portName, name);
    }
    // Makes a predefined modem type: its name goes into the "Modems" list and its commands,
    // separated by "|", into a key named after it. The list is written anew with this type and
    // "Other", so a second call would drop the first type from the list.
    static void DefineModem(const std::string& type, const std::string& init) {
        auto configs = reg::Key::Create(reg::Root::LocalMachine,
                                        std::string(kComponentKey) + "\\Modem Configs");
        configs->WriteString("Modems", type + "|Other|");
        reg::Key::Create(reg::Root::LocalMachine, configs->path() + "\\" + type)
            ->WriteString("Init", init);
    }

    // Outlives the wizard that works on it, so a test can still close the connection after
    // RunWizard has returned.
    CPort port_;
};

// Compares the complete set of buttons, so a button left out of the braces is expected at its
// default, not ignored. The lambda copies buttons because the step runs long after this function
// has returned.
Step ExpectButtons(ui::WizardButtons buttons) {
    return [=](ui::Form& form) { EXPECT_EQ(form.wizardButtons(), buttons) << form.activeIndex(); };
}

// The first script belongs to the settings sheet, the second to the wizard. Click("add") returns
// when the wizard has closed, so the Look after it already sees the new row. Selecting row 0 on
// the last wizard page gives Office, stored without a port, the port just added.
TEST_F(PortWizard, APortAddedOnThePortsPageIsAttachedWithTheServicesChosen) {
    SimProcess& sim = StartSim();
    {
        // The service is stored before SyncInit, so that the wizard of the started component has a
        // row to offer on its last page.
        CServiceList list;
        CService office;
        office.name = "Office";
        ASSERT_TRUE(list.Add(office));
    }
    component_.SyncInit();
    toolkit_->answers = {ui::Answer::No};  // the spoolers stay off
    toolkit_->forms = {
        {act::ShowPage(kPorts), act::Click("add"), Look([&](ui::Page& page) {
             const ui::ReportList rows = page.Get("ports").list;
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows.row(0), (ui::ReportList::Cells{sim.port(), "OK"}));
         }),
         act::Ok()},
        {ExpectButtons({.next = true}), act::Type("port", sim.port()), act::Next(),
         ExpectButtons({.back = true, .next = true}), act::Next(),
         ExpectButtons({.back = true, .next = true}), act::Next(),
         ExpectButtons({.back = true, .finish = true}), act::SelectRows("services", {0}),
         act::Finish()},
    };
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(PortNames(), std::vector<std::string>{sim.port()});
    // The list ends each name with "|", so a single port is stored as its name and one "|".
    EXPECT_EQ(StoredString(kComponentKey, "Ports"), sim.port() + "|");
    // A second list loaded from the registry shows what was saved, not what the component holds in
    // memory.
    CServiceList stored;
    stored.LoadAll();
    CService office;
    ASSERT_TRUE(stored.Find("Office", office));
    EXPECT_EQ(office.port, sim.port());
}

// The wizard is cancelled on its second page, after Next has connected. By then the port's own key
// has been written; what Cancel prevents is the entry in the list of ports, which is why PortNames
// is empty while PortValue finds the name.
TEST_F(PortWizard, ACancelledWizardAddsNoPort) {
    SimProcess& sim = StartSim();
    component_.SyncInit();
    toolkit_->forms = {
        {act::ShowPage(kPorts), act::Click("add"),
         Look([](ui::Page& page) { EXPECT_EQ(page.Get("ports").list.size(), 0u); }), act::Cancel()},
        {act::Type("port", sim.port()), act::Next(), act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_TRUE(PortNames().empty());
    EXPECT_EQ(PortValue(sim.port(), "Port"), sim.port()) << "its saved settings stay";
}

TEST_F(PortWizard, APortThatCannotBeOpenedIsNamedAndTheWizardStays) {
    SimProcess& sim = StartSim();
    // Keeps the line open until the end of the test, so that the wizard's own attempt to connect
    // fails.
    CPort holder(sim.port());  // another program holds the line
    ASSERT_TRUE(holder.Connect());
    component_.SyncInit();
    const std::string message =
        "Unable to connect to the port " + sim.port() + ". Possibly the port is already in use.";
    // Two names fail in turn, the held port and "a|b", and page 0 stays in front. COM8 is then
    // chosen without Next, so no connection is tried and no third message follows.
    EXPECT_EQ(RunWizard({act::Type("port", sim.port()), act::Next(), act::ExpectActivePage(0),
                         act::Type("port", "a|b"), act::Next(), act::ChooseText("port", "COM8"),
                         act::ExpectText("port", "COM8"), act::Cancel()}),
              ui::FormResult::Cancel);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: ", "message: " + message, "refused: next",
                                        "message: Unable to connect to the port a|b. Possibly the "
                                        "port is already in use.",
                                        "refused: next"}));
}

// The SIM wants a PIN, yet the wizard goes on to page 2 because queryPin is not ticked. Typing
// into the disabled field does not end the script: the toolkit notes "refused: type pin" and the
// next step runs.
TEST_F(PortWizard, WithoutQueryPinNoPinIsSentAndThePinFieldsAreDisabled) {
    SimProcess& sim = StartSim({"--pin", "1234"});
    component_.SyncInit();
    EXPECT_EQ(
        RunWizard({act::Type("port", sim.port()), act::Next(), act::ExpectEnabled("pin", false),
                   act::ExpectEnabled("savePin", false), act::Type("pin", "1234"), act::Next(),
                   act::ExpectActivePage(2), act::Cancel()}),
        ui::FormResult::Cancel);
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: ", "refused: type pin"}));
    // The "=" restricts the count to commands that hand over a PIN; a mere question, AT+CPIN?,
    // does not count.
    EXPECT_EQ(CountCommands(sim, "AT+CPIN="), 0u);
}

// 9999 uses up one of the three tries and leaves page 1 in front, so 1234 can be typed over it and
// the second Next succeeds. The PIN, the tick and the own number are stored at that Next, since
// the script cancels right after it.
TEST_F(PortWizard, AWrongPinKeepsThePinPageAndTheRightOneIsStored) {
    SimProcess& sim = StartSim({"--pin", "1234", "--pin-tries", "3"});
    component_.SyncInit();
    EXPECT_EQ(RunWizard({act::Type("port", sim.port()), act::Next(), act::Check("queryPin", true),
                         act::ExpectEnabled("pin", true), act::Type("pin", "9999"), act::Next(),
                         act::ExpectActivePage(1), act::Type("pin", "1234"),
                         act::Type("ownNumber", "+4917012345"), act::Next(),
                         act::ExpectActivePage(2), act::Cancel()}),
              ui::FormResult::Cancel);
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{
                                   "form: ", "message: The PIN is not correct.", "refused: next"}));
    // A new object with the same name takes its values from the stored settings; port_ would
    // merely show what the wizard left in memory.
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_EQ(stored.GetPin(), "1234");
    EXPECT_TRUE(stored.GetQueryPin());
    EXPECT_EQ(stored.GetOwnNumber(), "+4917012345");
}

// With the SIM blocked, Next on the PIN page opens the PUK dialog, which takes the second script.
// The wrong PUK gives a message and a refused Next; the following Next opens the dialog again,
// takes the third script and reaches page 2.
TEST_F(PortWizard, ABlockedSimTakesThePukFromTheDialog) {
    SimProcess& sim = StartSim({"--pin", "1234", "--need-puk", "--puk", "12345678"});
    component_.SyncInit();
    // Scripts are used in the order in which forms open, so the two PUK dialogs must follow the
    // wizard here, the failing one first.
    toolkit_->forms = {{act::Type("port", sim.port()), act::Next(), act::Check("queryPin", true),
                        act::Next(), act::Next(), act::ExpectActivePage(2), act::Cancel()},
                       act::EnterPuk("00000000", "4321"),
                       act::EnterPuk("12345678", "4321")};
    ui::PortWizard wizard(component_, port_);
    ui::RunModal(wizard);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: ", "form: PUK",
                  "message: The PUK is not correct or you have entered an invalid PIN.",
                  "refused: next", "form: PUK"}));
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_EQ(stored.GetPin(), "4321") << "the new PIN";
}

// Choosing "Sim Modem" shows its stored "ATE0|AT+CMEE=1" as two lines. Typing into them switches
// the choice to "User defined", and going to "Sim Modem" and back brings the edited text again, so
// the edit is kept apart from the predefined commands.
TEST_F(PortWizard, APredefinedModemShowsItsCommandsAndAnEditMakesThemTheUsersOwn) {
    SimProcess& sim = StartSim();
    DefineModem("Sim Modem", "ATE0|AT+CMEE=1");
    component_.SyncInit();
    const std::string edited = "ATE0\r\nAT+CMEE=2";
    EXPECT_EQ(
        RunWizard({act::Type("port", sim.port()), act::Next(), act::Next(),
                   Look([](ui::Page& page) {
                       // "User defined" stands before the types from the "Modems" value, which
                       // follow in their stored order.
                       EXPECT_EQ(page.Get("modem").items,
                                 (std::vector<std::string>{"User defined", "Sim Modem", "Other"}));
                   }),
                   act::ChooseText("modem", "Sim Modem"),
                   act::ExpectText("init", "ATE0\r\nAT+CMEE=1"), act::Type("init", edited),
                   act::ExpectText("modem", "User defined"), act::ChooseText("modem", "Sim Modem"),
                   act::ChooseText("modem", "User defined"), act::ExpectText("init", edited),
                   act::Next(), act::ExpectActivePage(3), act::Cancel()}),
        ui::FormResult::Cancel);
    // The edited commands are stored twice, under the port's "User" key and in the port's own
    // settings, and keep their line breaks instead of the "|" of the predefined types.
    EXPECT_EQ(UserInit(sim.port()), edited);
    EXPECT_EQ(PortValue(sim.port(), "Init"), edited);
    EXPECT_EQ(PortValue(sim.port(), "Modem"), "User defined");
    EXPECT_EQ(CountCommands(sim, "AT+CMEE=2"), 1u) << "initialised with the commands";
}

// An error answer to a command leaves page 2 in front, so the commands can be corrected there. The
// entry "refused: next" shows that the wizard did not move on.
TEST_F(PortWizard, InitialisationCommandsTheDeviceRefusesKeepTheWizardOnTheirPage) {
    SimProcess& sim = StartSim();
    component_.SyncInit();
    RunWizard({act::Type("port", sim.port()), act::Next(), act::Next(),
               act::Type("init", "AT+NOSUCHCOMMAND"), act::Next(), act::ExpectActivePage(2),
               act::Cancel()});
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: ", "message: An error has occurred while initializing the modem.",
                  "refused: next"}));
}

TEST_F(PortWizard, APinTypedInTheWizardNeverReachesTheComLog) {
    SimProcess& sim = StartSim({"--pin", "24680"});
    const std::string log = registry_.dir() + "/com.log";
    // The log file is named before SyncInit, so that the component starts with logging in place.
    ComponentKey()->WriteString("Log-File", log);
    component_.SyncInit();
    RunWizard({act::Type("port", sim.port()), act::Next(), act::Check("queryPin", true),
               act::Type("pin", "24680"), act::Next(), act::ExpectActivePage(2), act::Cancel()});
    // The port is closed first, so that it adds no more traffic while the text is read and
    // searched.
    port_.Disconnect();
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // This check gives the next one its meaning: an empty or absent log would not contain the PIN
    // either.
    EXPECT_NE(text.str().find("AT+CPIN"), std::string::npos) << "the traffic is logged";
    EXPECT_EQ(text.str().find("24680"), std::string::npos);
}

}  // namespace
}  // namespace revovu::test
