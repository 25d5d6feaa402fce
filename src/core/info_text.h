// The readable texts that go out with the info notification.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace revovu {

inline constexpr unsigned kInfoSent = 131;           // "Message to %s successfully sent: "
inline constexpr unsigned kInfoSendError = 132;      // "Error while sending a message to %s: "
inline constexpr unsigned kInfoQueued = 133;         // "Message to %s transmitted to the outbox: "
inline constexpr unsigned kInfoReceived = 134;       // "A message from %s was received: "
inline constexpr unsigned kInfoUnknownSender = 135;  // "an unknown sender"
// " (national language table %s unknown: read with the default alphabet)"
inline constexpr unsigned kInfoUnknownLanguage = 160;

// The string-table entry with its "%s" replaced by the argument (taken as plain text, so a
// '%' in a number or name cannot act as a format).
std::string FormatEntry(unsigned id, std::string_view argument);
// A message text as info texts show it: whole up to 100 characters (code points), else the
// first 100 followed by " ...".
std::string ShortenedText(std::string_view text);
// FormatEntry followed by the shortened text.
std::string InfoText(unsigned id, std::string_view argument, std::string_view text);
// The reception text: entry 134 with the originator, or entry 135 for an empty originator; then
// entry 160 with the national language table the message named but that is not known (0: none).
std::string ReceivedInfoText(std::string_view originator, std::string_view text,
                             int32_t unknownLanguage = 0);

}  // namespace revovu
