#include "pdu/gsm_text.h"

#include <array>

#include "pdu/gsm_alphabet.h"
#include "pdu/gsm_tables.h"
#include "pdu/septets.h"
#include "platform/utf8.h"

namespace revovu::pdu {
namespace {

constexpr uint8_t kSpace = 0x20;

// Code point to code when sending the whole alphabet: the code, kExtended set for an extension
// character, kNoCode for none. A table for the first 256 code points and one for the Greek
// capitals; the euro sign is the only other character.
constexpr uint16_t kNoCode = 0xFFFF;
constexpr uint16_t kExtendedFlag = 0x100;

constexpr std::array<uint16_t, 256> MakeLatinTable() {
    std::array<uint16_t, 256> table{};
    table.fill(kNoCode);
    for (uint16_t code = 0; code < kDefaultAlphabet.size(); ++code) {
        const char16_t c = kDefaultAlphabet[code];
        if (c < 0x100 && code != kEscape && table[c] == kNoCode)
            table[c] = code;
    }
    table[u'_'] = 0x11;  // as the standard sends them
    table[u'§'] = 0x5F;
    table[u'¤'] = 0x24;
    for (const GsmEntry& e : kExtensionEntries) {
        if (e.character < 0x100)
            table[e.character] = kExtendedFlag | e.code;
    }
    return table;
}
constexpr auto kLatinToGsm = MakeLatinTable();

// The Greek capitals of the default alphabet, U+0393 to U+03A9, to their codes.
constexpr char32_t kFirstGreek = 0x393;
constexpr std::array<uint16_t, 0x3A9 - kFirstGreek + 1> MakeGreekTable() {
    std::array<uint16_t, 0x3A9 - kFirstGreek + 1> table{};
    table.fill(kNoCode);
    for (uint16_t code = 0x10; code <= 0x1A; ++code) {
        const char16_t c = kDefaultAlphabet[code];
        if (c >= kFirstGreek)
            table[c - kFirstGreek] = code;
    }
    return table;
}
constexpr auto kGreekToGsm = MakeGreekTable();

uint16_t WholeAlphabetCode(char32_t c) {
    if (c < 0x100)
        return kLatinToGsm[c];
    if (c == U'€')
        return kExtendedFlag | 0x65;
    if (c >= kFirstGreek && c - kFirstGreek < kGreekToGsm.size())
        return kGreekToGsm[c - kFirstGreek];
    return kNoCode;
}

// The code of the fixed table: Windows-1252 positions, which equal the code points below 0x80
// and from 0xA0 to 0xFF; every other character has no place there.
uint8_t FixedTableCode(char32_t c) {
    return c < 0x80 || (c >= 0xA0 && c < 0x100) ? AnsiToGsm(static_cast<uint8_t>(c)) : kSpace;
}

// The table that replaces the default alphabet, which stays for an unknown one.
const GsmTable& LockingTableOf(LanguageShift shift) {
    const GsmTable* locking = LockingShiftTable(shift.locking);
    return locking != nullptr ? *locking : kDefaultAlphabet;
}

// The default alphabet's code to the ASCII character it reads as, kNotAscii for every other
// code (the escape, a character beyond ASCII, a byte of broken input): the one lookup a code
// of the usual text.
constexpr uint8_t kNotAscii = 0xFF;
constexpr std::array<uint8_t, 256> MakeAsciiReading() {
    std::array<uint8_t, 256> table{};
    table.fill(kNotAscii);
    for (uint8_t code = 0; code < kDefaultAlphabet.size(); ++code) {
        if (code != kEscape && kDefaultAlphabet[code] < 0x80)
            table[code] = static_cast<uint8_t>(kDefaultAlphabet[code]);
    }
    return table;
}
constexpr auto kDefaultAsAscii = MakeAsciiReading();

// Calls emit(code) for each GSM code of a text in a 7-bit coding: an escape before an
// extension character's code, a space for a character without a place.
template <typename Emit>
void ForEachGsmCode(std::string_view utf8, TextCoding coding, Emit&& emit) {
    if (coding == TextCoding::kDefault7Bit) {
        ForEachCharacter(utf8, [&](char32_t c) { emit(FixedTableCode(c)); });
        return;
    }
    ForEachCharacter(utf8, [&](char32_t c) {
        const uint16_t code = WholeAlphabetCode(c);
        if (code == kNoCode) {
            emit(kSpace);
            return;
        }
        if ((code & kExtendedFlag) != 0)
            emit(kEscape);
        emit(static_cast<uint8_t>(code & 0x7F));
    });
}

}  // namespace

TextCoding CodingFor(std::string_view utf8, Alphabet alphabet) {
    switch (alphabet) {
        case Alphabet::kDefault:
            return TextCoding::kDefault7Bit;
        case Alphabet::kExtended:
            return TextCoding::kExtended7Bit;
        case Alphabet::kAuto:
            break;
    }
    bool fits = true;
    ForEachCharacter(utf8, [&](char32_t c) { fits = fits && WholeAlphabetCode(c) != kNoCode; });
    return fits ? TextCoding::kExtended7Bit : TextCoding::kUcs2;
}

std::size_t UnitsOf(char32_t c, TextCoding coding) {
    switch (coding) {
        case TextCoding::kDefault7Bit:
            return 1;
        case TextCoding::kExtended7Bit: {
            const uint16_t code = WholeAlphabetCode(c);
            return code != kNoCode && (code & kExtendedFlag) != 0 ? 2 : 1;
        }
        case TextCoding::kUcs2:
            return c != kInvalidUtf8 && c > 0xFFFF ? 2 : 1;
    }
    return 1;
}

std::size_t UnitsPerMessage(TextCoding coding) {
    return coding == TextCoding::kUcs2 ? kUcs2UnitsPerMessage : kSeptetsPerMessage;
}

TextSize MeasureText(std::string_view utf8, TextCoding coding) {
    TextSize size;
    ForEachCharacter(utf8, [&](char32_t c) {
        ++size.characters;
        switch (coding) {
            case TextCoding::kDefault7Bit:
                ++size.units;
                size.blanks += c != U' ' && FixedTableCode(c) == kSpace;
                return;
            case TextCoding::kExtended7Bit: {
                const uint16_t code = WholeAlphabetCode(c);
                const bool extension = code != kNoCode && (code & kExtendedFlag) != 0;
                size.units += extension ? 2 : 1;
                size.extension += extension;
                size.blanks += code == kNoCode;
                return;
            }
            case TextCoding::kUcs2:
                size.units += UnitsOf(c, coding);
                size.blanks += c == kInvalidUtf8;
                return;
        }
    });
    return size;
}

void AppendGsmCodes(std::string& codes, std::string_view utf8, TextCoding coding) {
    if (coding == TextCoding::kUcs2)
        return;
    // At most two codes a byte (an ASCII extension character), written in place: no character
    // costs an allocation or a capacity check.
    const std::size_t start = codes.size();
    codes.resize(start + 2 * utf8.size());
    char* out = codes.data() + start;
    ForEachGsmCode(utf8, coding, [&](uint8_t code) { *out++ = static_cast<char>(code); });
    codes.resize(static_cast<std::size_t>(out - codes.data()));
}

std::size_t AppendPackedMessageText(std::string& hex, std::string_view utf8, TextCoding coding) {
    if (coding == TextCoding::kUcs2)
        return 0;
    if (coding == TextCoding::kDefault7Bit && utf8.size() <= kSeptetsPerMessage && IsAscii(utf8)) {
        // One code a byte by the fixed table: packed straight from the text.
        const std::size_t start = hex.size();
        hex.resize(start + PackedHexLength(utf8.size()));
        WritePackedSeptets(hex.data() + start, utf8,
                           [](char c) { return AnsiToGsm(static_cast<uint8_t>(c)); });
        return utf8.size();
    }
    // The codes of one message fit on the stack; a text beyond is only counted.
    std::array<char, kSeptetsPerMessage> codes;
    std::size_t septets = 0;
    ForEachGsmCode(utf8, coding, [&](uint8_t code) {
        if (septets < codes.size())
            codes[septets] = static_cast<char>(code);
        ++septets;
    });
    if (septets <= codes.size())
        AppendPackedSeptets(hex, std::string_view(codes.data(), septets));
    return septets;
}

uint8_t UnknownLanguage(LanguageShift shift) {
    if (LockingShiftTable(shift.locking) == nullptr)
        return shift.locking;
    return SingleShiftTable(shift.single) == nullptr ? shift.single : 0;
}

void AppendTextOfGsmCodes(std::string& utf8, std::string_view codes, LanguageShift shift) {
    const GsmTable& main = LockingTableOf(shift);
    const GsmTable* single = SingleShiftTable(shift.single);
    const GsmTable& extension = single != nullptr ? *single : kDefaultExtension;
    // Every table holds characters of the BMP: at most three bytes a code, written in place.
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * codes.size());
    char* out = utf8.data() + start;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto code = static_cast<uint8_t>(codes[i]);
        if (code == kEscape && i + 1 < codes.size()) {
            code = static_cast<uint8_t>(codes[++i]);
            if (code < 0x80 && extension[code] != 0) {
                out = WriteUtf8(out, extension[code]);
                continue;
            }
        }
        out = WriteUtf8(out, code < 0x80 ? main[code] : u' ');
    }
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
}

void ReadGsmCodesInPlace(std::string& codes, LanguageShift shift) {
    // Through a pointer of its own: a store through the string could change its size.
    char* const text = codes.data();
    const std::size_t size = codes.size();
    std::size_t i = 0;
    if (&LockingTableOf(shift) == &kDefaultAlphabet) {
        for (; i < size; ++i) {
            const uint8_t ascii = kDefaultAsAscii[static_cast<uint8_t>(text[i])];
            if (ascii == kNotAscii)
                break;
            text[i] = static_cast<char>(ascii);
        }
    }
    if (i == size)
        return;
    const std::string rest = codes.substr(i);
    codes.resize(i);
    AppendTextOfGsmCodes(codes, rest, shift);
}

void AppendUcs2(std::string& octets, std::string_view utf8) {
    // Two octets for each byte at most: four for a character of four bytes, two for the rest.
    const std::size_t start = octets.size();
    octets.resize(start + 2 * utf8.size());
    char* out = octets.data() + start;
    auto unit = [&](char32_t u) {
        *out++ = static_cast<char>(u >> 8);
        *out++ = static_cast<char>(u & 0xFF);
    };
    ForEachCharacter(utf8, [&](char32_t c) {
        if (c == kInvalidUtf8) {
            unit(kReplacementCharacter);
        } else if (c > 0xFFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    });
    octets.resize(static_cast<std::size_t>(out - octets.data()));
}

void AppendTextOfUcs2(std::string& utf8, std::string_view octets) {
    const std::size_t count = octets.size() / 2;
    auto unitAt = [&](std::size_t i) -> char32_t {
        return (char32_t{static_cast<uint8_t>(octets[2 * i])} << 8) |
               static_cast<uint8_t>(octets[2 * i + 1]);
    };
    // At most three bytes a unit (a surrogate pair: four for two), written in place.
    const std::size_t start = utf8.size();
    utf8.resize(start + 3 * count);
    char* out = utf8.data() + start;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = unitAt(i);
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < count && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) < 0xE000) {
            out = WriteUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00));
            continue;
        }
        out = WriteUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacementCharacter : unit);
    }
    utf8.resize(static_cast<std::size_t>(out - utf8.data()));
}

}  // namespace revovu::pdu
