// The device properties sheet in Qt: what the refresh thread reads reaches the widgets, and
// OK stores what was typed.
#include <QLineEdit>
#include <QProgressBar>

#include "device/port.h"
#include "qt_fixture.h"
#include "ui/device_properties.h"

namespace revovu::test {
namespace {

using namespace qt;

// Runs the sheet against a simulated device while the test thread types and clicks in its widgets.
// RunModal returns only when the sheet has closed, so it runs through Elsewhere, and AwaitResult
// collects its answer after OK or Cancel. The port is configured before SyncInit, because the
// start adds the ports it finds stored. The short refresh time lets readings arrive within the
// wait.
class DevicePropertiesQt : public QtDialogTest {
  protected:
    DevicePropertiesQt() { registry_.SetTiming("Device Properties Refresh", 20); }
};

TEST_F(DevicePropertiesQt, TheRefreshThreadsReadingsAreShownAndOkStoresTheOwnNumber) {
    SimProcess& sim = StartSim({"--operator", "Testnet", "--signal", "17"});
    Configure(sim.port());
    component_.SyncInit();
    auto result = Elsewhere([&] {
        ui::DevicePropertiesSheet sheet(component_, sim.port());
        return ui::RunModal(sheet);
    });
    QWidget* sheet = AwaitWindow("Device Properties");
    ASSERT_NE(sheet, nullptr);
    auto* signal = Find<QProgressBar>(sheet, "signal");
    auto* operatorName = Find<QLineEdit>(sheet, "operator");
    // The sheet can be visible before its first reading, so the values are polled for and not
    // compared once.
    EXPECT_TRUE(Await([=] { return signal->value() == 17 && operatorName->text() == "Testnet"; },
                      "the readings"));

    Type(sheet, "ownNumber", "+4917012345");
    Click(sheet, "ok");
    // Waiting for the sheet's end comes first, so that the number is read after OK has done its
    // work.
    EXPECT_EQ(AwaitResult(result), ui::FormResult::Ok);
    EXPECT_EQ(component_.ports().OwnNumber(sim.port()), "+4917012345");
}

// A dialog opened by a button of a sheet shows over it, and the sheet goes on once it ended.
TEST_F(DevicePropertiesQt, ChangePinOpensItsDialogOverTheSheetAndTheNewPinIsSent) {
    SimProcess& sim = StartSim({"--pin", "1234"});
    Configure(sim.port());
    component_.SyncInit();
    // Configure stored no PIN, so the SIM is unlocked here before its PIN can be changed.
    ASSERT_EQ(component_.ports().EnterPin(sim.port(), "1234"), 1);
    auto result = Elsewhere([&] {
        ui::DevicePropertiesSheet sheet(component_, sim.port());
        return ui::RunModal(sheet);
    });
    QWidget* sheet = AwaitWindow("Device Properties");
    ASSERT_NE(sheet, nullptr);
    Click(sheet, "changePin");
    QWidget* dialog = AwaitWindow("Change PIN");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(OnGui([=] { return dialog->parentWidget(); }), sheet);
    Type(dialog, "oldPin", "1234", false);
    Type(dialog, "newPin", "5678", false);
    Type(dialog, "confirmation", "5678", false);
    Click(dialog, "ok");
    // The click does not show that the command has reached the device, so the simulator's own
    // record is polled.
    EXPECT_TRUE(Await([&] { return CountCommands(sim, "AT+CPWD") == 1; }, "the change sent"));
    // The same widget must be found again, which shows that the sheet outlived its dialog.
    EXPECT_EQ(AwaitWindow("Device Properties"), sheet);
    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), ui::FormResult::Cancel);
    // A fresh CPort loads what is stored, and cancelling the sheet must not have undone the new
    // PIN.
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_EQ(stored.GetPin(), "5678") << "saved, as the dialog's box said";
}

}  // namespace
}  // namespace revovu::test
