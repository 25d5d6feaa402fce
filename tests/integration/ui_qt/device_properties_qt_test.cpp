// The device properties sheet in Qt: what the refresh thread reads reaches the widgets, and
// OK stores what was typed.
#include <QLineEdit>
#include <QProgressBar>

#include "qt_fixture.h"
#include "ui/device_properties.h"

namespace revovu::test {
namespace {

using namespace qt;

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
    EXPECT_TRUE(Await([=] { return signal->value() == 17 && operatorName->text() == "Testnet"; },
                      "the readings"));

    Type(sheet, "ownNumber", "+4917012345");
    Click(sheet, "ok");
    EXPECT_EQ(AwaitResult(result), ui::FormResult::Ok);
    EXPECT_EQ(component_.ports().OwnNumber(sim.port()), "+4917012345");
}

}  // namespace
}  // namespace revovu::test
