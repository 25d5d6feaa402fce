// The settings sheet as a tabbed Qt dialog: Apply follows the pages' changes, the standard
// range message keeps the sheet open with the field focused, digits-only edits, the report
// lists sorted by their column titles, and one sheet per process.
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "qt_fixture.h"
#include "revovu/revovu.h"
#include "services/service_list.h"
#include "ui/configuration_dialog.h"

namespace revovu::test {
namespace {

using namespace qt;

// Each test opens the sheet on a second thread, works it from its own and ends with Cancel, so
// that the sheet's status arrives through the future before the fixture goes. Clicks and typing
// are queued on the GUI thread and looks run there too, so the tests count on a look seeing the
// effect of what was queued before it. Where a click opens or closes another window, they wait for
// that window instead.
constexpr int kServicesTab = 2;

class SettingsSheetQt : public QtDialogTest {
  protected:
    static bool Enabled(QWidget* widget) {
        return OnGui([=] { return widget->isEnabled(); });
    }
    static std::string TextOf(QLineEdit* edit) {
        return OnGui([=] { return FromQt(edit->text()); });
    }
    static void ShowTab(QWidget* sheet, int index) {
        Post([=] { sheet->findChild<QTabWidget*>()->setCurrentIndex(index); });
    }
};

TEST_F(SettingsSheetQt, ApplyFollowsTheChangesAndStoresThemAndCancelKeepsTheFlag) {
    component_.SyncInit();
    component_.inbox().SetInterval(20);
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    auto* apply = Find<QPushButton>(sheet, "apply");
    EXPECT_FALSE(Enabled(apply)) << "nothing changed yet";
    EXPECT_EQ(TextOf(Find<QLineEdit>(sheet, "interval")), "20");

    Type(sheet, "interval", "3");
    // 3 minutes become 3 * 60 = 180 seconds, the value expected below in the component and in the
    // registry.
    Click(sheet, "minutes");
    EXPECT_TRUE(Enabled(apply));
    Click(sheet, "apply");
    QMessageBox* spoolers = AwaitMessageBox();  // both spoolers are off: start them?
    ASSERT_NE(spoolers, nullptr);
    Click(spoolers, "no");
    // The click on Apply is still being handled while its question is open, so the button is read
    // only after the box has gone.
    AwaitGone(spoolers);
    EXPECT_FALSE(Enabled(apply)) << "applied";
    EXPECT_EQ(component_.inbox().Interval(), 180u);
    EXPECT_EQ(StoredNumber("Inbox Interval"), 180u);

    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
    EXPECT_EQ(changes_, 1) << "the apply before Cancel changed the settings";
}

TEST_F(SettingsSheetQt, ANumberOutOfRangeIsNamedAndFocusedAndTheEditTakesDigitsOnly) {
    component_.SyncInit();
    component_.inbox().SetInterval(20);
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    // 0 lies just below the lowest number allowed, 1.
    Type(sheet, "interval", "0");
    Click(sheet, "ok");
    QMessageBox* range = AwaitMessageBox();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(OnGui([=] { return FromQt(range->text()); }),
              "Enter a whole number from 1 to 1000000.");
    EXPECT_EQ(OnGui([=] { return range->icon(); }), QMessageBox::Warning);
    Click(range, "ok");
    EXPECT_TRUE(Await(
        [=] {
            // focusWidget names the sheet's own focused child even while the sheet is not the
            // active window, so the check does not hang on window activation.
            QWidget* focus = sheet->focusWidget();
            return focus != nullptr && focus->objectName() == "interval";
        },
        "the interval focused"));
    EXPECT_EQ(AwaitWindow("Settings"), sheet) << "the sheet stays open";

    // The keys arrive one at a time: x and the space are dropped, while 4, 5 and 6 stay.
    Type(sheet, "interval", "4x5 6");
    EXPECT_EQ(TextOf(Find<QLineEdit>(sheet, "interval")), "456");
    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
    EXPECT_EQ(changes_, 0);
    EXPECT_EQ(component_.inbox().Interval(), 20u) << "nothing applied";
}

TEST_F(SettingsSheetQt, AColumnTitleSortsTheListAndASecondClickTurnsTheOrder) {
    {
        CServiceList list;
        // Added in neither ascending nor descending order, so each click has to change the list
        // visibly.
        for (const char* name : {"Beta", "Alpha", "Gamma"}) {
            CService service;
            service.name = name;
            ASSERT_TRUE(list.Add(service));
        }
    }
    component_.SyncInit();
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    ShowTab(sheet, kServicesTab);
    auto* services = Find<QTreeWidget>(sheet, "services");
    auto names = [=] {
        return OnGui([=] {
            std::vector<std::string> shown;
            for (int i = 0; i < services->topLevelItemCount(); ++i) {
                shown.push_back(FromQt(services->topLevelItem(i)->text(0)));
            }
            return shown;
        });
    };
    auto clickTitle = [=] {
        Post([=] {
            QHeaderView* header = services->header();
            // The point lies 5 pixels inside the left edge of the first section, at half height,
            // so the click lands on the title of column 0; the header, like the list, takes the
            // mouse on its viewport.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        });
    };
    auto indicator = [=] {
        return OnGui([=] {
            QHeaderView* header = services->header();
            // An empty optional keeps a list not yet sorted apart from one sorted ascending.
            return header->isSortIndicatorShown() ? header->sortIndicatorOrder()
                                                  : std::optional<Qt::SortOrder>();
        });
    };
    EXPECT_EQ(indicator(), std::nullopt) << "not sorted yet";
    clickTitle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(indicator(), Qt::AscendingOrder);
    clickTitle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
    EXPECT_EQ(indicator(), Qt::DescendingOrder);
    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
}

TEST_F(SettingsSheetQt, ASecondSheetFromAnotherThreadRaisesTheOpenOneAndGives60) {
    component_.SyncInit();
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    // Something else in front of it.
    QWidget* other = OnGui([] {
        // Created and later deleted on the GUI thread, as Qt requires of widgets.
        auto* window = new QWidget;
        window->setWindowTitle("other");
        window->show();
        window->activateWindow();
        return window;
    });
    Await([=] { return QApplication::activeWindow() == other; }, "the other window in front");

    // The refused call must leave this alone; -1 would give way to any count it wrote.
    int32_t changes = -1;
    const int32_t status = ui::ConfigurationDialog(&component_, 0, ui::kAllPages, &changes);
    EXPECT_EQ(status, REVOVU_DIALOG_OPEN);
    EXPECT_EQ(changes, -1) << "untouched";
    EXPECT_TRUE(Await([=] { return QApplication::activeWindow() == sheet; }, "the sheet raised"));

    OnGui([=] { delete other; });
    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
}

// The tray menu asks for the sheet on the GUI thread while a host's thread asks for it too:
// neither may wait for the other.
TEST_F(SettingsSheetQt, ASecondSheetAskedForOnTheGuiThreadMeanwhileDoesNotDeadlock) {
    component_.SyncInit();
    auto result = OpenSettingsElsewhere();
    QWidget* sheet = AwaitWindow("Settings");
    ASSERT_NE(sheet, nullptr);
    std::promise<void> hostAsked;
    std::shared_future<void> asked = hostAsked.get_future().share();
    std::promise<int32_t> fromMenu;
    // The action takes its own copy of the shared future but holds fromMenu by reference, so the
    // test must not return before the menu's result has arrived.
    Post([&, asked] {
        asked.wait();  // the GUI thread is busy while the host's thread asks
        fromMenu.set_value(ui::ConfigurationDialog(&component_, 0, ui::kAllPages, nullptr));
    });
    auto fromHost = Elsewhere(
        [this] { return ui::ConfigurationDialog(&component_, 0, ui::kAllPages, nullptr); });
    // Gives the host's call time to reach the point where it needs the blocked GUI thread; only
    // then is that thread released to make its own call.
    std::this_thread::sleep_for(100ms);
    hostAsked.set_value();
    auto menuResult = fromMenu.get_future();
    // AwaitResult gives up after 30 seconds and aborts, so a deadlock ends the run instead of
    // hanging it.
    EXPECT_EQ(AwaitResult(fromHost), REVOVU_DIALOG_OPEN);
    EXPECT_EQ(AwaitResult(menuResult), REVOVU_DIALOG_OPEN);
    Click(sheet, "cancel");
    EXPECT_EQ(AwaitResult(result), REVOVU_OK);
}

}  // namespace
}  // namespace revovu::test
