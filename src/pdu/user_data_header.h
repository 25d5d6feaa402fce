// The user data header that leads the user data when TP-UDHI is set (GSM 03.40 9.2.3.24): its
// length octet, then information elements of an identifier, a length and that many octets.
// Here a header is always its element octets, as bytes, without the length octet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdu/gsm_text.h"

namespace revovu::pdu {

// One part of a concatenated message: elements 0x00 (8-bit reference) and 0x08 (16-bit).
struct Concatenation {
    uint16_t reference = 0;
    uint8_t total = 0;     // parts of the whole message, 1 to 255
    uint8_t sequence = 0;  // this part's place, 1 to total
    bool sixteenBit = false;
    bool operator==(const Concatenation&) const = default;
};

// Application port addressing: elements 0x04 (8-bit ports) and 0x05 (16-bit ports).
struct ApplicationPorts {
    uint16_t destination = 0;
    uint16_t origin = 0;
    bool sixteenBit = false;
    bool operator==(const ApplicationPorts&) const = default;
};

// The elements of a header this system reads and writes.
struct HeaderElements {
    std::optional<Concatenation> concatenation;
    std::optional<ApplicationPorts> ports;
    LanguageShift shift;  // elements 0x24 (single shift) and 0x25 (locking shift)
    bool operator==(const HeaderElements&) const = default;
};

// Calls visit(identifier, data) for each element of the header's octets, in order. An element
// that runs past the header ends the walk, as nothing after it can be found.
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

// The elements of a header's octets. Unknown elements are skipped; a known one of the wrong
// length, or a concatenation with total 0, sequence 0 or sequence beyond total, is ignored. The
// last of a repeated element counts, as for every element that may not repeat.
HeaderElements ReadHeaderElements(std::string_view header);

// The octets of the elements, concatenation first, then ports, then the shifts; empty when
// there are none. A reference or port beyond 8 bits is written in the 16-bit element, so no
// value is cut; a shift of 0 (the default table) is not written.
std::string WriteHeaderElements(const HeaderElements& elements);

// The national language shift a header's octets name.
LanguageShift LanguageShiftOf(std::string_view header);

}  // namespace revovu::pdu
