/*
 * Fills the placeholders of a string-table entry from left to right, copying everything else
 * unchanged.
 */
#include "ui/strings.h"

#include "platform/string_table.h"

namespace revovu::ui {

std::string Formatted(unsigned id, std::initializer_list<std::string_view> arguments) {
    const std::string entry = LoadString(id);
    std::string text;
    auto next = arguments.begin();
    for (size_t i = 0; i < entry.size(); ++i) {
        // The length check keeps a "%" at the very end from being read past.
        const bool placeholder =
            entry[i] == '%' && i + 1 < entry.size() && (entry[i + 1] == 's' || entry[i + 1] == 'd');
        // Once the arguments run out, placeholders stay as written: "%d to %d" with only "0" gives
        // "0 to %d".
        if (placeholder && next != arguments.end()) {
            text += *next++;
            ++i;
        } else {
            text += entry[i];
        }
    }
    return text;
}

}  // namespace revovu::ui
