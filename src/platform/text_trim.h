// The one trim of the library: device answers, message parts, .reg lines and configuration
// values all lose the same white space at their ends, the six characters of C's isspace in
// the "C" locale. Bytes from 0x80 on are text (a no-break space among them), never trimmed.
#pragma once

#include <string_view>

namespace revovu {

inline constexpr std::string_view kTrimmedWhiteSpace = " \t\r\n\v\f";

constexpr std::string_view TrimLeft(std::string_view text) {
    const size_t first = text.find_first_not_of(kTrimmedWhiteSpace);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

constexpr std::string_view TrimRight(std::string_view text) {
    const size_t last = text.find_last_not_of(kTrimmedWhiteSpace);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

constexpr std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

}  // namespace revovu
