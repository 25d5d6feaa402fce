/*
 * Puts the settings pages together and starts or stops the component's inbox and outbox to match
 * the General page. The pages hold a reference to the sheet and reach the component and the
 * changes flag through it.
 */
#include "ui/settings_sheet.h"

#include "core/component.h"
#include "platform/string_table.h"
#include "ui/strings.h"

namespace revovu::ui {

SettingsSheet::SettingsSheet(CComponent& component, int32_t parent, bool reduced)
    : Form(FormKind::PropertySheet, LoadString(kSettingsCaption), parent),
      component_(component),
      reduced_(reduced),
      general_(*this),
      ports_(*this),
      services_(*this),
      messages_(*this) {
    if (!reduced_) {
        AddPage(general_);
    }
    AddPage(ports_);
    AddPage(services_);
    if (!reduced_) {
        AddPage(messages_);
    }
}

bool SettingsSheet::CheckSpoolers() {
    const bool inbox = general_.InboxWanted();
    const bool outbox = general_.OutboxWanted();
    inbox ? component_.inbox().Start() : component_.inbox().Stop();
    outbox ? component_.outbox().Start() : component_.outbox().Stop();
    // Ports are brought up only if a spooler is wanted. If the result is 0, both spoolers are
    // stopped and unticked, and the sheet may still go on.
    if ((inbox || outbox) && component_.BringUpPorts("", false) == 0) {
        component_.inbox().Stop();
        component_.outbox().Stop();
        general_.UntickSpoolers();
        Message(LoadString(kSpoolersNotStarted), Buttons::Ok, Icon::Error);
        return true;
    }
    // One inactive spooler is enough for the question. Yes means staying, so it returns false.
    if (!inbox || !outbox) {
        return Message(LoadString(kSpoolersInactive), Buttons::YesNo, Icon::Question) !=
               Answer::Yes;
    }
    return true;
}

void SettingsSheet::ActivateGeneralPage() {
    if (!reduced_) {
        Activate(general_);
    }
}

}  // namespace revovu::ui
