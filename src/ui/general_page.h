// The General page of the settings sheet: which spoolers run and how often the inbox is polled.
#pragma once

#include "ui/page.h"

namespace revovu::ui {

class SettingsSheet;

inline constexpr int64_t kLongestInboxInterval = 1000000;

class GeneralPage : public Page {
  public:
    explicit GeneralPage(SettingsSheet& sheet);

    // The spooler check's view of the two boxes: what they show once the page was opened,
    // else whether that spooler runs now.
    bool InboxWanted() const;
    bool OutboxWanted() const;
    void UntickSpoolers();

  private:
    void OnOpen() override;
    void OnChanged(const std::string& id) override;
    bool OnApply() override;

    SettingsSheet& sheet_;
};

}  // namespace revovu::ui
