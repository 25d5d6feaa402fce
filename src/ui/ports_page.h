// The Ports page of the settings sheet: the component's ports with their states; ports are
// added with the port wizard, edited in the device properties and removed at once, and the
// list is put into service on apply.
#pragma once

#include <cstdint>
#include <string>

#include "ui/page.h"

namespace revovu::ui {

class SettingsSheet;

// "Unknown", "OK" when the port is ready, "Error" when it failed (failed wins).
std::string PortStatusText(int32_t state);

class PortsPage : public Page {
  public:
    explicit PortsPage(SettingsSheet& sheet);

  private:
    void OnOpen() override;
    void OnClicked(const std::string& id) override;
    void OnDoubleClicked(const std::string& id) override;
    bool OnApply() override;

    void Fill();
    void AddPort();
    void ShowProperties();
    void RemoveSelected();
    // The names that could not be put into service are reported and their rows go.
    void ReportLeftOver(const std::vector<std::string>& names);

    SettingsSheet& sheet_;
};

}  // namespace revovu::ui
