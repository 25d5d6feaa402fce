#include "pdu/septets.h"

#include <cstdint>

#include "pdu/hex_text.h"

namespace revovu::pdu {

void AppendPackedSeptets(std::string& hex, std::string_view codes) {
    const size_t start = hex.size();
    hex.resize(start + (codes.size() * 7 + 7) / 8 * 2);
    char* out = hex.data() + start;
    uint32_t bits = 0;
    int bitCount = 0;
    for (char c : codes) {
        bits |= uint32_t{static_cast<uint8_t>(c) & 0x7Fu} << bitCount;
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

void UnpackSeptetsOfHex(std::string_view hex, size_t count, char* out) {
    const size_t present = hex.size() / 2;
    uint32_t bits = 0;
    int bitCount = 0;
    size_t next = 0;
    for (size_t i = 0; i < count; ++i) {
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
