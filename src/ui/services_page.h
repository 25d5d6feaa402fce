// The Services page of the settings sheet: the service profiles, edited in the service sheet,
// and the default service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/page.h"

namespace revovu {
class CService;
}

namespace revovu::ui {

class SettingsSheet;

class ServicesPage : public Page {
  public:
    explicit ServicesPage(SettingsSheet& sheet);

  private:
    void OnOpen() override;
    void OnChanged(const std::string& id) override;
    void OnClicked(const std::string& id) override;
    void OnDoubleClicked(const std::string& id) override;
    void OnDeletePressed(const std::string& id) override;
    bool OnApply() override;

    void AddService();
    void EditSelected();
    void RemoveSelected();
    void RenameDefaultChoice(const std::string& oldName, const std::string& newName);
    void RemoveDefaultChoice(const std::string& name);
    // The default-service list changed, its chosen name kept unless the change renames it.
    void ChangeDefaultChoices(
        const std::function<void(std::vector<std::string>& items, std::string& chosen)>& change);

    SettingsSheet& sheet_;
};

}  // namespace revovu::ui
