#include "pdu/septets.h"

#include <cstdint>

#include "pdu/gsm_alphabet.h"
#include "pdu/hex_text.h"

namespace revovu::pdu {

void AppendPackedSeptets(std::string& hex, std::string_view text) {
    hex.reserve(hex.size() + (text.size() * 7 + 7) / 8 * 2);
    uint32_t bits = 0;
    int bitCount = 0;
    for (char c : text) {
        bits |= uint32_t{AnsiToGsm(static_cast<uint8_t>(c))} << bitCount;
        bitCount += 7;
        if (bitCount >= 8) {
            AppendHexOctet(hex, static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    }
    if (bitCount > 0) {
        AppendHexOctet(hex, static_cast<uint8_t>(bits));
    }
}

std::string UnpackSeptets(std::string_view octets, size_t count) {
    std::string septets(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        const size_t bit = i * 7;
        const size_t index = bit / 8;
        const unsigned shift = bit % 8;
        unsigned value = static_cast<uint8_t>(octets[index]) >> shift;
        if (shift > 1) {  // the septet runs on into the next octet
            value |= unsigned{static_cast<uint8_t>(octets[index + 1])} << (8 - shift);
        }
        septets[i] = static_cast<char>(value & 0x7F);
    }
    return septets;
}

}  // namespace revovu::pdu
