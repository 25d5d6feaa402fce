// The user data header that leads the user data when TP-UDHI is set (GSM 03.40 9.2.3.24): its
// length octet, then information elements of an identifier, a length and that many octets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdu/gsm_text.h"

namespace revovu::pdu {

// Calls visit(identifier, data) for each element of the header's octets (those after its
// length octet), in order. An element that runs past the header ends the walk, as nothing
// after it can be found.
template <typename Visit>
void ForEachHeaderElement(std::string_view header, Visit&& visit) {
    std::size_t at = 0;
    while (header.size() - at >= 2) {
        const auto identifier = static_cast<uint8_t>(header[at]);
        const auto length = static_cast<uint8_t>(header[at + 1]);
        if (header.size() - at - 2 < length) {
            return;
        }
        visit(identifier, header.substr(at + 2, length));
        at += 2 + std::size_t{length};
    }
}

// The national language shift a header's octets name (elements 0x24 and 0x25, one octet of
// data each); the last of a repeated element counts, as for every element that may not repeat.
LanguageShift LanguageShiftOf(std::string_view header);

}  // namespace revovu::pdu
