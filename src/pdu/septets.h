// 7-bit packing of GSM 03.38: septet i occupies bits 7i to 7i+6 of a bit stream in which octet j
// holds bits 8j to 8j+7, bit 0 first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdu/hex_text.h"

namespace revovu::pdu {

// Hexadecimal characters of n packed septets: ceil(7n/8) octets.
constexpr size_t PackedHexLength(size_t septets) {
    return (septets * 7 + 7) / 8 * 2;
}

// Writes the packed septets of codeOf(byte) for each byte, below 0x80, as hexadecimal text at
// out, which has room for PackedHexLength(bytes.size()) characters.
template <typename CodeOf>
void WritePackedSeptets(char* out, std::string_view bytes, CodeOf&& codeOf) {
    size_t i = 0;
    // Eight septets fill seven octets exactly: whole groups go without a branch per septet.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t group = 0;
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            group |= uint64_t{codeOf(bytes[i + k])} << (7 * k);
        }
#pragma GCC unroll 7
        for (int k = 0; k < 7; ++k) {
            WriteHexOctet(out, static_cast<uint8_t>(group >> (8 * k)));
            out += 2;
        }
    }
    uint32_t bits = 0;
    int bitCount = 0;
    for (; i < bytes.size(); ++i) {
        bits |= uint32_t{codeOf(bytes[i])} << bitCount;
        bitCount += 7;
        if (bitCount >= 8) {
            WriteHexOctet(out, static_cast<uint8_t>(bits));
            out += 2;
            bits >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0) {
        WriteHexOctet(out, static_cast<uint8_t>(bits));
    }
}

// Appends the packed septets of GSM codes (one a byte, below 0x80) as hexadecimal: ceil(7n/8)
// octets, the unused high bits of the last one 0.
void AppendPackedSeptets(std::string& hex, std::string_view codes);

// Writes the first count septets of the octets that hexadecimal text spells, from out on.
// Octets the text lacks count as 0.
void UnpackSeptetsOfHex(std::string_view hex, size_t count, char* out);

}  // namespace revovu::pdu
