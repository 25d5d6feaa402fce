/*
 * Shows the inbox's line-end flag as a check box: opening reads it, a change only marks the page
 * modified, and applying writes it back.
 */
#include "ui/message_settings_page.h"

#include "core/component.h"
#include "platform/string_table.h"
#include "ui/settings_sheet.h"
#include "ui/strings.h"

namespace revovu::ui {

MessageSettingsPage::MessageSettingsPage(SettingsSheet& sheet)
    : Page(LoadString(kMessagesTitle)), sheet_(sheet) {
    Add(TextControl("intro", LoadString(kMessagesIntro)));
    Add(CheckBoxControl("replaceCrLf", LoadString(kReplaceCrLfLabel)));
    Add(TextControl("note", LoadString(kReplaceCrLfNote)));
}

void MessageSettingsPage::OnOpen() {
    // SetChecked does not call OnChanged, so filling the box leaves the page unmodified.
    SetChecked("replaceCrLf", sheet_.component().inbox().ReplaceCrLf());
}

void MessageSettingsPage::OnChanged(const std::string&) {
    SetModified(true);
}

bool MessageSettingsPage::OnApply() {
    sheet_.component().inbox().SetReplaceCrLf(Checked("replaceCrLf"));
    return true;
}

}  // namespace revovu::ui
