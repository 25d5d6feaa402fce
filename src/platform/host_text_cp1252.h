// Windows-1252, the internal text, and its mapping to Unicode and UTF-8. Every byte has a code
// point: the five bytes Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1
// controls of the same value, as Windows maps them, so internal text survives a round trip.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace revovu {

char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point; '?' for one with no place in Windows-1252.
char UnicodeToCp1252(char32_t codePoint);

// UTF-8 to internal text; each malformed sequence and each character with no place in
// Windows-1252 becomes one '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view internal);

}  // namespace revovu
