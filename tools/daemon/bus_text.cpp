#include "bus_text.h"

#include <ctime>

#include "platform/ole_date.h"

namespace revovu::daemon {
namespace {

// The length of the valid UTF-8 sequence at the start of text, 0 when there is none.
size_t SequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    uint32_t least = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    uint32_t code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

std::string BusText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t length = SequenceLength(text);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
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
    tm.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&tm));
}

std::vector<std::string> ListItems(std::string_view list) {
    std::vector<std::string> items;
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
