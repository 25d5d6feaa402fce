#include "pdu/gsm_text.h"

#include <array>

#include "pdu/gsm_alphabet.h"
#include "pdu/gsm_tables.h"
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
    ForEachCharacter(utf8, [&](char32_t c) {
        if (coding == TextCoding::kDefault7Bit) {
            codes.push_back(static_cast<char>(FixedTableCode(c)));
            return;
        }
        const uint16_t code = WholeAlphabetCode(c);
        if (code == kNoCode) {
            codes.push_back(static_cast<char>(kSpace));
            return;
        }
        if ((code & kExtendedFlag) != 0)
            codes.push_back(static_cast<char>(kEscape));
        codes.push_back(static_cast<char>(code & 0x7F));
    });
}

uint8_t UnknownLanguage(LanguageShift shift) {
    if (LockingShiftTable(shift.locking) == nullptr)
        return shift.locking;
    return SingleShiftTable(shift.single) == nullptr ? shift.single : 0;
}

void AppendTextOfGsmCodes(std::string& utf8, std::string_view codes, LanguageShift shift) {
    const GsmTable* locking = LockingShiftTable(shift.locking);
    const GsmTable* single = SingleShiftTable(shift.single);
    const GsmTable& main = locking != nullptr ? *locking : kDefaultAlphabet;
    const GsmTable& extension = single != nullptr ? *single : kDefaultExtension;
    utf8.reserve(utf8.size() + codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto code = static_cast<uint8_t>(codes[i]);
        if (code == kEscape && i + 1 < codes.size()) {
            code = static_cast<uint8_t>(codes[++i]);
            if (code < 0x80 && extension[code] != 0) {
                AppendUtf8(utf8, extension[code]);
                continue;
            }
        }
        AppendUtf8(utf8, code < 0x80 ? main[code] : U' ');
    }
}

void AppendUcs2(std::string& octets, std::string_view utf8) {
    auto unit = [&](char32_t u) {
        octets.push_back(static_cast<char>(u >> 8));
        octets.push_back(static_cast<char>(u & 0xFF));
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
}

void AppendTextOfUcs2(std::string& utf8, std::string_view octets) {
    const std::size_t count = octets.size() / 2;
    auto unitAt = [&](std::size_t i) -> char32_t {
        return (char32_t{static_cast<uint8_t>(octets[2 * i])} << 8) |
               static_cast<uint8_t>(octets[2 * i + 1]);
    };
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = unitAt(i);
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < count && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) < 0xE000) {
            AppendUtf8(utf8, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00));
            continue;
        }
        AppendUtf8(utf8, unit >= 0xD800 && unit < 0xE000 ? kReplacementCharacter : unit);
    }
}

}  // namespace revovu::pdu
