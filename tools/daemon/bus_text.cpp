/*
 * Converts text and times between the library's form and the one the bus carries. Outgoing text is
 * decoded from the host code page and only repaired as UTF-8 when that fails; incoming text goes
 * the other way.
 */
#include "bus_text.h"

#include <ctime>
#include <optional>
#include <utility>

#include "platform/host_text.h"
#include "platform/ole_date.h"
#include "platform/utf8.h"

namespace revovu::daemon {

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCharacter(
        text, [&](char32_t c) { AppendUtf8(out, c == kInvalidUtf8 ? kReplacementCharacter : c); });
    return out;
}

std::string BusText(std::string_view host) {
    std::optional<std::string> text = HostToInternal(host);
    return text ? *std::move(text) : ValidUtf8(host);
}

std::string HostText(std::string_view bus) {
    return InternalToHost(bus);
}

int64_t UnixTime(double oleDate) {
    DateTimeFields fields;
    if (oleDate == 0 || !OleDate::FromValue(oleDate).ToFields(fields)) {
        return 0;
    }
    std::tm tm{};
    tm.tm_year = fields.year - 1900;
    tm.tm_mon = fields.month - 1;
    tm.tm_mday = fields.day;
    tm.tm_hour = fields.hour;
    tm.tm_min = fields.minute;
    tm.tm_sec = fields.second;
    // Negative, so that mktime itself finds out whether daylight saving time applied on that date.
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

std::vector<std::string> ListItems(std::string_view list) {
    std::vector<std::string> items;
    // "a||b" gives "a", an empty item and "b"; "a|b|" gives just two items, as nothing follows the
    // last bar.
    for (size_t bar; (bar = list.find('|')) != std::string_view::npos;) {
        items.emplace_back(list.substr(0, bar));
        list.remove_prefix(bar + 1);
    }
    if (!list.empty()) {
        items.emplace_back(list);
    }
    return items;
}

}  // namespace revovu::daemon
