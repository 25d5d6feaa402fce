// Windows-1252, the text of registry databases written before text was UTF-8, and its mapping
// to Unicode and UTF-8. Every byte has a code point: the five bytes Windows-1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same value, as Windows
// maps them, so every such text survives a round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace revovu {

char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point; nullopt for one with no place in Windows-1252.
std::optional<char> UnicodeToCp1252(char32_t codePoint);

std::string Cp1252ToUtf8(std::string_view cp1252);
// nullopt for malformed UTF-8 or a character with no place in Windows-1252.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

}  // namespace revovu
