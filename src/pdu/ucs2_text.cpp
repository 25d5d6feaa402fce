/*
 * Converts big-endian 16-bit text to Windows-1252, one output byte for each character. Surrogate
 * pairs are joined in the loop, and each unit is then mapped by range or by a search of the table
 * for 0x80-0x9F.
 */
#include "pdu/ucs2_text.h"

#include <array>
#include <cstdint>

namespace revovu::pdu {
namespace {

// Windows-1252 0x80-0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    // The index found is the offset from 0x80: 0x20AC is at 0 and becomes byte 0x80. The 0
    // placeholders never match, since unit 0 has already returned above.
    for (size_t i = 0; i < kWindows1252High.size(); ++i) {
        if (kWindows1252High[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string Ucs2ToWindows1252(std::string_view octets) {
    std::string text;
    text.reserve(octets.size() / 2);
    const size_t units = octets.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        const auto unitAt = [&](size_t k) {
            // The casts to uint8_t keep a signed char of 0x80 or more from sign-extending into the
            // other octet.
            return static_cast<char16_t>(static_cast<uint8_t>(octets[2 * k]) << 8 |
                                         static_cast<uint8_t>(octets[2 * k + 1]));
        };
        const char16_t unit = unitAt(i);
        // Only the low half is skipped; the high half still goes through ToWindows1252 and yields
        // the pair's single '?'. An unpaired surrogate gives a '?' of its own.
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(unitAt(i + 1))) {
            ++i;  // a character beyond the 16-bit plane: never in Windows-1252
        }
        text.push_back(ToWindows1252(unit));
    }
    return text;
}

}  // namespace revovu::pdu
