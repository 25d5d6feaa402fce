// The port wizard: a new port set up step by step, its device tested on the way (connected on
// the first page, probed, initialised and unlocked on the second, initialised with its
// commands on the third), then services attached to it. Every step that succeeds saves the
// port's settings; the Ports page attaches the port after Finish and discards it otherwise.
#pragma once

#include "ui/form.h"
#include "ui/init_commands.h"
#include "ui/line_settings.h"
#include "ui/page.h"

namespace revovu {
class CComponent;
class CPort;
}  // namespace revovu

namespace revovu::ui {

inline constexpr size_t kPortNameChars = 100;
inline constexpr size_t kPortFieldChars = 100;

class PortSettingsPage : public LineSettingsPage {
  public:
    PortSettingsPage(CComponent& component, CPort& port);

  private:
    void OnSetActive() override;
    bool OnWizardNext() override;

    CComponent& component_;
    CPort& port_;
};

class PortPinPage : public Page {
  public:
    explicit PortPinPage(CPort& port);

  private:
    void OnOpen() override;
    void OnSetActive() override;
    void OnChanged(const std::string& id) override;
    bool OnWizardNext() override;

    void EnablePinFields();
    // The SIM unlocked as far as the person wants; false stays on the page.
    bool UnlockSim();
    bool EnterPuk();
    void StorePin();

    CPort& port_;
};

class PortInitPage : public InitCommandsPage {
  public:
    explicit PortInitPage(CPort& port);

  private:
    void OnOpen() override;
    void OnSetActive() override;
    bool OnWizardNext() override;

    CPort& port_;
};

class PortServicesPage : public Page {
  public:
    PortServicesPage(CComponent& component, CPort& port);

  private:
    void OnOpen() override;
    void OnSetActive() override;
    bool OnWizardFinish() override;

    CComponent& component_;
    CPort& port_;
};

class PortWizard : public Form {
  public:
    PortWizard(CComponent& component, CPort& port);

  private:
    PortSettingsPage settings_;
    PortPinPage pin_;
    PortInitPage init_;
    PortServicesPage services_;
};

}  // namespace revovu::ui
