/*
 * Translates between the octets of a user data header and HeaderElements, driven by one table with
 * a row for each known element. Reading walks the octets, looks up the row by identifier and lets
 * its reader fill in the matching field. Writing goes through the rows in order and lets each
 * decide whether the elements call for it. The 8-bit and 16-bit rows for the same field test one
 * predicate in opposite senses, so at most one of the two writes.
 */
#include "pdu/user_data_header.h"

#include <array>

namespace revovu::pdu {
namespace {

uint8_t OctetAt(std::string_view data, std::size_t at) {
    return static_cast<uint8_t>(data[at]);
}

uint16_t WordAt(std::string_view data, std::size_t at) {
    return static_cast<uint16_t>(OctetAt(data, at) << 8 | OctetAt(data, at + 1));
}

void AppendWord(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value & 0xFF));
}

bool Fits8Bits(uint16_t value) {
    return value <= 0xFF;
}

// Reading: from data of the element's length, into the elements, which stay as they were when
// the data is not a valid element of its kind. Writing: appends the element's data and returns true
// when the elements call for this element.
struct ElementKind {
    uint8_t identifier;
    // The readers index their data without a bounds check and rely on ReadHeaderElements having
    // compared its size with this value, so it must cover the last octet the reader touches.
    uint8_t length;
    void (*read)(std::string_view data, HeaderElements& elements);
    bool (*write)(const HeaderElements& elements, std::string& data);
};

void ReadConcatenation(uint16_t reference, uint8_t total, uint8_t sequence, bool sixteenBit,
                       HeaderElements& elements) {
    // Tested before the assignment, so an invalid element, such as part 3 of 2, leaves an earlier
    // valid one in place.
    if (total != 0 && sequence != 0 && sequence <= total) {
        elements.concatenation = Concatenation{reference, total, sequence, sixteenBit};
    }
}

bool Uses16BitConcatenation(const Concatenation& c) {
    // The flag keeps a small reference that was read from element 0x08 in that element when it is
    // written again; the range test moves a reference such as 0x1234 there even without the flag.
    return c.sixteenBit || !Fits8Bits(c.reference);
}

bool Uses16BitPorts(const ApplicationPorts& p) {
    // Both ports share one element, so a single wide one widens both: destination 300 with origin
    // 5 goes out as element 0x05.
    return p.sixteenBit || !Fits8Bits(p.destination) || !Fits8Bits(p.origin);
}

void AppendConcatenationTail(const Concatenation& c, std::string& data) {
    data.push_back(static_cast<char>(c.total));
    data.push_back(static_cast<char>(c.sequence));
}

// Row order is the order of the written elements. It has no effect on reading, where the header's
// own order counts: 0x00 and 0x08 fill the same field, as do 0x04 and 0x05, so the later valid one
// wins.
const std::array<ElementKind, 6> kElementKinds = {{
    {0x00, 3,
     [](std::string_view d, HeaderElements& e) {
         ReadConcatenation(OctetAt(d, 0), OctetAt(d, 1), OctetAt(d, 2), false, e);
     },
     [](const HeaderElements& e, std::string& d) {
         if (!e.concatenation || Uses16BitConcatenation(*e.concatenation)) {
             return false;
         }
         // The cast loses nothing, as the predicate above has already turned away references over
         // 0xFF.
         d.push_back(static_cast<char>(e.concatenation->reference));
         AppendConcatenationTail(*e.concatenation, d);
         return true;
     }},
    {0x08, 4,
     [](std::string_view d, HeaderElements& e) {
         ReadConcatenation(WordAt(d, 0), OctetAt(d, 2), OctetAt(d, 3), true, e);
     },
     [](const HeaderElements& e, std::string& d) {
         if (!e.concatenation || !Uses16BitConcatenation(*e.concatenation)) {
             return false;
         }
         AppendWord(d, e.concatenation->reference);
         AppendConcatenationTail(*e.concatenation, d);
         return true;
     }},
    {0x04, 2,
     [](std::string_view d, HeaderElements& e) {
         e.ports = ApplicationPorts{OctetAt(d, 0), OctetAt(d, 1), false};
     },
     [](const HeaderElements& e, std::string& d) {
         if (!e.ports || Uses16BitPorts(*e.ports)) {
             return false;
         }
         d.push_back(static_cast<char>(e.ports->destination));
         d.push_back(static_cast<char>(e.ports->origin));
         return true;
     }},
    {0x05, 4,
     [](std::string_view d, HeaderElements& e) {
         e.ports = ApplicationPorts{WordAt(d, 0), WordAt(d, 2), true};
     },
     [](const HeaderElements& e, std::string& d) {
         if (!e.ports || !Uses16BitPorts(*e.ports)) {
             return false;
         }
         AppendWord(d, e.ports->destination);
         AppendWord(d, e.ports->origin);
         return true;
     }},
    {0x24, 1, [](std::string_view d, HeaderElements& e) { e.shift.single = OctetAt(d, 0); },
     [](const HeaderElements& e, std::string& d) {
         if (e.shift.single == 0) {
             return false;
         }
         d.push_back(static_cast<char>(e.shift.single));
         return true;
     }},
    {0x25, 1, [](std::string_view d, HeaderElements& e) { e.shift.locking = OctetAt(d, 0); },
     [](const HeaderElements& e, std::string& d) {
         if (e.shift.locking == 0) {
             return false;
         }
         d.push_back(static_cast<char>(e.shift.locking));
         return true;
     }},
}};

const ElementKind* KindOf(uint8_t identifier) {
    for (const ElementKind& kind : kElementKinds) {
        if (kind.identifier == identifier) {
            return &kind;
        }
    }
    return nullptr;
}

}  // namespace

HeaderElements ReadHeaderElements(std::string_view header) {
    HeaderElements elements;
    ForEachHeaderElement(header, [&](uint8_t identifier, std::string_view data) {
        const ElementKind* kind = KindOf(identifier);
        // This leaves only the visitor, so the walk goes on with the next element.
        if (kind == nullptr || data.size() != kind->length) {
            return;
        }
        kind->read(data, elements);
    });
    return elements;
}

std::string WriteHeaderElements(const HeaderElements& elements) {
    std::string header;
    for (const ElementKind& kind : kElementKinds) {
        // Each row starts with empty data, and the length octet is taken from what the row wrote.
        // Reference 5, total 2, sequence 1 without the 16-bit flag gives 00 03 05 02 01.
        std::string data;
        if (kind.write(elements, data)) {
            header.push_back(static_cast<char>(kind.identifier));
            header.push_back(static_cast<char>(data.size()));
            header += data;
        }
    }
    return header;
}

LanguageShift LanguageShiftOf(std::string_view header) {
    // Goes through the full reader, so the same length check and last-one-counts rule apply to the
    // shifts.
    return ReadHeaderElements(header).shift;
}

}  // namespace revovu::pdu
