// The device properties of a port in service: what opening reads, the refresh thread and how
// it stops, the service centre, the change-PIN loop, the initialisation commands and the line
// settings.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>

#include "ui/device_properties.h"
#include "ui_fixture.h"

namespace revovu::test {
namespace {

// Drives the device properties sheet with scripted steps against a simulated device and checks
// what reached the device, the port list and the registry. A test starts a sim with its port in
// service, hands Show a script, and the steps run inside the modal loop until Ok or Cancel closes
// the sheet. The toolkit records each form, message and refused Ok in its asked list, so the order
// of that list shows which path the sheet took. The refresh runs on its own thread meanwhile, and
// its AT+CSQ commands serve as the sign that it is alive or has ended.
constexpr size_t kInit = 1;
// Pages count from 0, so this is the third one; the service centre field is on page 0.
constexpr size_t kLine = 2;

// The short refresh setting lets a test see several polls without a long wait.
class DeviceProperties : public DialogTest {
  protected:
    DeviceProperties() { registry_.SetTiming("Device Properties Refresh", 20); }

    // A port in service on a sim with those options.
    SimProcess& StartWithPort(std::vector<std::string> args = {}) {
        SimProcess& sim = StartSim(std::move(args));
        Configure(sim.port());
        component_.SyncInit();
        return sim;
    }
    // The script goes to the front because the sheet is the first form to open. Scripts for
    // dialogs opened from it must already be in the list, in the order they will appear.
    ui::FormResult Show(const SimProcess& sim, Script script) {
        toolkit_->forms.push_front(std::move(script));
        ui::DevicePropertiesSheet sheet(component_, sim.port());
        return ui::RunModal(sheet);
    }
};

// Waits instead of comparing once, since the refresh fills these fields at a time the script
// cannot know. The step captures by value because it runs after this function has returned.
Step AwaitShown(std::string operatorName, int64_t signal) {
    return act::WaitUntil([=](ui::Form& form) {
        return form.activePage().Get("operator").text == operatorName &&
               form.activePage().Get("signal").progress == signal;
    });
}

TEST_F(DeviceProperties, OpeningShowsTheDeviceAndTheRefreshKeepsItFreshUntilCancel) {
    SimProcess& sim = StartWithPort({"--manufacturer", "Simtek", "--model", "S-1", "--operator",
                                     "Testnet", "--signal", "17", "--smsc", "+491710760000"});
    Show(sim, {act::ExpectText("port", sim.port()), act::ExpectText("manufacturer", "Simtek"),
               act::ExpectText("model", "S-1"), AwaitShown("Testnet", 17),
               act::WaitUntil([&](ui::Form&) { return CountCommands(sim, "AT+CSQ") >= 3; }),
               act::Cancel()});
    const size_t polls = CountCommands(sim, "AT+CSQ");
    // Long enough for a refresh that outlived the sheet to send another AT+CSQ and change the
    // count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(CountCommands(sim, "AT+CSQ"), polls) << "the refresh ended with the sheet";
}

TEST_F(DeviceProperties, ASignalThatIsNotKnownShowsAnEmptyBar) {
    SimProcess& sim = StartWithPort({"--operator", "Testnet", "--signal", "99"});
    // Waiting for the operator name as well keeps a bar that is 0 only because nothing has been
    // read yet from passing.
    Show(sim, {AwaitShown("Testnet", 0), act::Cancel()});
    EXPECT_EQ(ui::ShownSignal(99), 0);
    EXPECT_EQ(ui::ShownSignal(-1), 0);
    EXPECT_EQ(ui::ShownSignal(31), 31);
}

// The refresh waits for the port list, whose holder waits for a window of the sheet's thread:
// Cancel must keep that thread's messages flowing while it waits for the refresh to end.
TEST_F(DeviceProperties, CancelStopsTheRefreshWhileDispatchingTheSheetThreadsMessages) {
    SimProcess& sim = StartWithPort();
    std::atomic<bool> delivered = false;
    // The window belongs to this thread, so a SendMessage from another thread returns only once
    // this one dispatches messages.
    const WindowHandle window = CreateHiddenWindow("test", [&](uint32_t, intptr_t, intptr_t) {
        delivered = true;
        return intptr_t{0};
    });
    std::future<void> holder;
    std::atomic<bool> closed = false;
    // A deadlock would hang the whole run, so this thread gives the sheet 1500 waits of 10 ms,
    // about 15 seconds, and then ends the process.
    std::thread watchdog([&] {
        for (int i = 0; i < 1500 && !closed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!closed) {
            ADD_FAILURE() << "the sheet never closed";
            // _Exit runs no destructors and need not flush streams, so the failure text is written
            // out and the sim killed by hand.
            std::fflush(nullptr);
            kill(sim.pid(), SIGKILL);  // it holds the test's output open
            std::_Exit(1);
        }
    });
    // One poll seen means the refresh is running before the port gets blocked.
    Show(sim, {act::WaitUntil([&](ui::Form&) { return CountCommands(sim, "AT+CSQ") >= 1; }),
               [&](ui::Form&) {
                   // The future lives outside the step because the destructor of one from
                   // std::async waits for its task. Inside the step that would block the very
                   // thread the task's SendMessage depends on.
                   holder = std::async(std::launch::async, [&] {
                       component_.ports().RunOnPort(sim.port(), 0, [&](CPort&) {
                           SendMessage(window, 0x0400, 0, 0);
                           return 0;
                       });
                   });
                   // Gives the holder time to take the port and the refresh time to run into it,
                   // so that Cancel meets the full circle of waits.
                   std::this_thread::sleep_for(std::chrono::milliseconds(100));
               },
               act::Cancel()});
    // Must come before the join, or the watchdog would run out its time and end the process.
    closed = true;
    watchdog.join();
    // Waits until SendMessage has returned, so the window is not destroyed while the holder still
    // uses it.
    holder.get();
    EXPECT_TRUE(delivered);
    DestroyHiddenWindow(window);
}

TEST_F(DeviceProperties, AServiceCentreTheDeviceRefusesIsAskedAbout) {
    SimProcess& sim = StartWithPort({"--smsc", "+491710760000"});
    // Used up in order: No keeps the sheet open, returns to page 0 and restores the device's
    // number, so the steps after the first Ok still run. Yes closes the sheet although the number
    // was refused.
    toolkit_->answers = {ui::Answer::No, ui::Answer::Yes};
    const std::string question =
        "message: An error has occurred while setting the SMSC number. Do you want to continue "
        "anyway?";
    EXPECT_EQ(
        Show(sim, {act::Type("defaultSmsc", "no number"), act::ShowPage(kInit), act::Ok(),
                   act::ExpectActivePage(0), act::ExpectText("defaultSmsc", "+491710760000"),
                   [](ui::Form& form) { EXPECT_EQ(form.activePage().focus(), "defaultSmsc"); },
                   act::Type("defaultSmsc", "+4917"), act::Type("defaultSmsc", "x"), act::Ok()}),
        ui::FormResult::Ok);
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: Device Properties", question,
                                                         "refused: ok", question}));
    toolkit_->asked.clear();
    EXPECT_EQ(
        Show(sim, {act::Type("defaultSmsc", "+49 171 0760001"),
                   act::Type("ownNumber", "+4917012345"), act::Check("queryPin", true), act::Ok()}),
        ui::FormResult::Ok);
    // The blanks typed into the number are gone from the command: "+49 171 0760001" is sent as
    // "+491710760001".
    EXPECT_EQ(CountCommands(sim, "AT+CSCA=\"+491710760001\""), 1u);
    EXPECT_EQ(component_.ports().OwnNumber(sim.port()), "+4917012345");
    EXPECT_EQ(component_.ports().QueryPinFlag(sim.port()), 1);
}

TEST_F(DeviceProperties, AWrongOldPinAsksAgainAndTheRightOneStoresTheNewPin) {
    SimProcess& sim = StartWithPort({"--pin", "1234"});
    // The SIM starts locked by its PIN and has to be opened before a change can be tried.
    ASSERT_EQ(component_.ports().EnterPin(sim.port(), "1234"), 1);
    auto change = [](std::string oldPin, std::string newPin) -> Script {
        return {act::Type("oldPin", oldPin), act::Type("newPin", newPin),
                act::Type("confirmation", newPin), act::Ok()};
    };
    // The first script fails on the old PIN, so the sheet reports it and opens the dialog again,
    // which takes the second script.
    toolkit_->forms = {change("9999", "5678"), change("1234", "5678")};
    Show(sim, {act::Click("changePin"), act::Cancel()});
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: Device Properties", "form: Change PIN",
                  "message: The old PIN is not correct or you have entered an invalid new PIN.",
                  "form: Change PIN"}));
    // A fresh CPort has only what it loads from the settings, so this shows that the new PIN was
    // stored and not just held in the running port.
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_EQ(stored.GetPin(), "5678");

    toolkit_->asked.clear();
    Show(sim, {act::Click("changePin"), act::Cancel()});  // the dialog is cancelled
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Device Properties", "form: Change PIN"}));
    // One command for 9999 and one for 1234; the cancelled dialog sent none.
    EXPECT_EQ(CountCommands(sim, "AT+CPWD"), 2u);
}

TEST_F(DeviceProperties, TheInitialisationCommandsAndTheModemAreSetOnApply) {
    SimProcess& sim = StartWithPort();
    // Typing commands by hand switches the modem name from empty to "User defined" at once, before
    // Ok applies either.
    Show(sim, {act::ShowPage(kInit), act::ExpectText("modem", ""), act::Type("init", "ATE0"),
               act::ExpectText("modem", "User defined"), act::Ok()});
    EXPECT_EQ(component_.ports().InitText(sim.port()), "ATE0");
    EXPECT_EQ(component_.ports().Modem(sim.port()), "User defined");
    // The commands are stored under a key that carries the port's name, apart from the value the
    // port list returns.
    EXPECT_EQ(
        StoredString(std::string(kComponentKey) + "\\Modem Configs\\User " + sim.port(), "Init"),
        "ATE0");
}

TEST_F(DeviceProperties, TheLineSettingsOpenAsTheyAreAndASettingTheLineRefusesKeepsThePage) {
    SimProcess& sim = StartWithPort();
    ASSERT_EQ(component_.ports().SetLineSettings(sim.port(), 115200, 8, 0, 0), 1);
    // Four data bits are refused, so the first Ok reports the error and stays on the line page.
    // The script then corrects the value there, and the second Ok applies it with the new baud
    // rate.
    Show(sim, {act::ShowPage(kLine), Look([](ui::Page& page) {
                   EXPECT_EQ(ui::SelectedItem(page.Get("baudRate")), "115200");
                   EXPECT_EQ(ui::SelectedItem(page.Get("dataBits")), "8");
               }),
               act::ChooseText("dataBits", "4"), act::Ok(), act::ExpectActivePage(kLine),
               act::ChooseText("dataBits", "8"), act::ChooseText("baudRate", "19200"), act::Ok()});
    // A single message and a single refusal show that the second Ok went through.
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: Device Properties",
                  "message: An error has occurred while setting the COM port properties.",
                  "refused: ok"}));
    int32_t baud = 0, dataBits = 0, parity = 0, stopBits = 0;
    ASSERT_TRUE(component_.ports().LineSettings(sim.port(), baud, dataBits, parity, stopBits));
    EXPECT_EQ(baud, 19200);
}

}  // namespace
}  // namespace revovu::test
