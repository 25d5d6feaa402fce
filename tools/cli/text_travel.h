// How a message's text will travel: its coding, its parts and what the coding does to it, as
// `revovu send` and `revovu pdu encode` tell a person before anything goes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdu/gsm_text.h"

namespace revovu::cli {

struct TextTravel {
    bool eightBit = false;
    pdu::TextCoding coding = pdu::TextCoding::kDefault7Bit;
    int32_t parts = 1;
    pdu::TextSize size;
    std::string service;  // the service that sends it, where one does
};

// The travel of one message text under an alphabet (one part).
TextTravel TravelOfText(std::string_view text, pdu::Alphabet alphabet, bool eightBit);

// The travel of a message the outbox would queue for a service, split as it would split it;
// nothing when the outbox would refuse it (PVMessageSend then says why).
std::optional<TextTravel> TravelOfMessage(std::string_view service, std::string_view destination,
                                          int32_t options, std::string_view text);

// "2 parts, 7-bit with 3 extension characters", "1 part, UCS2, 70 per part".
std::string DescribeTravel(const TextTravel& travel);
// "JSON name of the coding: "7bit", "8bit" or "ucs2".
std::string_view CodingName(const TextTravel& travel);

// The warning for characters that become blanks, naming what to use instead; nothing when
// none do.
std::optional<std::string> BlankWarning(const TextTravel& travel, std::string_view remedy);

}  // namespace revovu::cli
