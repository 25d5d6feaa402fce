// The PIN dialog of the Qt backend answering the start's bring-up: typed key by key into a
// field that shows bullets only, it unlocks the SIM.
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>

#include "device/port.h"
#include "qt_fixture.h"
#include "ui/qt/secret_edit.h"

namespace revovu::test {
namespace {

using namespace qt;

class SimDialogsQt : public QtDialogTest {
  protected:
    int32_t StateOf(const SimProcess& sim) {
        PortState state;
        return component_.ports().GetPortState(sim.port(), state) ? state.state : -1;
    }
    // A start on another thread, its port set to ask for the PIN the SIM wants.
    std::future<bool> StartAskingForThePin(const SimProcess& sim) {
        Configure(sim.port());
        reg::Key::Create(reg::Root::LocalMachine, std::string(kComponentKey) + "\\" + sim.port())
            ->WriteNumber("Query PIN", 1);
        return Elsewhere([this] {
            component_.SyncInit();
            return true;
        });
    }
};

TEST_F(SimDialogsQt, ThePinDialogAnswersTheBringUpAndShowsOnlyBullets) {
    SimProcess& sim = StartSim({"--pin", "97531"});
    auto started = StartAskingForThePin(sim);
    QWidget* dialog = AwaitWindow("PIN");
    ASSERT_NE(dialog, nullptr);
    auto* pin = Find<ui::qt::SecretEdit>(dialog, "pin");
    Type(dialog, "pin", "97531", false);
    EXPECT_EQ(OnGui([=] { return pin->text(); }), QString(5, QChar(0x25CF)));
    Click(dialog, "save");  // ticked at first
    EXPECT_FALSE(OnGui([=] { return dialog->findChild<QCheckBox*>("save")->isChecked(); }));
    Click(dialog, "ok");
    EXPECT_TRUE(AwaitResult(started));
    EXPECT_EQ(StateOf(sim), kPortReady);
    EXPECT_EQ(CountCommands(sim, "AT+CPIN=\"97531\""), 1u);
    CPort stored(sim.port());
    stored.LoadSettings(false);
    EXPECT_FALSE(stored.GetSavePin());
}

// Backspace takes back the last character, nothing is pasted; the PIN sent is what the field
// held at OK.
TEST_F(SimDialogsQt, BackspaceTakesBackTheLastCharacterTyped) {
    SimProcess& sim = StartSim({"--pin", "2468"});
    auto started = StartAskingForThePin(sim);
    QWidget* dialog = AwaitWindow("PIN");
    ASSERT_NE(dialog, nullptr);
    Type(dialog, "pin", "24699", false);
    ASSERT_TRUE(OnGui([] {
        QApplication::clipboard()->setText("1357");
        return QApplication::clipboard()->text() == "1357";
    })) << "a clipboard to paste from";
    Post([=] {
        QWidget* field = dialog->findChild<QWidget*>("pin");
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, "8");
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);  // pastes nothing
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    });
    Click(dialog, "ok");
    EXPECT_TRUE(AwaitResult(started));
    EXPECT_EQ(StateOf(sim), kPortReady);
    EXPECT_EQ(CountCommands(sim, "AT+CPIN=\"2468\""), 1u);
}

}  // namespace
}  // namespace revovu::test
