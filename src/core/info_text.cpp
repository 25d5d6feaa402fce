#include "core/info_text.h"

#include "platform/string_table.h"

namespace revovu {

std::string FormatEntry(unsigned id, std::string_view argument) {
    std::string text = LoadString(id);
    if (auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

std::string ShortenedText(std::string_view text) {
    constexpr size_t kShown = 100;
    if (text.size() <= kShown) {
        return std::string(text);
    }
    return std::string(text.substr(0, kShown)) + " ...";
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
