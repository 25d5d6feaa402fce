/*
 * Shows which spoolers are wanted and how often the inbox is polled, and applies both. The boxes
 * start or stop nothing here: the sheet's spooler check acts on them, and OnApply calls it unless
 * it is deferred. The inbox takes its interval in seconds, whichever unit is shown.
 */
#include "ui/general_page.h"

#include "core/component.h"
#include "platform/string_table.h"
#include "ui/settings_sheet.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

constexpr int32_t kSecondsItem = 0;
constexpr int32_t kMinutesItem = 1;
constexpr int64_t kSecondsPerMinute = 60;

}  // namespace

GeneralPage::GeneralPage(SettingsSheet& sheet) : Page(LoadString(kGeneralTitle)), sheet_(sheet) {
    Add(TextControl("intro", LoadString(kGeneralIntro)));
    Add(CheckBoxControl("inbox", LoadString(kInboxActive)));
    Add(CheckBoxControl("outbox", LoadString(kOutboxActive)));
    Add(NumberControl("interval", LoadString(kIntervalLabel), 0,
                      NumberRange{1, kLongestInboxInterval}));
    Add(ChoiceControl("unit", {LoadString(kSeconds), LoadString(kMinutes)}));
    Add(TextControl("note", LoadString(kIntervalNote)));
}

bool GeneralPage::InboxWanted() const {
    return opened() ? Checked("inbox") : !sheet_.component().inbox().Stopped();
}

bool GeneralPage::OutboxWanted() const {
    return opened() ? Checked("outbox") : !sheet_.component().outbox().Stopped();
}

void GeneralPage::UntickSpoolers() {
    // Before the page is opened its boxes do not count, and OnOpen sets them from the spoolers
    // anyway.
    if (opened()) {
        SetChecked("inbox", false);
        SetChecked("outbox", false);
    }
}

void GeneralPage::OnOpen() {
    CComponent& component = sheet_.component();
    SetChecked("inbox", !component.inbox().Stopped());
    SetChecked("outbox", !component.outbox().Stopped());
    const uint32_t seconds = component.inbox().Interval();
    // Whole minutes are shown as minutes: 300 seconds become 5 minutes, while 90 stay 90 seconds.
    const bool minutes = seconds % kSecondsPerMinute == 0;
    SetText("interval", std::to_string(minutes ? seconds / kSecondsPerMinute : seconds));
    Select("unit", minutes ? kMinutesItem : kSecondsItem);
}

void GeneralPage::OnChanged(const std::string&) {
    SetModified(true);
}

bool GeneralPage::OnApply() {
    const std::optional<int64_t> interval = Number("interval");
    if (!interval) {
        return false;
    }
    const int64_t unit = Selected("unit") == kMinutesItem ? kSecondsPerMinute : 1;
    CComponent& component = sheet_.component();
    // The longest entry, 1000000 minutes, makes 60000000 seconds, which fits in 32 bits.
    component.inbox().SetInterval(static_cast<uint32_t>(*interval * unit));
    // The interval is already set when the check refuses. The page then comes to the front, and
    // neither the change mark nor the saving is reached.
    if (!sheet_.spoolerCheckDeferred() && !sheet_.CheckSpoolers()) {
        form().Activate(*this);
        return false;
    }
    sheet_.SetChanged();
    component.SaveSettings(false);
    return true;
}

}  // namespace revovu::ui
