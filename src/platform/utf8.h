// UTF-8, the text of the whole component: reading one character strictly and writing one. It
// stands alone, so the PDU codec may use it as it uses the date type.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace revovu {

// One UTF-8 sequence read from the start of a text.
struct Utf8Char {
    char32_t codePoint;  // kInvalidUtf8 when the sequence is malformed
    std::size_t length;  // bytes taken, at least 1 (a malformed sequence: its longest valid start)
};
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the sequence at the start of a non-empty text, strictly: overlong forms, surrogates and
// code points above U+10FFFF are malformed.
Utf8Char DecodeUtf8(std::string_view text);
// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t codePoint);
// Writes that form at out, which has room for it (four bytes at most), and returns the end of
// what it wrote: for loops that size their output once instead of checking capacity for every
// character.
inline char* WriteUtf8(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Code points of a text; a malformed sequence counts as one.
std::size_t CountCharacters(std::string_view text);

// Calls visit(codePoint) for each character in order; a malformed sequence comes as
// kInvalidUtf8, once.
template <typename Visit>
void ForEachCharacter(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        if (first < 0x80) {
            visit(char32_t{first});
            text.remove_prefix(1);
            continue;
        }
        const Utf8Char c = DecodeUtf8(text);
        visit(c.codePoint);
        text.remove_prefix(c.length);
    }
}

}  // namespace revovu
