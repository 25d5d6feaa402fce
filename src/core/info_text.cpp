/*
 * Builds the info texts in layers: a string-table entry with its argument filled in, then the
 * shortened message text, then for received messages an optional language note.
 */
#include "core/info_text.h"

#include "platform/string_table.h"
#include "platform/utf8.h"

namespace revovu {

// Only the first "%s" is replaced, and an entry without one comes back unchanged.
std::string FormatEntry(unsigned id, std::string_view argument) {
    std::string text = LoadString(id);
    if (auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

std::string ShortenedText(std::string_view text) {
    constexpr size_t kShown = 100;
    // The bytes of the first 100 characters: a cut never falls inside one.
    size_t bytes = 0;
    // Counts characters but advances by bytes: 101 two-byte characters stop at byte 200 of 202 and
    // get the " ...", while exactly 100 reach the end and stay whole.
    for (size_t shown = 0; shown < kShown && bytes < text.size(); ++shown) {
        bytes += DecodeUtf8(text.substr(bytes)).length;
    }
    if (bytes == text.size()) {
        return std::string(text);
    }
    return std::string(text.substr(0, bytes)) + " ...";
}

std::string InfoText(unsigned id, std::string_view argument, std::string_view text) {
    return FormatEntry(id, argument) + ShortenedText(text);
}

std::string ReceivedInfoText(std::string_view originator, std::string_view text,
                             int32_t unknownLanguage) {
    const std::string sender =
        originator.empty() ? LoadString(kInfoUnknownSender) : std::string(originator);
    std::string info = InfoText(kInfoReceived, sender, text);
    if (unknownLanguage != 0) {
        info += FormatEntry(kInfoUnknownLanguage, std::to_string(unknownLanguage));
    }
    return info;
}

}  // namespace revovu
