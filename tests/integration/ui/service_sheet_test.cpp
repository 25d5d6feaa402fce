// The service sheet: what opening shows, the validation of the General page in its order, the
// country code's digits, the splitting boxes, and which edits enable Apply. The sheet only
// changes the profile it was given.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/service_list.h"
#include "ui/service_sheet.h"
#include "ui_fixture.h"

namespace revovu::test {
namespace {

// Zero-based positions of the pages in the service sheet, for act::ShowPage and
// act::ExpectActivePage.
constexpr size_t kGeneral = 0;
constexpr size_t kSplitting = 1;
constexpr size_t kMessaging = 2;

// The constructor stores two profiles before the component starts. A test calls SyncInit, takes a
// copy of a profile with Stored, lets Edit run the sheet on that copy and then looks at its
// fields. Entries in asked tell which messages came up and which actions were refused.
class ServiceSheet : public DialogTest {
  protected:
    // Both profiles get the same values, so a test can tell an edited field from an untouched one:
    // 3 attempts, option 2 and the three splitting ticks are the starting point. EXPECT_TRUE is
    // used because gtest's fatal assertions cannot be used in a constructor.
    ServiceSheet() {
        CServiceList list;
        for (const char* name : {"Office", "Alerts"}) {
            CService service;
            service.name = name;
            service.port = "COM7";
            service.smsc = "+491710760000";
            service.countryCode = "49";
            service.prefix = "171";
            service.resendAttempts = 3;
            service.splitting = service.optimizeSplitting = service.enumerateSplitting = true;
            service.addBeforeMessage = "From the office: ";
            service.defaultOptions = 2;
            EXPECT_TRUE(list.Add(service));
        }
    }

    // Returns a copy, so edits made by a sheet do not reach the component's list. The result of
    // Find is dropped, so ask only for names that the constructor stored, and only after SyncInit.
    CService Stored(const std::string& name) {
        CService service;
        component_.services().Find(name, service);
        return service;
    }

    // Runs the sheet on the profile with the script; the result.
    ui::FormResult Edit(CService& service, Script script) {
        // Replaces the queued scripts but leaves asked alone; a test that calls Edit in a loop and
        // looks at asked has to clear it between the rounds.
        toolkit_->forms = {std::move(script)};
        ui::ServiceSheet sheet(component_, service);
        return ui::RunModal(sheet);
    }
};

// The port field shows the profile's own COM7 although the port configured here is the sim's, so
// opening a profile does not swap its port for a configured one. Numbers such as the 3 attempts
// appear as text.
TEST_F(ServiceSheet, AnExistingProfileOpensWithItsValues) {
    SimProcess& sim = StartSim();
    Configure(sim.port());
    component_.SyncInit();
    CService office = Stored("Office");
    EXPECT_EQ(Edit(office,
                   {act::ExpectText("description", "Here you can edit the data of the service."),
                    act::ExpectText("name", "Office"), act::ExpectText("port", "COM7"),
                    act::ExpectText("smsc", "+491710760000"), act::ExpectText("countryCode", "49"),
                    act::ExpectText("prefix", "171"), act::ExpectText("resendAttempts", "3"),
                    act::ShowPage(kMessaging), act::ExpectText("addBefore", "From the office: "),
                    act::ExpectText("defaultOptions", "2"), act::Cancel()}),
              ui::FormResult::Cancel);
}

// An empty profile gets its own description text and an empty name, while the port field is filled
// in advance: both configured ports are offered in their order and index 0 is selected. OK
// therefore stores first.port() without the script touching the field.
TEST_F(ServiceSheet, ANewProfileOpensEmptyWithTheFirstPortSelected) {
    SimProcess& first = StartSim();
    SimProcess& second = StartSim();
    Configure(first.port());
    Configure(second.port());
    component_.SyncInit();
    CService fresh;
    Edit(fresh, {act::ExpectText("description", "Here you can enter the data for the new service."),
                 act::ExpectText("name", ""), act::ExpectText("port", first.port()),
                 Look([&](ui::Page& page) {
                     EXPECT_EQ(page.Get("port").items,
                               (std::vector<std::string>{first.port(), second.port()}));
                     EXPECT_EQ(page.Get("port").selected, 0);
                 }),
                 act::Type("name", "New"), act::Ok()});
    // The values come back through the reference given to the sheet; putting the profile into the
    // list is left to the caller.
    EXPECT_EQ(fresh.name, "New");
    EXPECT_EQ(fresh.port, first.port());
    EXPECT_FALSE(component_.services().Exists("New")) << "the sheet writes nothing";
}

// Five names fail before the sixth passes: 257 characters are one too many, the empty name is
// refused, "Alerts" is taken, "ALERTS" is the same name because case does not count, and "a|b"
// holds a forbidden character. The second OK is pressed on the Splitting page and brings the
// General page back. "Office" passes although it is in the list, since it is the profile's own
// name.
TEST_F(ServiceSheet, TheNameIsCheckedInOrderAndTheSheetStaysOnTheGeneralPage) {
    component_.SyncInit();
    CService office = Stored("Office");
    toolkit_->forms = {{act::Type("name", std::string(257, 'x')), act::Ok(), act::Type("name", ""),
                        act::ShowPage(kSplitting), act::Ok(), act::ExpectActivePage(kGeneral),
                        act::Type("name", "Alerts"), act::Ok(), act::Type("name", "ALERTS"),
                        act::Ok(), act::Type("name", "a|b"), act::Ok(),
                        [](ui::Form& form) { EXPECT_EQ(form.activePage().focus(), "name"); },
                        act::Type("name", "Office"), act::Ok()}};
    ui::ServiceSheet sheet(component_, office);
    EXPECT_EQ(ui::RunModal(sheet), ui::FormResult::Ok) << "its own name is kept";
    // Each refused OK leaves a pair, the message and "refused: ok". The list ends after the fifth
    // pair, so the last OK went through without a message.
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{
                  "form: Service Properties", "message: Enter no more than 256 characters.",
                  "refused: ok", "message: You must enter a name for the service.", "refused: ok",
                  "message: The service name already exists.", "refused: ok",
                  "message: The service name already exists.", "refused: ok",
                  "message: A service name cannot contain \"\\\" or \"|\".", "refused: ok"}));
}

// Characters other than digits are dropped wherever they stand, so "Germany (49)" becomes "49".
// Leading zeros are digits and stay, as "0049" shows, and an empty field clears the 49 that the
// profile had.
TEST_F(ServiceSheet, OnlyTheDigitsOfTheCountryCodeAreStored) {
    component_.SyncInit();
    for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
             {"+44", "44"}, {"Germany (49)", "49"}, {"", ""}, {"0049", "0049"}}) {
        // A new copy for each round, because Edit changes the profile and the next case would
        // otherwise start from the previous result.
        CService office = Stored("Office");
        Edit(office, {act::Type("countryCode", typed), act::Ok()});
        EXPECT_EQ(office.countryCode, stored) << typed;
    }
}

TEST_F(ServiceSheet, ACountryChosenFromTheTelephonyListStoresItsDialingCode) {
    component_.SyncInit();
    CService office = Stored("Office");
    // The entry is looked up at run time because its position depends on the list the system
    // provides.
    Edit(office, {[](ui::Form& form) {
                      const std::vector<std::string> countries =
                          form.activePage().Get("countryCode").items;
                      ASSERT_GT(countries.size(), 100u) << "the provider's list";
                      // The blank and the opening bracket belong to the pattern, so a longer code
                      // that merely ends in 49 does not match. The search goes by the code, so the
                      // language of the country's name does not matter.
                      auto germany = std::ranges::find_if(
                          countries, [](const std::string& c) { return c.ends_with(" (49)"); });
                      // Must come before the subtraction below: with no match the iterator is the
                      // end, and the index would lie one past the last entry. A fatal assertion in
                      // a step leaves just that step; the rest of the script still runs.
                      ASSERT_NE(germany, countries.end());
                      ASSERT_TRUE(form.activePage().Choose(
                          "countryCode", static_cast<int32_t>(germany - countries.begin())));
                  },
                  act::Type("prefix", "171"), act::Ok()});
    EXPECT_EQ(office.countryCode, "49");
}

// The cases sit on the edges of the range: 0 and 20 are the outermost accepted values, and 21 is
// the first one above. After a refused OK the script has no more steps, so the sheet closes with a
// result other than Ok.
TEST_F(ServiceSheet, ResendAttemptsAreFromZeroToTwenty) {
    component_.SyncInit();
    for (const auto& [typed, accepted] :
         std::vector<std::pair<std::string, bool>>{{"21", false}, {"0", true}, {"20", true}}) {
        CService office = Stored("Office");
        // The log grows from round to round. Emptied here, it has the opened form at index 0 and
        // the message, if there is one, at index 1.
        toolkit_->asked.clear();
        const ui::FormResult result = Edit(office, {act::Type("resendAttempts", typed), act::Ok()});
        EXPECT_EQ(result == ui::FormResult::Ok, accepted) << typed;
        if (accepted) {
            EXPECT_EQ(office.resendAttempts, std::stoi(typed));
        } else {
            EXPECT_EQ(toolkit_->asked[1], "message: Enter a whole number from 0 to 20.");
            // 3 is the value from the constructor, so the refused 21 has not reached the profile.
            EXPECT_EQ(office.resendAttempts, 3);
        }
    }
}

// Unticking splitting disables the boxes below it without clearing them. The attempt to untick the
// disabled optimize box is refused and noted, so the tick is still there when OK stores the page.
TEST_F(ServiceSheet, UntickingSplittingDisablesTheKindsAndKeepsTheirTicks) {
    component_.SyncInit();
    CService office = Stored("Office");
    EXPECT_EQ(Edit(office, {act::ShowPage(kSplitting), act::ExpectEnabled("optimize", true),
                            act::Check("splitting", false), act::ExpectEnabled("optimize", false),
                            act::ExpectEnabled("enumerate", false),
                            act::ExpectEnabled("nbs", false), act::ExpectChecked("optimize", true),
                            act::Check("optimize", false), act::Ok()}),
              ui::FormResult::Ok);
    EXPECT_EQ(toolkit_->asked,
              (std::vector<std::string>{"form: Service Properties", "refused: check optimize"}));
    EXPECT_FALSE(office.splitting);
    EXPECT_TRUE(office.optimizeSplitting) << "stored as it was";
    EXPECT_TRUE(office.enumerateSplitting);
}

// Concatenated parts are numbered by the receiving phone: ticking the box clears and disables
// the numbering and the socket header, and unticking splitting disables the box as well.
TEST_F(ServiceSheet, ConcatenateTakesThePlaceOfNumberingAndSockets) {
    component_.SyncInit();
    CService office = Stored("Office");
    // Both enumerate and nbs are ticked when concatenate is ticked, so the two checks after it see
    // real changes from ticked to cleared, while optimize stays usable. Splitting is then switched
    // off and on again: enumerate remains disabled because concatenate is still ticked and still
    // rules it out.
    EXPECT_EQ(
        Edit(office,
             {act::ShowPage(kSplitting), act::ExpectChecked("concatenate", false),
              act::ExpectEnabled("enumerate", true), act::Check("nbs", true),
              act::Check("concatenate", true), act::ExpectChecked("enumerate", false),
              act::ExpectChecked("nbs", false), act::ExpectEnabled("enumerate", false),
              act::ExpectEnabled("nbs", false), act::ExpectEnabled("optimize", true),
              act::Check("splitting", false), act::ExpectEnabled("concatenate", false),
              act::Check("splitting", true), act::ExpectEnabled("enumerate", false), act::Ok()}),
        ui::FormResult::Ok);
    EXPECT_TRUE(office.concatenate);
    EXPECT_FALSE(office.enumerateSplitting);
    EXPECT_FALSE(office.nbsSplitting);

    // The same profile is opened again, now with concatenate stored. Unticking it frees the
    // enumerate box, which the script then ticks itself before OK.
    EXPECT_EQ(Edit(office, {act::ShowPage(kSplitting), act::ExpectChecked("concatenate", true),
                            act::Check("concatenate", false), act::ExpectEnabled("enumerate", true),
                            act::Check("enumerate", true), act::Ok()}),
              ui::FormResult::Ok);
    EXPECT_FALSE(office.concatenate);
    EXPECT_TRUE(office.enumerateSplitting);
}

// Edits of the smsc, enumerate and addBefore fields leave Apply disabled, whereas nbs and
// defaultOptions enable it. Apply writes to the profile at once and disables the button again, so
// the later Cancel discards just what came after it: nbs stays true and the typed 6 is lost.
TEST_F(ServiceSheet, OnlyTheNarrowbandSocketsBoxAndTheDefaultOptionEnableApply) {
    component_.SyncInit();
    CService office = Stored("Office");
    // Makes a step that checks the button at its place in the script. The inner lambda copies
    // enabled, since the parameter is gone by the time the step runs.
    auto applyEnabled = [](bool enabled) {
        return [=](ui::Form& form) { EXPECT_EQ(form.ApplyEnabled(), enabled); };
    };
    Edit(office, {act::Type("smsc", "+4917"), applyEnabled(false), act::ShowPage(kSplitting),
                  act::Check("enumerate", false), applyEnabled(false), act::Check("nbs", true),
                  applyEnabled(true), act::Apply(), applyEnabled(false), act::ShowPage(kMessaging),
                  act::Type("addBefore", "x"), applyEnabled(false),
                  act::Type("defaultOptions", "6"), applyEnabled(true), act::Cancel()});
    EXPECT_TRUE(office.nbsSplitting) << "applied before Cancel";
    EXPECT_EQ(office.defaultOptions, 2) << "not applied";
}

// 161 characters are one too many and 160 just fit. The refused OK leaves the sheet open, so the
// same script can shorten the text, tick notificationOnly and press OK again; both edits then
// reach the profile.
TEST_F(ServiceSheet, TheMessagingPageKeepsItsLimits) {
    component_.SyncInit();
    CService office = Stored("Office");
    Edit(office, {act::ShowPage(kMessaging), act::Type("addBefore", std::string(161, 'a')),
                  act::Ok(), act::Type("addBefore", std::string(160, 'a')),
                  act::Check("notificationOnly", true), act::Ok()});
    // Index 0 is the opened form, so the first message stands at index 1.
    EXPECT_EQ(toolkit_->asked[1], "message: Enter no more than 160 characters.");
    EXPECT_EQ(office.addBeforeMessage, std::string(160, 'a'));
    EXPECT_TRUE(office.useNotificationString);
}

}  // namespace
}  // namespace revovu::test
