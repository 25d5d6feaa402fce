/*
 * Converts between septet codes, one a byte, and packed septets spelled as hexadecimal text,
 * without a binary buffer in between. Packing grows the string to its final size and lets the
 * header's template fill it; unpacking takes groups of eight septets through a 64-bit word, then
 * the rest one by one.
 */
#include "pdu/septets.h"

#include <cstdint>

#include "pdu/hex_text.h"

namespace revovu::pdu {

void AppendPackedSeptets(std::string& hex, std::string_view codes) {
    const size_t start = hex.size();
    hex.resize(start + PackedHexLength(codes.size()));
    // The mask matters because the template ORs codes together unmasked: a set bit 7 would spill
    // into the next septet.
    WritePackedSeptets(hex.data() + start, codes,
                       [](char code) { return static_cast<uint8_t>(code & 0x7F); });
}

void UnpackSeptetsOfHex(std::string_view hex, size_t count, char* out) {
    const size_t present = hex.size() / 2;
    size_t i = 0;
    size_t next = 0;
    // Seven octets hold eight septets exactly: whole groups the text holds go without a branch
    // per septet.
    for (; i + 8 <= count && next + 7 <= present; i += 8, next += 7) {
        uint64_t group = 0;
#pragma GCC unroll 7
        for (int k = 0; k < 7; ++k) {
            const size_t at = 2 * (next + k);
            group |= uint64_t{HexPairValue(hex[at], hex[at + 1])} << (8 * k);
        }
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            out[i + k] = static_cast<char>((group >> (7 * k)) & 0x7F);
        }
    }
    // Each group used up whole octets, so the remainder starts with an empty bit buffer. "E832"
    // with count 2: 0xE8 gives 0x68 and leaves one bit, 1; then 0x32 << 1 | 1 gives 0x65.
    uint32_t bits = 0;
    int bitCount = 0;
    for (; i < count; ++i) {
        if (bitCount < 7) {
            const uint8_t octet =
                next < present ? HexPairValue(hex[2 * next], hex[2 * next + 1]) : 0;
            bits |= uint32_t{octet} << bitCount;
            bitCount += 8;
            ++next;
        }
        out[i] = static_cast<char>(bits & 0x7F);
        bits >>= 7;
        bitCount -= 7;
    }
}

}  // namespace revovu::pdu
