// The port wizard as a QWizard, opened from the Ports page: Back, Next and Finish as its pages
// enable them, the device tested on the way, and the port attached with the service chosen.
#include <QTabWidget>
#include <QTreeWidget>
#include <QWizard>

#include "qt_fixture.h"
#include "revovu/revovu.h"
#include "services/service_list.h"

namespace revovu::test {
namespace {

using namespace qt;

// Works the wizard from the test's thread while the settings sheet runs on another. Clicks and
// typing are only queued on the GUI thread, so after each page change the test waits for the state
// it should lead to, given as a page number and three button states. Once the sheet has closed,
// its status comes from the future, and the outcome is read back from the port names and a freshly
// loaded service list.
constexpr int kPortsTab = 1;

struct Shown {
    int page = -1;
    bool back = false;
    bool next = false;
    bool finish = false;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    return out << "page " << shown.page << " back " << shown.back << " next " << shown.next
               << " finish " << shown.finish;
}

// Reads all four values in one call on the GUI thread, so no page change can fall between them.
Shown ShownBy(QWizard* wizard) {
    return OnGui([=] {
        return Shown{wizard->currentId(), wizard->button(QWizard::BackButton)->isEnabled(),
                     wizard->button(QWizard::NextButton)->isEnabled(),
                     wizard->button(QWizard::FinishButton)->isEnabled()};
    });
}

// Waits for the wizard to show that page with those buttons (the device work runs first).
void AwaitShown(QWizard* wizard, Shown expected) {
    Await([&] { return ShownBy(wizard) == expected; }, "the wizard's page");
    // Compares again after the wait, so that a timeout prints both the expected and the shown
    // state.
    EXPECT_EQ(ShownBy(wizard), expected);
}

using PortWizardQt = QtDialogTest;

TEST_F(PortWizardQt, ThePagesEnableTheButtonsAndFinishAttachesThePortWithItsService) {
    SimProcess& sim = StartSim();
    {
        CServiceList list;
        CService office;
        office.name = "Office";
        ASSERT_TRUE(list.Add(office));
    }
    component_.SyncInit();
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    Post([=] { sheet->findChild<QTabWidget*>()->setCurrentIndex(kPortsTab); });
    Click(sheet, "add");
    // The cast gives null while the sheet is still the front modal window, so the polling goes on
    // until the wizard has opened.
    auto* wizard = qobject_cast<QWizard*>(Await(
        [] { return qobject_cast<QWizard*>(QApplication::activeModalWidget()); }, "the wizard"));
    ASSERT_NE(wizard, nullptr);

    AwaitShown(wizard, {.page = 0, .next = true});
    Type(wizard, "port", sim.port());
    Click(wizard, "Next >");
    AwaitShown(wizard, {.page = 1, .back = true, .next = true});
    Click(wizard, "< Back");
    AwaitShown(wizard, {.page = 0, .next = true});
    // The port is typed only once; going forward again relies on the field having kept it.
    Click(wizard, "Next >");
    AwaitShown(wizard, {.page = 1, .back = true, .next = true});
    Click(wizard, "Next >");
    AwaitShown(wizard, {.page = 2, .back = true, .next = true});
    Click(wizard, "Next >");
    AwaitShown(wizard, {.page = 3, .back = true, .finish = true});
    Post([=] {
        auto* services = wizard->currentPage()->findChild<QTreeWidget*>("services");
        QTreeWidgetItem* office = services->topLevelItem(0);
        // Item views take mouse events on their viewport, and visualItemRect is in its
        // coordinates.
        QTest::mouseClick(services->viewport(), Qt::LeftButton, {},
                          services->visualItemRect(office).center());
    });
    Click(wizard, "Finish");
    // The sheet being in front again shows that the wizard closed.
    EXPECT_EQ(AwaitWindow("Settings"), sheet);

    Click(sheet, "ok");
    QMessageBox* spoolers = AwaitMessageBox();
    ASSERT_NE(spoolers, nullptr);
    Click(spoolers, "no");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
    EXPECT_EQ(PortNames(), std::vector<std::string>{sim.port()});
    CServiceList stored;
    stored.LoadAll();
    CService office;
    ASSERT_TRUE(stored.Find("Office", office));
    EXPECT_EQ(office.port, sim.port());
    EXPECT_EQ(OnGui([] { return QApplication::overrideCursor(); }), nullptr)
        << "every wait cursor of the device work ended";
}

}  // namespace
}  // namespace revovu::test
