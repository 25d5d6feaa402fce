// The Messages page of the settings sheet: whether received text gets CR LF line ends. The
// flag is saved with the next save of the component settings, not by the page.
#pragma once

#include "ui/page.h"

namespace revovu::ui {

class SettingsSheet;

class MessageSettingsPage : public Page {
  public:
    explicit MessageSettingsPage(SettingsSheet& sheet);

  private:
    void OnOpen() override;
    void OnChanged(const std::string& id) override;
    bool OnApply() override;

    SettingsSheet& sheet_;
};

}  // namespace revovu::ui
