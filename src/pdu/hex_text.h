// Hexadecimal text as PDUs carry it: two characters per octet, upper case when we write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace revovu::pdu {

// Value of one hexadecimal digit, or -1 for any other character.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The octet that two characters spell. A pair that is not two hexadecimal digits (only a
// malformed line has one) counts as 0.
constexpr uint8_t HexPairValue(char high, char low) {
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    return h < 0 || l < 0 ? 0 : static_cast<uint8_t>(h * 16 + l);
}

// The two digits of a decimal pair as a number, or -1 unless both are decimal digits.
constexpr int DecimalPairValue(char tens, char units) {
    if (tens < '0' || tens > '9' || units < '0' || units > '9') {
        return -1;
    }
    return (tens - '0') * 10 + (units - '0');
}

inline void AppendHexOctet(std::string& out, uint8_t octet) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[octet >> 4]);
    out.push_back(kDigits[octet & 0x0F]);
}

// True when every character is a hexadecimal digit (an empty text qualifies).
bool IsHexText(std::string_view text);

}  // namespace revovu::pdu
