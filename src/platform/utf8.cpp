/*
 * Decodes, appends and checks UTF-8. DecodeUtf8 classifies the lead byte, then adds six bits per
 * continuation byte; for a malformed sequence it returns kInvalidUtf8 with a length of at least
 * one, so a caller stepping by it always advances. Validation and counting go through
 * ForEachCharacter instead.
 */
#include "platform/utf8.h"

#include <cstdint>
#include <cstring>

namespace revovu {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the sequence a lead byte starts and the range its second byte must lie in
// (Unicode table 3-7); length 0 for a byte that cannot start a sequence.
struct LeadByte {
    std::size_t length;
    unsigned char low;
    unsigned char high;
};

// The narrowed second-byte ranges shut out overlong forms (E0, F0), surrogates (ED) and values
// above U+10FFFF (F4). ED must be tested before the E1 to EF range that contains it.
LeadByte ClassifyLead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view text) {
    // The text must not be empty: its first byte is read unchecked.
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x80)
        return {first, 1};
    const LeadByte lead = ClassifyLead(first);
    if (lead.length == 0)
        return {kInvalidUtf8, 1};
    // The mask keeps the lead byte's payload bits, 0x0F for length 3: E2 82 AC gives 0x2, 0x82,
    // then 0x20AC.
    char32_t cp = first & (0x7F >> lead.length);
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i >= text.size())
            return {kInvalidUtf8, i};
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool inRange = i == 1 ? byte >= lead.low && byte <= lead.high : IsContinuation(byte);
        // The offending byte is not consumed, so it is decoded afresh: E2 41 gives one invalid
        // byte, then "A".
        if (!inRange)
            return {kInvalidUtf8, i};
        cp = (cp << 6) | (byte & 0x3F);
    }
    return {cp, lead.length};
}

void AppendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(WriteUtf8(bytes, cp) - bytes));
}

bool IsAscii(std::string_view text) {
    // Eight bytes at a time: message texts are checked on every send.
    constexpr uint64_t kHighBits = 0x8080808080808080;
    uint64_t seen = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // Byte order does not matter, as the mask tests the same bit in all eight bytes; memcpy
        // allows any alignment.
        seen |= word;
    }
    for (; i < text.size(); ++i) {
        seen |= static_cast<unsigned char>(text[i]);
    }
    return (seen & kHighBits) == 0;
}

bool IsValidUtf8(std::string_view text) {
    bool valid = true;
    ForEachCharacter(text, [&](char32_t c) { valid = valid && c != kInvalidUtf8; });
    return valid;
}

std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    ForEachCharacter(text, [&](char32_t) { ++count; });
    return count;
}

}  // namespace revovu
