// The settings sheet as a person uses it on a running component: the spooler settings and the
// spooler check, the ports and the services pages, the message settings, and the frame of
// PVLibraryConfigDlg around it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "revovu/revovu.h"
#include "services/service_list.h"
#include "ui_fixture.h"

namespace revovu::test {
namespace {

// Zero-based positions in the sheet that shows all pages. They do not hold for the sheet with only
// Ports and Services, where Ports is page 0.
constexpr size_t kGeneral = 0;
constexpr size_t kPorts = 1;
constexpr size_t kServices = 2;
constexpr size_t kMessages = 3;

// The spooler question as the toolkit logs it, with "message: " in front. Tests compare the entire
// text, so a change of its wording has to be made here as well.
const std::string kAskSpoolers =
    "message: Warning! If the outbox or inbox spoolers are not active no messages can be sent or "
    "received. Do you want to activate one or both spoolers?";

// Tests prepare the registry, start the component with SyncInit, queue scripts and answers in the
// toolkit and open the sheet with OpenSettings. Three things are then checked: asked for what the
// user saw, changes_ for what the dialog reported, and the registry or the component for the
// effect.
class SettingsSheet : public DialogTest {
  protected:
    // A started component with one port on a sim, both spoolers active.
    SimProcess& StartWithPort() {
        SimProcess& sim = StartSim();
        // The port and both flags have to be in the registry before SyncInit, which starts the
        // component from them.
        Configure(sim.port());
        ComponentKey()->WriteNumber("Inbox Active", 1);
        ComponentKey()->WriteNumber("Outbox Active", 1);
        component_.SyncInit();
        return sim;
    }
};

// Minutes are chosen only if the seconds divide evenly by 60: 120 opens as 2 minutes, while 90
// stays 90 seconds. There is no larger unit in the cases, so 3600 opens as 60 minutes.
TEST_F(SettingsSheet, TheIntervalOpensInMinutesWhenItIsWholeMinutes) {
    struct Case {
        uint32_t seconds;
        const char* shown;
        int32_t unit;  // 0 seconds, 1 minutes
    } const cases[] = {{120, "2", 1}, {90, "90", 0}, {20, "20", 0}, {3600, "60", 1}};
    component_.SyncInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Set on the running inbox, from which the sheet takes the value it shows.
        component_.inbox().SetInterval(c.seconds);
        // The script has no closing step; when the steps run out the sheet ends as if cancelled,
        // hence no change is reported below.
        toolkit_->forms = {{act::ExpectText("interval", c.shown), Look([&](ui::Page& page) {
                                EXPECT_EQ(page.Get("unit").selected, c.unit);
                            })}};
        EXPECT_EQ(OpenSettings(), REVOVU_OK);
        EXPECT_EQ(changes_, 0) << "cancelled";
    }
}

// 0 and 1000001 lie just outside the range and are refused with the General page still in front.
// Then 3 is typed and the unit set to index 1, minutes, which gives 3 * 60 = 180 seconds in the
// inbox and in the registry.
TEST_F(SettingsSheet, AnIntervalOutOfRangeIsRefusedAndMinutesAreStoredAsSeconds) {
    component_.SyncInit();
    // Answers are used up in the order of the messages: the two range messages take Ok, and the
    // spooler question that follows the valid entry takes No, which lets the sheet close.
    toolkit_->answers = {ui::Answer::Ok, ui::Answer::Ok, ui::Answer::No};
    toolkit_->forms = {{act::Type("interval", "0"), act::Ok(), act::Type("interval", "1000001"),
                        act::Ok(), act::ExpectActivePage(kGeneral), act::Type("interval", "3"),
                        act::Choose("unit", 1), act::Ok()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    const std::string range = "message: Enter a whole number from 1 to 1000000.";
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: Settings", range, "refused: ok",
                                                         range, "refused: ok", kAskSpoolers}));
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(component_.inbox().Interval(), 180u);
    EXPECT_EQ(StoredNumber("Inbox Interval"), 180u) << "the General page saves the settings";
}

// Both OKs raise the question. Yes means that the user wants to go back, so the first OK is
// refused and the General page replaces the Messages page; No at the second OK accepts the state,
// and the spoolers are stopped and stored as inactive.
TEST_F(SettingsSheet, UntickingBothSpoolersAsksAndYesStaysOnTheGeneralPage) {
    StartWithPort();
    // Makes sure the inbox runs beforehand; otherwise the check for a stopped inbox at the end
    // would say nothing about the sheet.
    ASSERT_FALSE(component_.inbox().Stopped());
    toolkit_->answers = {ui::Answer::Yes, ui::Answer::No};
    toolkit_->forms = {{act::Check("inbox", false), act::Check("outbox", false),
                        act::ShowPage(kMessages), act::Ok(), act::ExpectActivePage(kGeneral),
                        act::Ok()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked, (std::vector<std::string>{"form: Settings", kAskSpoolers,
                                                         "refused: ok", kAskSpoolers}));
    EXPECT_TRUE(component_.inbox().Stopped());
    EXPECT_TRUE(component_.outbox().Stopped());
    EXPECT_EQ(StoredNumber("Inbox Active"), 0u);
    EXPECT_EQ(StoredNumber("Outbox Active"), 0u);
}

// Once the Ports page was shown, its apply runs the check; Yes there puts the General page in
// front.
TEST_F(SettingsSheet, TheSpoolerCheckOfThePortsPageBringsTheGeneralPageToTheFront) {
    StartWithPort();
    // One answer is enough, because the question is raised by a single OK and the script cancels
    // afterwards.
    toolkit_->answers = {ui::Answer::Yes};
    // Only the outbox is unticked, and the question comes even so. The Services page is in front
    // when OK is pressed, so finding the General page active afterwards shows that the check moved
    // it there; the inbox box is still ticked.
    toolkit_->forms = {{act::Check("outbox", false), act::ShowPage(kPorts),
                        act::ShowPage(kServices), act::Ok(), act::ExpectActivePage(kGeneral),
                        act::ExpectChecked("inbox", true), act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Settings", kAskSpoolers, "refused: ok"}));
    EXPECT_TRUE(component_.outbox().Stopped()) << "the check acted before the question";
}

// With no port configured, the spoolers ticked here cannot run. The error message is not followed
// by "refused: ok": the sheet closes, both spoolers are stopped, and the dialog still reports a
// change.
TEST_F(SettingsSheet, SpoolersWithoutAPortThatComesUpAreStoppedAndUnticked) {
    component_.SyncInit();
    toolkit_->forms = {{act::Check("inbox", true), act::Check("outbox", true), act::Ok()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Settings",
                                        "message: Error while starting the message spoolers."}));
    EXPECT_TRUE(component_.inbox().Stopped());
    EXPECT_TRUE(component_.outbox().Stopped());
    EXPECT_EQ(changes_, 1);
}

// The refusals are tried in an order that tells them apart: a missing component, then one that is
// not yet initialised, then page types 2 and 0 on a running one. None of them opens a sheet, which
// is why asked is still empty afterwards.
TEST_F(SettingsSheet, TheFrameOfTheDialogFunction) {
    EXPECT_EQ(ui::ConfigurationDialog(nullptr, 0, 1, nullptr), REVOVU_FAILED);
    EXPECT_EQ(OpenSettings(), REVOVU_NOT_INITIALISED);
    component_.SyncInit();
    EXPECT_EQ(OpenSettings(2), REVOVU_NOT_SUPPORTED);
    EXPECT_EQ(OpenSettings(0), REVOVU_NOT_SUPPORTED);
    EXPECT_TRUE(toolkit_->asked.empty()) << "no sheet for a refused type";
    toolkit_->forms = {
        {Look([](ui::Page& page) { EXPECT_EQ(page.title(), "Ports"); }), [](ui::Form& form) {
             // Fatal, because the next line reaches for page 1, which has to exist.
             ASSERT_EQ(form.pageCount(), 2u);
             EXPECT_EQ(form.page(1).title(), "Services");
         }}};
    EXPECT_EQ(OpenSettings(ui::kPortsAndServicesPages), REVOVU_OK);
    // The caller may pass no place for the changes; the dialog still has to run and return its
    // normal result.
    EXPECT_EQ(ui::ConfigurationDialog(&component_, 0, ui::kAllPages, nullptr), REVOVU_OK)
        << "changes may be null";
}

// While the first sheet is open, one of its steps calls the dialog function twice, from another
// thread and from its own. Both calls return REVOVU_DIALOG_OPEN and bring the open sheet forward
// instead of making a second one, which gives the two "front: Settings" entries.
TEST_F(SettingsSheet, ASecondSheetWhileOneIsOpenBringsThatOneToTheFront) {
    component_.SyncInit();
    int32_t fromAnotherThread = 0;
    int32_t fromTheSameThread = 0;
    toolkit_->forms = {{[&](ui::Form&) {
                            // launch::async forces a thread of its own; a deferred call would run
                            // in get() on this very thread. As get() waits inside the open sheet,
                            // the second call has to return without waiting for that sheet to
                            // close, or the test would hang.
                            fromAnotherThread = std::async(std::launch::async, [&] {
                                                    return ui::ConfigurationDialog(
                                                        &component_, 0, ui::kAllPages, nullptr);
                                                }).get();
                            fromTheSameThread =
                                ui::ConfigurationDialog(&component_, 0, ui::kAllPages, nullptr);
                        },
                        act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(fromAnotherThread, REVOVU_DIALOG_OPEN);
    EXPECT_EQ(fromTheSameThread, REVOVU_DIALOG_OPEN);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Settings", "front: Settings", "front: Settings"}));
    // A new script is queued because the first one has been used up.
    toolkit_->forms = {{act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK) << "closed sheets are forgotten";
}

// Remove acts at once and not at OK: with rows 0 and 1 selected, just the third port is left in
// the list. Cancel does not bring the two back, so the dialog reports a change although the sheet
// was cancelled.
TEST_F(SettingsSheet, RemovedPortsStayRemovedAndCountAsAChangeAfterCancel) {
    SimProcess& first = StartSim();
    SimProcess& second = StartSim();
    SimProcess& third = StartSim();
    // Pointers, because an initializer list cannot hold references and would otherwise copy the
    // processes.
    for (SimProcess* sim : {&first, &second, &third}) {
        Configure(sim->port());
    }
    component_.SyncInit();
    toolkit_->forms = {{act::ShowPage(kPorts), Look([&](ui::Page& page) {
                            const ui::ReportList rows = page.Get("ports").list;
                            ASSERT_EQ(rows.size(), 3u);
                            EXPECT_EQ(rows.row(0), (ui::ReportList::Cells{first.port(), "OK"}));
                        }),
                        act::SelectRows("ports", {0, 1}), act::Click("remove"),
                        Look([&](ui::Page& page) {
                            EXPECT_EQ(page.Get("ports").list.FirstCells(),
                                      std::vector<std::string>{third.port()});
                        }),
                        act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(PortNames(), std::vector<std::string>{third.port()});
}

// The port that cannot be opened shows "Error" in its row. OK names it, takes it out of the list
// and is refused, so the user sees the shorter list on the Ports page. The removal outlasts
// Cancel: only the sim's port is still stored.
TEST_F(SettingsSheet, PortsThatCannotBePutIntoServiceAreNamedAndTheSheetStays) {
    SimProcess& sim = StartSim();
    // A path in the test's own directory at which no device exists, so connecting to it fails.
    const std::string dead = registry_.dir() + "/no-such-modem";
    Configure(sim.port());
    Configure(dead);
    component_.SyncInit();
    toolkit_->forms = {{act::ShowPage(kPorts), Look([&](ui::Page& page) {
                            const ui::ReportList rows = page.Get("ports").list;
                            // Fatal, since the following lines read rows 0 and 1.
                            ASSERT_EQ(rows.size(), 2u);
                            EXPECT_EQ(rows.row(0)[1], "OK");
                            EXPECT_EQ(rows.row(1), (ui::ReportList::Cells{dead, "Error"}));
                        }),
                        act::Ok(), act::ExpectActivePage(kPorts),
                        Look([&](ui::Page& page) { EXPECT_EQ(page.Get("ports").list.size(), 1u); }),
                        act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: Settings", "message: The following devices could not be added: " + dead,
                  "refused: ok"}));
    EXPECT_EQ(PortNames(), std::vector<std::string>{sim.port()});
}

// A new service needs a port to select, so "add" answers with a message when there is none. No
// second form appears in asked, and nothing counts as changed.
TEST_F(SettingsSheet, AddingAServiceWithoutAnyPortOpensNoServiceSheet) {
    component_.SyncInit();
    toolkit_->forms = {{act::ShowPage(kServices), act::Click("add"), act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Settings", "message: There is no port specified."}));
    EXPECT_EQ(changes_, 0);
}

// The cases fix which flag wins. Splitting switched off gives "No" even with the other flags set,
// as in D. Otherwise nbs goes before optimize, so A shows "NBS" and B "Optimized", and C, with
// neither, shows "Yes".
TEST_F(SettingsSheet, TheSplittingColumnSaysHowAServiceSplits) {
    struct Case {
        const char* name;
        bool splitting, optimize, nbs;
        const char* shown;
    } const cases[] = {{"A", true, true, true, "NBS"},
                       {"B", true, true, false, "Optimized"},
                       {"C", true, false, false, "Yes"},
                       {"D", false, true, true, "No"}};
    {
        CServiceList list;
        for (const Case& c : cases) {
            CService service;
            service.name = c.name;
            service.splitting = c.splitting;
            service.optimizeSplitting = c.optimize;
            service.nbsSplitting = c.nbs;
            ASSERT_TRUE(list.Add(service));
        }
    }
    component_.SyncInit();
    toolkit_->forms = {{act::ShowPage(kServices), Look([&](ui::Page& page) {
                            const ui::ReportList rows = page.Get("services").list;
                            // Fatal, because the loop uses the row number as an index into cases
                            // and would run past its end if there were more rows.
                            ASSERT_EQ(rows.size(), std::size(cases));
                            for (size_t i = 0; i < rows.size(); ++i) {
                                // Cell 3, the fourth column, holds the splitting text. Rows are
                                // expected in the order in which the services were added.
                                EXPECT_EQ(rows.row(i)[3], cases[i].shown) << cases[i].name;
                            }
                        })}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
}

// Three scripts: the settings sheet, the service sheet opened by "add", and the one opened by the
// double click. Each service sheet closes before the settings script goes on, so the new row and
// the entry in the default list are there to be checked. The double click renames Office to
// Alerts, and the new name can at once be chosen as the default.
TEST_F(SettingsSheet, AServiceAddedEditedAndMadeTheDefault) {
    SimProcess& sim = StartWithPort();
    toolkit_->forms = {
        {act::ShowPage(kServices), act::Click("add"), Look([](ui::Page& page) {
             EXPECT_EQ(page.Get("services").list.row(0)[0], "Office");
             EXPECT_EQ(page.Get("default").items, std::vector<std::string>{"Office"});
         }),
         act::DoubleClick("services", 0), act::ChooseText("default", "Alerts"), act::Ok()},
        {act::Type("name", "Office"), act::Ok()},  // the service sheet of "&Add..."
        {act::Type("name", "Alerts"), act::Ok()},  // and of the double click: renamed
    };
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(changes_, 1);
    CServiceList stored;
    stored.LoadAll();
    CService alerts;
    ASSERT_TRUE(stored.Find("Alerts", alerts));
    // The old name must be gone, which shows that the edit renamed the entry and did not add a
    // second one.
    EXPECT_FALSE(stored.Exists("Office"));
    EXPECT_EQ(alerts.port, sim.port()) << "the first port, selected for a new service";
    EXPECT_EQ(stored.defaultName(), "Alerts");
}

// Office, row 0, is removed with the Delete key while Alerts is the default. The list of choices
// shrinks to Alerts, which stays selected, and the service list keeps one row.
TEST_F(SettingsSheet, RemovingAServiceTakesItOutOfTheDefaultList) {
    {
        CServiceList list;
        for (const char* name : {"Office", "Alerts"}) {
            CService service;
            service.name = name;
            ASSERT_TRUE(list.Add(service));
        }
        // The default is the service that stays, so the test can see that removing another one
        // leaves the selection alone.
        list.SetDefault("Alerts");
    }
    component_.SyncInit();
    toolkit_->forms = {{act::ShowPage(kServices), act::SelectRows("services", {0}),
                        act::PressDelete("services"), Look([](ui::Page& page) {
                            const ui::Control choices = page.Get("default");
                            EXPECT_EQ(choices.items, std::vector<std::string>{"Alerts"});
                            EXPECT_EQ(ui::SelectedItem(choices), "Alerts");
                            EXPECT_EQ(page.Get("services").list.size(), 1u);
                        }),
                        act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    // Loaded afresh from the registry, so the removal is checked where it was saved.
    CServiceList stored;
    stored.LoadAll();
    EXPECT_FALSE(stored.Exists("Office")) << "not undone by Cancel";
}

// A service whose properties were opened counts as a change even when its sheet was cancelled.
TEST_F(SettingsSheet, OpeningAServicesPropertiesCountsAsAChange) {
    {
        CServiceList list;
        CService service;
        service.name = "Office";
        ASSERT_TRUE(list.Add(service));
    }
    component_.SyncInit();
    // The first click on "properties" has no selected row and opens nothing. The second one opens
    // the service sheet, which takes the second script and is cancelled at once.
    toolkit_->forms = {{act::ShowPage(kServices), act::Click("properties"),
                        act::SelectRows("services", {0}), act::Click("properties"), act::Cancel()},
                       {act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Settings", "form: Service Properties"}))
        << "no sheet without a selected row";
    EXPECT_EQ(changes_, 1);
}

// OK hands the flag to the inbox when the Messages page is applied, but the General page has
// already saved the settings by then. The registry therefore still holds 0 after the sheet has
// closed; SyncExit saves again and writes 1.
TEST_F(SettingsSheet, TheCrLfFlagTakesEffectOnApplyAndIsSavedWithTheNextSave) {
    StartWithPort();
    toolkit_->forms = {{act::ShowPage(kMessages), act::ExpectChecked("replaceCrLf", false),
                        act::Check("replaceCrLf", true), act::Ok()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_TRUE(component_.inbox().ReplaceCrLf());
    EXPECT_EQ(StoredNumber("Inbox Replace CR LF"), 0u) << "the General page saved before";
    component_.SyncExit();
    EXPECT_EQ(StoredNumber("Inbox Replace CR LF"), 1u);
}

// Apply is disabled when the sheet opens, enabled by one tick on the Messages page and disabled
// again once applied. Cancel afterwards drops only edits made since then, so the flag stays set in
// the inbox.
TEST_F(SettingsSheet, AnyEditOfAPageEnablesApply) {
    component_.SyncInit();
    toolkit_->answers = {ui::Answer::No};  // the spoolers stay off
    toolkit_->forms = {{[](ui::Form& form) { EXPECT_FALSE(form.ApplyEnabled()); },
                        act::ShowPage(kMessages), act::Check("replaceCrLf", true),
                        [](ui::Form& form) { EXPECT_TRUE(form.ApplyEnabled()); }, act::Apply(),
                        [](ui::Form& form) { EXPECT_FALSE(form.ApplyEnabled()); }, act::Cancel()}};
    EXPECT_EQ(OpenSettings(), REVOVU_OK);
    EXPECT_TRUE(component_.inbox().ReplaceCrLf()) << "applied, and not undone by Cancel";
}

}  // namespace
}  // namespace revovu::test
