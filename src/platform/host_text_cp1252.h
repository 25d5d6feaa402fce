// Windows-1252, the internal text, and its mapping to Unicode and UTF-8. Every byte has a code
// point: the five bytes Windows-1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1
// controls of the same value, as Windows maps them, so internal text survives a round trip.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace revovu {

char32_t Cp1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a code point; '?' for one with no place in Windows-1252.
char UnicodeToCp1252(char32_t codePoint);

// One UTF-8 sequence read from the start of a text.
struct Utf8Char {
    char32_t codePoint;  // kInvalidUtf8 when the sequence is malformed
    std::size_t length;  // bytes taken, at least 1 (a malformed sequence: its longest valid start)
};
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Reads the sequence at the start of a non-empty text, strictly: overlong forms, surrogates and
// code points above U+10FFFF are malformed.
Utf8Char DecodeUtf8(std::string_view text);
// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 to internal text; each malformed sequence and each character with no place in
// Windows-1252 becomes one '?'.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view internal);

bool IsAscii(std::string_view text);

}  // namespace revovu
