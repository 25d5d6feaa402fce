/*
 * Fills four drop-down lists with serial line values and translates between a LineSettings value
 * and the selected indexes. The baud rate goes through its table and the data bits through an
 * offset, while parity and stop bits are the index itself. The order of the items therefore
 * decides what a number means, and both directions must keep to it.
 */
#include "ui/line_settings.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/string_table.h"
#include "ui/strings.h"

namespace revovu::ui {
namespace {

constexpr std::array<int32_t, 15> kBaudRates = {110,   300,   600,    1200,   2400,
                                                4800,  9600,  14400,  19200,  38400,
                                                56000, 57600, 115200, 128000, 256000};
constexpr int32_t kFewestDataBits = 4;
constexpr int32_t kMostDataBits = 8;
constexpr int32_t kParities = 5;
constexpr std::array<const char*, 3> kStopBits = {"1", "1.5", "2"};

std::vector<std::string> BaudRateItems() {
    std::vector<std::string> items;
    for (int32_t rate : kBaudRates) {
        items.push_back(std::to_string(rate));
    }
    return items;
}

std::vector<std::string> DataBitItems() {
    std::vector<std::string> items;
    for (int32_t bits = kFewestDataBits; bits <= kMostDataBits; ++bits) {
        items.push_back(std::to_string(bits));
    }
    return items;
}

std::vector<std::string> ParityItems() {
    std::vector<std::string> items;
    for (int32_t parity = 0; parity < kParities; ++parity) {
        items.push_back(LoadString(kParityNone + static_cast<unsigned>(parity)));
    }
    return items;
}

}  // namespace

void LineSettingsPage::AddLineSettingLists() {
    Add(DropDownControl("baudRate", LoadString(kBaudRateLabel), BaudRateItems()));
    Add(DropDownControl("dataBits", LoadString(kDataBitsLabel), DataBitItems()));
    Add(DropDownControl("parity", LoadString(kParityLabel), ParityItems()));
    Add(DropDownControl("stopBits", LoadString(kStopBitsLabel),
                        {kStopBits.begin(), kStopBits.end()}));
    // Gives the four lists a selection from the start: the defaults select items 6 (9600), 4 (8
    // bits), 0 and 0.
    ShowLineSettings({});
}

void LineSettingsPage::ShowLineSettings(const LineSettings& settings) {
    // A rate missing from the table gives the end position, index 15, which SelectIfListed drops
    // because the list has items 0 to 14.
    const auto* rate = std::ranges::find(kBaudRates, settings.baudRate);
    SelectIfListed("baudRate", static_cast<int32_t>(rate - kBaudRates.begin()));
    SelectIfListed("dataBits", settings.dataBits - kFewestDataBits);
    SelectIfListed("parity", settings.parity);
    SelectIfListed("stopBits", settings.stopBits);
}

void LineSettingsPage::SelectIfListed(std::string_view id, int32_t item) {
    if (item >= 0 && static_cast<size_t>(item) < Get(id).items.size()) {
        Select(id, item);
    }
}

LineSettings LineSettingsPage::ChosenLineSettings() const {
    LineSettings settings;
    // Needs a selected rate, since -1 would index outside the table; data bits reverse the offset,
    // so item 3 gives 7.
    settings.baudRate = kBaudRates[static_cast<size_t>(Selected("baudRate"))];
    settings.dataBits = Selected("dataBits") + kFewestDataBits;
    settings.parity = Selected("parity");
    settings.stopBits = Selected("stopBits");
    return settings;
}

}  // namespace revovu::ui
