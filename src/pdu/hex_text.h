// Hexadecimal text as PDUs carry it: two characters per octet, upper case when we write it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace revovu::pdu {

namespace detail {
// -1 for every byte that is not a hexadecimal digit; a table, since PDU text mixes letters and
// digits at random and branches on them mispredict.
constexpr std::array<int8_t, 256> kHexDigitValues = [] {
    std::array<int8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                    : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                    : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                                           : int8_t{-1};
    }
    return values;
}();
}  // namespace detail

// Value of one hexadecimal digit, or -1 for any other character.
constexpr int HexDigitValue(char c) {
    return detail::kHexDigitValues[static_cast<uint8_t>(c)];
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

// Writes the two upper-case digits of an octet at out.
inline void WriteHexOctet(char* out, uint8_t octet) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[octet >> 4];
    out[1] = kDigits[octet & 0x0F];
}

inline void AppendHexOctet(std::string& out, uint8_t octet) {
    char digits[2];
    WriteHexOctet(digits, octet);
    out.append(digits, 2);
}

// Writes the octets of the hexadecimal text, hex.size() / 2 of them, from out on.
inline void WriteOctetsOfHex(std::string_view hex, char* out) {
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        *out++ = static_cast<char>(HexPairValue(hex[i], hex[i + 1]));
    }
}

// True when every character is a hexadecimal digit (an empty text qualifies).
bool IsHexText(std::string_view text);

}  // namespace revovu::pdu
