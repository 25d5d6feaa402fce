// The settings sheet: spoolers, ports, services and message settings of the running
// component. Page actions (adding, removing, editing) take effect at once; the pages' own
// values on apply. The changes flag tells the caller whether the configuration changed.
#pragma once

#include <cstdint>

#include "ui/form.h"
#include "ui/general_page.h"
#include "ui/message_settings_page.h"
#include "ui/ports_page.h"
#include "ui/services_page.h"

namespace revovu {
class CComponent;
}

namespace revovu::ui {

class SettingsSheet : public Form {
  public:
    // Reduced: the Ports and the Services page only.
    SettingsSheet(CComponent& component, int32_t parent, bool reduced);

    CComponent& component() const { return component_; }
    int32_t changes() const { return changes_; }
    void SetChanged() { changes_ = 1; }
    // The Ports page was shown: the General page leaves the spooler check to its apply.
    bool spoolerCheckDeferred() const { return spoolerCheckDeferred_ != 0; }
    void DeferSpoolerCheck() { spoolerCheckDeferred_ = 1; }

    // Starts and stops the spoolers as the General page's boxes say and brings the ports up
    // for them; asks when a spooler stays off. False when the person wants to stay.
    bool CheckSpoolers();
    // Where the sheet has the General page.
    void ActivateGeneralPage();

  private:
    CComponent& component_;
    const bool reduced_;
    int32_t changes_ = 0;
    int32_t spoolerCheckDeferred_ = 0;
    GeneralPage general_;
    PortsPage ports_;
    ServicesPage services_;
    MessageSettingsPage messages_;
};

}  // namespace revovu::ui
