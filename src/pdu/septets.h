// 7-bit packing of GSM 03.38: septet i occupies bits 7i to 7i+6 of a bit stream in which octet j
// holds bits 8j to 8j+7, bit 0 first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace revovu::pdu {

// Appends the packed septets of GSM codes (one a byte, below 0x80) as hexadecimal: ceil(7n/8)
// octets, the unused high bits of the last one 0.
void AppendPackedSeptets(std::string& hex, std::string_view codes);

// Writes the first count septets of the octets that hexadecimal text spells, from out on.
// Octets the text lacks count as 0.
void UnpackSeptetsOfHex(std::string_view hex, size_t count, char* out);

}  // namespace revovu::pdu
