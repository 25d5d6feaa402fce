// The four line-setting lists of the COM port pages: baud rate, data bits, parity and stop
// bits, by index as the pages show them.
#pragma once

#include <cstdint>

#include "ui/page.h"

namespace revovu::ui {

struct LineSettings {
    int32_t baudRate = 9600;
    int32_t dataBits = 8;
    int32_t parity = 0;    // none, odd, even, mark, space
    int32_t stopBits = 0;  // one, one and a half, two
};

// A page with the four lists ("baudRate", "dataBits", "parity", "stopBits").
class LineSettingsPage : public Page {
  protected:
    using Page::Page;
    void AddLineSettingLists();
    // A value a list does not have leaves the one selected before.
    void ShowLineSettings(const LineSettings& settings);
    LineSettings ChosenLineSettings() const;

  private:
    void SelectIfListed(std::string_view id, int32_t item);
};

}  // namespace revovu::ui
