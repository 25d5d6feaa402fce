/*
 * Converts between Windows-1252 and UTF-8, one character at a time, with pure ASCII returned
 * unchanged. Only bytes 0x80 to 0x9F need the table; the others equal their code points. Decoding
 * accepts any byte, while encoding fails as a whole if one character has no byte.
 */
#include "platform/host_text_cp1252.h"

#include <algorithm>
#include <array>

namespace revovu {

namespace {

// Code points of 0x80..0x9F; 0xA0..0xFF equal their code points, as in Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

// The table is searched backwards: U+2122 stands at index 25, giving byte 0x99. U+0081 maps to
// itself there, but U+0080 is absent and gives nullopt.
std::optional<char> UnicodeToCp1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    auto it = std::find(kHighControls.begin(), kHighControls.end(), codePoint);
    if (it == kHighControls.end())
        return std::nullopt;
    return static_cast<char>(0x80 + (it - kHighControls.begin()));
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    if (IsAscii(cp1252))
        return std::string(cp1252);
    std::string out;
    out.reserve(cp1252.size() * 2);
    for (char c : cp1252)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    bool representable = true;
    ForEachCharacter(utf8, [&](char32_t c) {
        // Malformed UTF-8 is refused here like a character without a byte. The '?' added below
        // never reaches the caller, as representable stays false once cleared and the text is then
        // dropped.
        const std::optional<char> byte = c == kInvalidUtf8 ? std::nullopt : UnicodeToCp1252(c);
        representable = representable && byte.has_value();
        out += byte.value_or('?');
    });
    if (!representable)
        return std::nullopt;
    return out;
}

}  // namespace revovu
